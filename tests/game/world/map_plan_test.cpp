// The map's plan: written by the level compiler, read by the game, painted into the picture the
// hero's movement is tested against.
#include "game/world/map_plan.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/resources.hpp"
#include "engine/core/log.hpp"

namespace {

namespace fs = std::filesystem;

// Builds the JSON list for "rows": the first and last rows are solid wall, and each row between is
// `middle` with a wall cell at both ends. A middle of 16 characters gives a row of the accepted
// width; 15 makes every inner row too short, and the first one reported is then rows[1].
std::string Rows(const std::string& middle) {
    std::string rows;
    for (int r = 0; r < kMapRows; ++r) {
        const std::string row =
            r == 0 || r == kMapRows - 1 ? std::string(kMapColumns, '#') : "#" + middle + "#";
        // The comma goes before each row except the first, which leaves none trailing.
        rows += (r ? "," : "") + ("\"" + row + "\"");
    }
    return "[" + rows + "]";
}

// A plan with values that are hard to carry through text. The seed is above 2147483647, so it fits
// an unsigned 32-bit number but not a signed one, and 1.0f / 3.0f has no short decimal form.
MapPlan SmallPlan() {
    MapPlan plan;
    plan.seed = 4000000000u;
    plan.tint[0] = 0.1f;
    plan.tint[1] = 0.31f;
    plan.tint[2] = 1.0f / 3.0f;
    plan.lights = {{-2.5f, 1.5f, 2.2f}, {0.1f, -6.5f, 0.7f}};
    for (int r = 0; r < kMapRows; ++r) {
        for (int c = 0; c < kMapColumns; ++c) {
            const bool edge = r == 0 || c == 0 || r == kMapRows - 1 || c == kMapColumns - 1;
            const char* inner = ".=x-|+%.";
            // Cycles through eight characters, shifted by one column from row to row: row 1,
            // column 1 gives 8 % 8 = 0, a '.', and so does row 2, column 2. Cells are appended row
            // by row, the order the plan keeps them in.
            plan.cells.push_back(static_cast<MapCell>(edge ? '#' : inner[(r * 7 + c) % 8]));
        }
    }
    return plan;
}

TEST(MapPlan, ReadsBackWhatItWroteToTheBit) {
    const MapPlan plan = SmallPlan();
    const auto back = ParseMapPlan(WriteMapPlan(plan));
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back->seed, plan.seed);
    // Bytes are compared because a float comparison with tolerance would hide a lost last digit. A
    // float needs up to nine significant digits in text to come back unchanged.
    EXPECT_EQ(std::memcmp(back->tint, plan.tint, sizeof plan.tint), 0);
    ASSERT_EQ(back->lights.size(), plan.lights.size());
    for (size_t i = 0; i < plan.lights.size(); ++i) {
        EXPECT_EQ(std::memcmp(&back->lights[i], &plan.lights[i], sizeof(MapLight)), 0) << i;
    }
    EXPECT_EQ(back->cells, plan.cells);
}

// Only "rows" is required. The expected values come from a default-constructed MapPlan, so
// changing a default there needs no change here.
TEST(MapPlan, DrawsTheSourcesDefaultsWhereSeedTintOrLightsAreMissing) {
    const auto plan = ParseMapPlan(R"({"rows":)" + Rows(std::string(16, '.')) + "}");
    ASSERT_TRUE(plan) << plan.Error();
    const MapPlan defaults;
    EXPECT_EQ(plan->seed, defaults.seed);
    EXPECT_EQ(std::memcmp(plan->tint, defaults.tint, sizeof defaults.tint), 0);
    EXPECT_TRUE(plan->lights.empty());
}

// Each refusal must name the member at fault, with its index where it is part of a list.
TEST(MapPlan, RefusesWhatCannotBeDrawnNamingTheMember) {
    const std::string rows = Rows(std::string(16, '.'));
    struct Case {
        std::string text;
        std::string names;
    };
    // Several rows sit right at a limit: 4294967296 is one more than an unsigned 32-bit seed can
    // hold, and 1e39 and 1e300 are valid doubles but too large for a float. A light's third number
    // must be above zero, so both 0 and -2 are refused. The rows ending in "?" and "c" have the
    // right length and fail on the character alone.
    const Case cases[] = {
        {"", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {R"({"seed":1})", "rows"},
        {R"({"rows":["####"]})", "rows"},
        {R"({"rows":)" + Rows(std::string(15, '.')) + "}", "rows[1]"},
        {R"({"rows":)" + Rows(std::string(15, '.') + "?") + "}", "rows[1]"},
        {R"({"rows":)" + Rows(std::string(15, '.') + "c") + "}", "rows[1]"},
        {R"({"seed":-1,"rows":)" + rows + "}", "seed"},
        {R"({"seed":4294967296,"rows":)" + rows + "}", "seed"},
        {R"({"seed":"7","rows":)" + rows + "}", "seed"},
        {R"({"tint":[0.1,0.2],"rows":)" + rows + "}", "tint"},
        {R"({"tint":[0.1,0.2,1e300],"rows":)" + rows + "}", "tint"},
        {R"({"lights":{},"rows":)" + rows + "}", "lights"},
        {R"({"lights":[[0,0,1],[0,0]],"rows":)" + rows + "}", "lights[1]"},
        {R"({"lights":[[0,0,0]],"rows":)" + rows + "}", "lights[0]"},
        {R"({"lights":[[0,0,-2]],"rows":)" + rows + "}", "lights[0]"},
        {R"({"lights":[[1e39,0,2]],"rows":)" + rows + "}", "lights[0]"},
    };
    for (const Case& c : cases) {
        const auto plan = ParseMapPlan(c.text);
        ASSERT_FALSE(plan) << c.text;
        EXPECT_NE(plan.Error().find(c.names), std::string::npos)
            << c.text << " gave: " << plan.Error();
    }
}

TEST(MapPlan, PaintsWallsBlackFloorsClearOfThemOpaqueAndTheSameEachTime) {
    const MapPlan plan = SmallPlan();
    const size_t pixels = static_cast<size_t>(kPictureWidth) * kPictureHeight;
    // The last argument of PaintMapPicture is the bytes per pixel, so each buffer needs width x
    // height times that number.
    std::vector<uint8_t> rgb(pixels * 3), rgba(pixels * 4), again(pixels * 4);
    PaintMapPicture(plan, rgb.data(), 3);
    PaintMapPicture(plan, rgba.data(), 4);
    PaintMapPicture(plan, again.data(), 4);
    EXPECT_EQ(rgba, again);
    // The side of one cell in pixels. Dividing a pixel's x and y by it gives the column and row to
    // look up in the plan.
    const int cellPixels = static_cast<int>(kCellSize * kPixelsPerUnit);
    for (size_t i = 0; i < pixels; ++i) {
        const int x = static_cast<int>(i % kPictureWidth), y = static_cast<int>(i / kPictureWidth);
        // The 3-byte and 4-byte pictures must agree in colour at every pixel; the fourth byte is
        // alpha and must be 255.
        ASSERT_EQ(std::memcmp(&rgb[i * 3], &rgba[i * 4], 3), 0) << x << ", " << y;
        ASSERT_EQ(rgba[i * 4 + 3], 255) << x << ", " << y;
        const bool wall = IsWallCell(plan.CellAt(x / cellPixels, y / cellPixels));
        const uint8_t* p = &rgba[i * 4];
        if (wall) {
            ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << "wall at " << x << ", " << y;
        } else {
            // Every channel of a floor pixel has to reach kFloorMinimum, not just their average.
            // This keeps floors apart from the pure black of walls, and the hero's movement is
            // tested against this picture.
            ASSERT_TRUE(p[0] >= kFloorMinimum && p[1] >= kFloorMinimum && p[2] >= kFloorMinimum)
                << "floor at " << x << ", " << y;
        }
    }
    MapPlan other = plan;
    // The cells, tint and lights stay the same, so any difference in the bytes comes from the
    // seed.
    other.seed += 1;
    std::vector<uint8_t> otherSeed(pixels * 4);
    PaintMapPicture(other, otherSeed.data(), 4);
    EXPECT_NE(otherSeed, rgba) << "the seed changes the floor";
}

TEST(MapPlan, ShippedMapsLoadAsPictures) {
    UseMapPlanPictures();
    auto picture = engine::Resources::LoadPicture("Maps/level0");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), kPictureWidth);
    EXPECT_EQ(picture->height(), kPictureHeight);
    EXPECT_EQ(picture->GetPixel(0, 0), (engine::Color{0, 0, 0, 1})) << "the outer wall is black";
    // Compares pointers: the second load must hand back the same picture, not an equal copy.
    EXPECT_EQ(engine::Resources::LoadPicture("Maps/level0"), picture) << "loaded once, then kept";
}

// Where there are no threads a map is painted a band of rows a step, within a frame's budget:
// the picture must come out the same to the byte as painted at once, and a plan that cannot be
// read ends the work with no picture.
TEST(MapPlan, PaintedAPartAStepTheMapIsTheSamePictureToTheByte) {
    UseMapPlanPictures();
    fs::path file;
    for (const fs::path& root : engine::Resources::roots()) {
        if (fs::exists(root / "Maps" / "level7.plan")) file = root / "Maps" / "level7.plan";
    }
    // The path stays empty if no root has the file, and the test stops here instead of stepping a
    // work that can't be read.
    ASSERT_FALSE(file.empty());
    auto whole = engine::Resources::LoadPicture("Maps/level7");
    ASSERT_NE(whole, nullptr);
    auto work = MakeMapPictureWork(file);
    // Starts at 1 because the call to Step that reports the end doesn't run the loop body, so the
    // count equals the calls made. The limit of 1000 keeps a work that never ends from hanging the
    // test.
    int steps = 1;
    while (!work->Step() && steps < 1000) ++steps;
    auto stepped = work->Take();
    ASSERT_NE(stepped, nullptr);
    EXPECT_GT(steps, 20) << "made in parts";
    EXPECT_EQ(stepped->width(), whole->width());
    EXPECT_TRUE(stepped->rgbaTopDown() == whole->rgbaTopDown()) << "not the same picture";
    // Its dark mask and see-through check were made along with the bands.
    EXPECT_TRUE(stepped->opaque());
    // Called only after the pixel bytes have been compared, and on the stepped picture alone.
    // IsDark must still give the same answers from the mask.
    stepped->KeepOnlyDarkMask();
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            ASSERT_EQ(stepped->IsDark(x, y), whole->IsDark(x, y)) << x << ", " << y;
        }
    }

    auto missing = MakeMapPictureWork(file.parent_path() / "none.plan");
    EXPECT_TRUE(missing->Step()) << "a plan that is not there ends the work at once";
    EXPECT_EQ(missing->Take(), nullptr);
}

TEST(MapPlan, ADamagedPlanFileIsNoPictureAndSaysWhy) {
    UseMapPlanPictures();
    // The roots are shared by the whole process, so they are saved here and put back at the end
    // for the tests that follow.
    const auto saved = engine::Resources::roots();
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path root =
        fs::temp_directory_path() / ("nightshift-plan-" + std::to_string(getpid()));
    fs::create_directories(root / "Maps");
    // The stream is a temporary, so it is closed, and the text written out, at the end of this
    // statement, before the load below reads the file.
    std::ofstream(root / "Maps" / "bad.plan") << R"({"rows":[]})";
    engine::Resources::SetRoots({root});
    engine::LogCapture log;
    EXPECT_EQ(engine::Resources::LoadPicture("Maps/bad"), nullptr);
    EXPECT_TRUE(log.Contains("rows")) << "the message names the member";
    engine::Resources::SetRoots(saved);
    fs::remove_all(root);
}

}  // namespace
