/*
 * Feeds small level texts, held in memory, through the level reader, the map painter and the
 * checker, and pins down which faults come back and on which source line. Level() supplies one
 * passable hall; a case swaps rows of it or adds statements after it, so it holds little beyond
 * its own mistake. A parameterised table covers the faults, while single tests cover a passing
 * hall, the order of settings, the number format, the pixel lookup behind movement and the painted
 * picture. The name test.level goes along with the text and comes back at the head of each
 * expected message.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "checker.hpp"
#include "level_source.hpp"
#include "map_picture.hpp"

namespace {

using levelc::Diagnostics;

// A plain walled hall: hero near the bottom, key near the top, one coin; `rows` replaces rows
// (0 = top) and `tail` follows the map.
std::string Level(const std::map<int, std::string>& rows = {}, const std::string& tail = "") {
    std::string text = "title test\nmap\n";
    for (int r = 0; r < levelc::kMapRows; ++r) {
        std::string row =
            (r == 0 || r == levelc::kMapRows - 1) ? "##################" : "#................#";
        // A and B both stand in column 11 (from 0), so a route between them runs straight down the
        // hall and one wall row, such as row 18 in RouteLegThroughWall, can cut it.
        if (r == 3) row = "#.......K........#";
        if (r == 15) row = "#...c......A.....#";
        if (r == 20) row = "#..........B.....#";
        if (r == 28) row = "#.......H........#";
        // Applied last and taken whole, so a replacement also drops what the default row held: a
        // case that replaces row 15 must write A again if its statements use it. Its width is not
        // checked here, which lets ShortRow pass a row of 8 columns.
        if (auto it = rows.find(r); it != rows.end()) row = it->second;
        text += row + "\n";
    }
    return text + "\n" + tail;
}

// Gives the first line holding `needle`, counted from 1, or -1 when there is none. Later matches
// are not seen, so a needle must not occur anywhere above the line that is meant.
int LineOf(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.find(needle) != std::string::npos) return n;
    }
    return -1;
}

// Reader errors end the run before anything is drawn, so a text with a syntax mistake yields only
// those. That lets one table hold both the reader's faults and the checker's.
Diagnostics ParseAndCheck(const std::string& text) {
    auto parsed = levelc::ParseLevelSource(text, "test.level");
    if (!parsed.errors.empty()) return parsed.errors;
    const levelc::Picture pic = levelc::DrawMapPicture(parsed.level);
    return levelc::CheckLevel(parsed.level, pic);
}

std::string Joined(const Diagnostics& d) {
    std::string s;
    for (const auto& x : d) s += x.Format() + "\n";
    return s;
}

// Runs the steps itself instead of through ParseAndCheck, because it also wants the report that
// CheckLevel fills through its last argument. The time limits are loose on purpose: they catch a
// walk that was never measured or is absurdly long, not a small change of speed.
TEST(LevelcChecker, PlainHallPasses) {
    levelc::CheckReport report;
    auto parsed = levelc::ParseLevelSource(Level(), "test.level");
    ASSERT_TRUE(parsed.errors.empty()) << Joined(parsed.errors);
    const auto pic = levelc::DrawMapPicture(parsed.level);
    const auto faults = levelc::CheckLevel(parsed.level, pic, &report);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
    EXPECT_GT(report.walkSeconds, 1.0f);
    EXPECT_LT(report.walkSeconds, 30.0f);
}

// One row of the table below. `name` becomes part of the test's name, so it must be unique and
// hold only letters and digits.
struct FaultCase {
    const char* name;
    std::string text;
    std::string lineNeedle;  // the fault is reported on the first line holding this text
    std::string message;     // ... with a message holding this text
};

class LevelcCheckerFaults : public testing::TestWithParam<FaultCase> {};

// Passes when at least one fault has both the right line and the right words; further faults
// caused by the same mistake do not matter. The two must meet in one message, since the right
// words on another line would send a level's author to the wrong place.
TEST_P(LevelcCheckerFaults, NamesFileLineAndFault) {
    const FaultCase& c = GetParam();
    const Diagnostics faults = ParseAndCheck(c.text);
    const std::string want = "test.level:" + std::to_string(LineOf(c.text, c.lineNeedle)) + ": ";
    bool found = false;
    for (const auto& d : faults) {
        const std::string f = d.Format();
        found = found || (f.rfind(want, 0) == 0 && f.find(c.message) != std::string::npos);
    }
    EXPECT_TRUE(found) << "wanted " << want << "..." << c.message << "\ngot:\n" << Joined(faults);
}

const std::string kWalledCoin = "#..###..........#";

// Messages count rows and columns from 1 while Level() counts from 0: in UnreachableCoin the c at
// row 15, index 4 is reported as row 16 column 5. Needles are picked for LineOf's first match: in
// SecondHero "#.......H" skips the added hero in row 25 and finds the one in row 28, where the
// second H is met, and in FourBlockingFans the "#4" sets the fourth `blocks` line apart from the
// three before it.
INSTANTIATE_TEST_SUITE_P(
    Levelc, LevelcCheckerFaults,
    testing::Values(
        // A coin boxed in by crates and walls.
        FaultCase{"UnreachableCoin",
                  Level({{14, "#..xxx...........#"},
                         {15, "#..xcx.....A.....#"},
                         {16, "#..xxx...........#"}}),
                  "#..xcx", "coin at row 16 column 5"},
        // A key behind a wall that spans the hall.
        FaultCase{"UnreachableKey", Level({{6, "##################"}}), "K", "the key"},
        FaultCase{"RoutePointInWall",
                  Level({}, "guard G1\n  speed 1\n  start A\n  route B -4.25,0\n"),
                  "route B -4.25,0", "route point -4.25,0 (-4.25, 0.00) lies in a wall"},
        FaultCase{
            "RouteLegThroughWall",
            Level({{18, "#.......=========#"}}, "guard G1\n  speed 1\n  start A\n  route B\n"),
            "route B", "the way from A to B runs through a wall"},
        FaultCase{"FanWithoutParams", Level({}, "fan-single F1\n  at A\n"), "fan-single F1",
                  "fan-single 'F1' needs _params[0] (spin): it is missing"},
        FaultCase{"FanMissingScale", Level({}, "fan-curved F2\n  at A\n  spin 90\n"),
                  "fan-curved F2", "needs _params[0] (scale): it is missing"},
        FaultCase{"ParamNotANumber", Level({}, "fan-straight F3\n  at A\n  params 1,5 90\n"),
                  "params 1,5 90", "_params[0] (scale) '1,5' is not a decimal number"},
        FaultCase{"NinjaWithoutHide", Level({}, "ninja N1\n  speed 1\n  segment A B\n"), "ninja N1",
                  "needs _params[0] (hide)"},
        FaultCase{"NinjaHalfSegment", Level({}, "ninja N1\n  speed 1\n  hide 2\n  route A B A\n"),
                  "route A B A", "has no segment end"},
        FaultCase{"GuardWithoutSpeed", Level({}, "guard G1\n  start A\n  route B\n"), "guard G1",
                  "needs a speed above 0"},
        FaultCase{"DangerAtTheStart",
                  Level({{27, "#.......C........#"}}, "guard G1\n  speed 1\n  start C\n"),
                  "guard G1", "units of the hero start"},
        // A standing fan in the only door: the coin beyond it cannot be had safely.
        FaultCase{"StandingFanBlocksTheWay",
                  Level({{10, "#######.##########"}, {11, "#......D.........#"}},
                        "fan-single F1\n  at D\n  spin 90\n  scale 1\n"),
                  "K", "standing fans block their floor"},
        // A fan may block on purpose, for the hammer, only where a finger can aim at it...
        FaultCase{"BlockingFanBelowTheFingersReach",
                  Level({{24, "#######.##########"}, {25, "#......D.........#"}},
                        "fan-single F1\n  at D\n  spin 90\n  scale 1\n  blocks\n"),
                  "blocks", "where no finger can aim the hammer"},
        // ... only when it stands (a travelling one sweeps a way, it does not close one) ...
        FaultCase{"BlockingFanThatTravels",
                  Level({}, "fan-curved F1\n  at A\n  speed 1\n  route B\n  scale 1\n  spin 90\n"
                            "  blocks\n"),
                  "blocks", "only a standing fan 'blocks'"},
        // ... and no more of them than a player has free hammers.
        FaultCase{"FourBlockingFans",
                  Level({{5, "#.D..E..F..G.....#"}},
                        "fan-single F1\n at D\n spin 90\n scale 1\n blocks\n"
                        "fan-single F2\n at E\n spin 90\n scale 1\n blocks\n"
                        "fan-single F3\n at F\n spin 90\n scale 1\n blocks\n"
                        "fan-single F4\n at G\n spin 90\n scale 1\n blocks #4\n"),
                  "blocks #4", "more than 3 fans block the way"},
        FaultCase{"BlocksOnAGuard", Level({}, "guard G1\n  start A\n  blocks\n"), "blocks",
                  "'blocks' is not a setting of a guard"},
        FaultCase{"OpenEdge", Level({{12, ".................."}}), "..................",
                  "outer edge must be wall"},
        FaultCase{"NoCoins", Level({{15, "#..........A.....#"}}), "H", "no coins"},
        // Mistakes the reader catches before any check.
        FaultCase{"UnknownKind", Level({}, "fan-triple F1\n  at A\n"), "fan-triple",
                  "unknown statement 'fan-triple'"},
        FaultCase{"UnknownMarker", Level({}, "guard G1\n  speed 1\n  start A\n  route Q\n"),
                  "route Q", "marker 'Q' is not on the map"},
        FaultCase{"ShortRow", Level({{9, "#......#"}}), "#......#", "map row has 8 columns"},
        FaultCase{"SecondHero", Level({{25, "#..H.............#"}}), "#.......H", "a second 'H'"},
        FaultCase{"RouteOnOneBladeFan",
                  Level({}, "fan-single F1\n  at A\n  spin 9\n  scale 1\n  route B\n"), "route B",
                  "turns in place"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The standing fan in the only door, written `blocks`: the player is to break it with the
// hammer, so the key beyond it counts as reached.
TEST(LevelcChecker, AFanThatBlocksOnPurposeLeavesTheWayOpen) {
    // The same map and fan as StandingFanBlocksTheWay with `blocks` added, so that word alone
    // turns the fault into a pass. D stands in column 7, right below the gap in row 10, the only
    // way up to the key.
    const std::string text = Level({{10, "#######.##########"}, {11, "#......D.........#"}},
                                   "fan-single F1\n  at D\n  spin 90\n  scale 1\n  blocks\n");
    const Diagnostics faults = ParseAndCheck(text);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Each fan writes its settings in the reverse of the expected order, so params must follow the
// kind and not the source: a curved fan holds scale then spin, a single fan spin then scale. The
// values stay text as written, and the ninja's speed is not among them.
TEST(LevelcChecker, SettingsLandInEachKindsOrder) {
    auto parsed =
        levelc::ParseLevelSource(Level({},
                                       "fan-curved F1\n  at A\n  spin 120\n  scale 1.5\n"
                                       "fan-single F2\n  at B\n  scale 1.5\n  spin 120\n"
                                       "ninja N1\n  speed 2\n  hide 2.5\n  segment A B\n"),
                                 "test.level");
    ASSERT_TRUE(parsed.errors.empty()) << Joined(parsed.errors);
    const auto& t = parsed.level.threats;
    // Stops here on a wrong count, as the lines below index the first three threats.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].params, (std::vector<std::string>{"1.5", "120"}));
    EXPECT_EQ(t[1].params, (std::vector<std::string>{"120", "1.5"}));
    EXPECT_EQ(t[2].params, (std::vector<std::string>{"2.5"}));
    // A ninja's record starts where its first segment does.
    EXPECT_EQ(t[2].start.pos.x, t[2].points[0].pos.x);
    EXPECT_EQ(t[2].start.pos.y, t[2].points[0].pos.y);
}

TEST(LevelcChecker, PlainDecimalOnly) {
    for (const char* ok : {"0", "12", "-3", "1.5", "-0.25"})
        EXPECT_TRUE(levelc::IsPlainDecimal(ok)) << ok;
    // A dot needs digits on both sides, and a comma, an exponent or a space at either end is
    // refused.
    for (const char* bad : {"", "-", "1.", ".5", "1,5", "1e3", "abc", " 1", "1 "}) {
        EXPECT_FALSE(levelc::IsPlainDecimal(bad)) << bad;
    }
}

// The checker's movement test must read the very pixel the game reads.
TEST(LevelcChecker, MovementTestUsesTheGamesPixelArithmetic) {
    // Every pixel starts as floor (200 on each channel), so only the pixels painted below can
    // block a move.
    levelc::Picture pic{1000, 800, std::vector<uint8_t>(1000 * 800 * 3, 200)};
    auto paint = [&](int column, int rowFromBottom, uint8_t r, uint8_t g, uint8_t b) {
        // The game's rows count up from the bottom and the picture's down from the top: row 400
        // from the bottom is row 800 - 1 - 400 = 399 of the buffer.
        uint8_t* p = pic.At(column, pic.height - 1 - rowFromBottom);
        p[0] = r, p[1] = g, p[2] = b;
    };
    // Positions are in units of 100 pixels from the picture's centre: with the hero at 0, 0 this
    // probe reads column 500 + 0.5 * 100 = 550, row 400.
    const HeroProbe ahead[1] = {{0.5f, 0.0f}};
    const HeroProbe nearLeft[1] = {{-0.005f, 0.0f}};
    const HeroProbe nearRight[1] = {{0.005f, 0.0f}};
    paint(550, 400, 0, 0, 0);
    EXPECT_FALSE(levelc::IsMoveAvailble(pic, ahead, {0.0f, 0.0f}));
    paint(550, 400, 3, 0, 0);  // 3/255 > 0.01 on red: floor
    EXPECT_TRUE(levelc::IsMoveAvailble(pic, ahead, {0.0f, 0.0f}));
    paint(550, 400, 2, 2, 2);  // below 0.01 on every channel: wall
    EXPECT_FALSE(levelc::IsMoveAvailble(pic, ahead, {0.0f, 0.0f}));
    // -0.5 px truncates toward zero: the same column as +0.5 px.
    paint(500, 400, 0, 0, 0);
    // -0.005 units is -0.5 pixels. Rounding down would give column 499, still floor here, and the
    // move would wrongly be allowed.
    EXPECT_FALSE(levelc::IsMoveAvailble(pic, nearLeft, {0.0f, 0.0f}));
    EXPECT_FALSE(levelc::IsMoveAvailble(pic, nearRight, {0.0f, 0.0f}));
    // The reverse of the step above: with 499 black and 500 floor again, the left probe must still
    // read 500.
    paint(499, 400, 0, 0, 0);
    paint(500, 400, 200, 200, 200);
    EXPECT_TRUE(levelc::IsMoveAvailble(pic, nearLeft, {0.0f, 0.0f}));
    // One probe on a wall is enough, whichever it is: here the last right-hand one.
    paint(532, 422, 0, 0, 0);
    EXPECT_FALSE(levelc::IsMoveAvailble(pic, HeroShape::gobRights, {0.0f, 0.0f}));
    EXPECT_TRUE(levelc::IsMoveAvailble(pic, HeroShape::gobLefts, {0.0f, 0.0f}));
}

// Rows 8 and 9 mix several other map symbols into the hall, so the check covers more than plain #
// walls and open floor.
TEST(LevelcPicture, WallsBlackFloorNeverBlocksSameBytesEachTime) {
    auto parsed = levelc::ParseLevelSource(
        Level({{8, "#..xx..====..%%..#"}, {9, "#..xx..-+|-...%..#"}}), "test.level");
    ASSERT_TRUE(parsed.errors.empty()) << Joined(parsed.errors);
    const auto pic = levelc::DrawMapPicture(parsed.level);
    ASSERT_EQ(pic.width, 900);
    ASSERT_EQ(pic.height, 1600);
    // Faults are counted and compared once at the end; an expectation on each of the 900 * 1600
    // pixels could flood the output.
    int badWalls = 0, badFloor = 0;
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            // A cell is 50 pixels square, so 900 by 1600 pixels make 18 columns and 32 rows. Pixel
            // (120, 430) belongs to column 2, row 8, with rows counted from the top.
            const levelc::Cell c = parsed.level.CellAt(x / 50, y / 50);
            const uint8_t* p = &pic.rgb[(static_cast<size_t>(y) * pic.width + x) * 3];
            if (levelc::IsWallCell(c)) {
                // Walls must be exactly black, which is stricter than the movement test's limit of
                // 0.01.
                badWalls += (p[0] | p[1] | p[2]) != 0;
            } else {
                // The darkest channel is held to the minimum, so no floor pixel comes near the
                // wall limit on any channel.
                badFloor += std::min({p[0], p[1], p[2]}) < levelc::kFloorMinimum;
            }
        }
    }
    EXPECT_EQ(badWalls, 0);
    EXPECT_EQ(badFloor, 0);
    EXPECT_EQ(levelc::DrawMapPicture(parsed.level).rgb, pic.rgb);
    // Another seed paints another floor on the same plan.
    parsed.level.seed += 1;
    EXPECT_NE(levelc::DrawMapPicture(parsed.level).rgb, pic.rgb);
}

}  // namespace
