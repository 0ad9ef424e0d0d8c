// The hint's ghost path: the way each level's golden replay walks, dotted on the floor.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/play/ghost_path.hpp"
#include "game/progress/level_stats.hpp"
#include "game/replay/headless_game.hpp"
#include "game/replay/replay.hpp"
#include "support/files.hpp"
#include "support/level_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// Checks the hint's ghost path from four sides: each level's stored path against a fresh headless
// run of its golden replay, the spacing of the dots on a small hand-made way, the parser's
// refusals and its round trip, and a real play in which a granted hint shows dots once. The number
// of .level files sets how many per-level tests are made, so the levels must be numbered from 0
// without gaps.
int LevelCount() {
    int count = 0;
    for (const auto& e : fs::directory_iterator(fs::path(NIGHTSHIFT_SOURCE_DIR) / "levels")) {
        count += e.path().extension() == ".level";
    }
    return count;
}

class GhostPathOfLevel : public ::testing::TestWithParam<int> {};

// The hero's place every few frames of play, as the golden replay walks it.
std::vector<engine::Vec2> WalkOf(const Replay& replay, const fs::path& data) {
    std::vector<engine::Vec2> walk;
    HeadlessGame game({data, replay.level, replay.seed, replay.player, false});
    size_t next = 0;
    uint64_t playFrames = 0;
    // The bound ends the run even if the replay never wins; the walk gathered so far is then
    // returned and the size check decides.
    for (uint64_t frame = 1; frame < 20000; ++frame) {
        // Events are queued before the step of their own frame. The cursor moves only on an equal
        // frame number, so events must be in frame order and start at frame 1 or later.
        while (next < replay.events.size() && replay.events[next].frame == frame) {
            if (auto input = ToInputEvent(replay.events[next])) engine::Input::Queue(*input);
            ++next;
        }
        game.Step(replay.frameTime);
        GamePlayManager* gm = game.level();
        if (!gm) continue;
        // The break comes before the sampling, so the winning frame adds no point.
        if (gm->gameStatus == GameStatus::Win) break;
        if (gm->gameStatus != GameStatus::Playing || !gm->mainHero) continue;
        // Only frames in Playing with a hero are counted, and the count is raised after the test,
        // so the samples fall on play frames 0, kEvery, 2 * kEvery and so on.
        if (playFrames++ % GhostPath::kEvery == 0) {
            const engine::Vec3 p = gm->mainHero->transform().localPosition();
            walk.push_back({p.x, p.y});
        }
    }
    return walk;
}

TEST_P(GhostPathOfLevel, IsTheWayTheGoldenReplayWalks) {
    const int level = GetParam();
    auto replay = LoadReplayFile(fs::path(NIGHTSHIFT_TEST_DATA) / "replays" /
                                 ("level" + std::to_string(level) + ".json"));
    ASSERT_TRUE(replay) << replay.Error();
    const fs::path file =
        fs::path(NIGHTSHIFT_SOURCE_DIR) / "assets" / (GhostPathResource(level) + ".json");
    auto path = ParseGhostPath(ReadFile(file));
    ASSERT_TRUE(path) << file << ": " << path.Error()
                      << " (the replay bot writes it with the replays: docs/replay.md)";
    const fs::path data = fs::path(::testing::TempDir()) /
                          ("ghost_" + std::to_string(level) + "_" + std::to_string(getpid()));
    const std::vector<engine::Vec2> walk = WalkOf(*replay, data);
    // Removed before the assertions, since a failing ASSERT returns at once and would leave the
    // folder behind.
    fs::remove_all(data);
    // The loop below indexes the path by the walk's length, so the sizes must agree first.
    ASSERT_EQ(path->size(), walk.size()) << "level " << level;
    for (size_t i = 0; i < walk.size(); ++i) {
        ASSERT_NEAR((*path)[i].x, walk[i].x, 0.001f) << "level " << level << ", point " << i;
        ASSERT_NEAR((*path)[i].y, walk[i].y, 0.001f) << "level " << level << ", point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(GhostPath, GhostPathOfLevel, ::testing::Range(0, LevelCount()),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

TEST(GhostPathDots, OneEverySpacingAlongTheWay) {
    // The way is 1 + 0 + 0.5 = 1.5 long, so a spacing of 0.5 puts dots at 0, 0.5, 1 and 1.5. The
    // repeated point has no length and must add no dot.
    const std::vector<engine::Vec2> way{{0, 0}, {1, 0}, {1, 0}, {1, 0.5f}};
    const auto dots = GhostDots(way, 0.5f);
    const std::vector<engine::Vec2> expected{{0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}};
    ASSERT_EQ(dots.size(), expected.size());
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_NEAR(dots[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(dots[i].y, expected[i].y, 1e-5f) << i;
    }
    EXPECT_TRUE(GhostDots({}, 0.5f).empty());
    EXPECT_EQ(GhostDots({{2, 2}}, 0.5f).size(), 1u);
}

TEST(GhostPathFile, RefusesWhatItCannotReadNamingTheMember) {
    EXPECT_FALSE(ParseGhostPath("[]"));
    // The second pair has one number; the error counts from 0, hence points[1].
    auto bad = ParseGhostPath(R"({"points": [[0, 1], [2]]})");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.Error().find("points[1]"), std::string::npos) << bad.Error();
    // A place far off any map would ask for billions of dots: refused, and the dots capped.
    auto far = ParseGhostPath(R"({"points": [[0, 0], [1e38, 0]]})");
    ASSERT_FALSE(far);
    EXPECT_NE(far.Error().find("points[1]"), std::string::npos) << far.Error();
    // This way is 9000 + 18000 = 27000 units long, enough to run into the cap exactly.
    EXPECT_EQ(GhostDots({{0, 0}, {9000, 0}, {-9000, 0}}, GhostPath::kDotSpacing).size(),
              GhostPath::kMaxDots);
    auto good = ParseGhostPath(GhostPathToJson({{0.25f, -1.5f}, {1.0f, 2.0f}}));
    ASSERT_TRUE(good) << good.Error();
    EXPECT_EQ(good->size(), 2u);
}

class GhostPathPlay : public LevelTest {};

TEST_F(GhostPathPlay, AGrantedHintDotsTheFloorForOnePlay) {
    LevelStats stats;
    stats.GrantHint(0);
    // The level is not handed this object, so the grant has to be stored before StartLevel.
    stats.Save();
    StartLevel(0);
    auto* ghost = gm()->GetComponent<GhostPath>();
    ASSERT_NE(ghost, nullptr);
    EXPECT_GT(ghost->dots(), 10u);
    // Loaded afresh, so this proves the used grant was written back to storage.
    EXPECT_FALSE(LevelStats::Load().Get(0).hintNextPlay) << "the grant is used up";
    StartLevel(0);
    EXPECT_EQ(gm()->GetComponent<GhostPath>()->dots(), 0u) << "the next play has no path";
}

}  // namespace
