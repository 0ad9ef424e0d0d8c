// Skill target markers and the coating on a real level: which guards or fans get a marker,
// where the markers go, and that ending the skill destroys them.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/world/pooling.hpp"
#include "support/level_fixture.hpp"

namespace {

// The hero's marker is expected 0.5 above this, at (0, 1.5), in each case that has markers.
constexpr Vector2 kHeroStart{0.0f, 1.0f};

// One guard or fan to place. Its position also serves to find it again once the level runs, so
// positions must differ within a case.
struct Placed {
    SecurityType type;
    Vector2 at;
    bool target;  // false: already struck, so Foaming() answers false
};

// One row of the table. The markers are compared by index, so they must be listed in the order of
// the placed targets, with the hero's at the end.
struct MarkerCase {
    const char* name;
    std::vector<Placed> placed;
    int skill;  // FoamingSecurity's argument: 0 hammer (fans), otherwise burn (guards)
    bool answer;
    std::vector<Vector2> markers;  // world positions, hero's last
};

// Names the case in failure messages.
void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldStoreHouseMarkers : public LevelTest, public ::testing::WithParamInterface<MarkerCase> {
protected:
    // Builds a level with the given guards and fans, starts it, and then strikes those not marked
    // as targets. The striking has to come last, because the Security objects exist only once the
    // level has started.
    void StartWith(const std::vector<Placed>& placed) {
        MapConfig config = OpenLevel(kHeroStart, {{3.5f, 7.0f}}, {-3.5f, 7.0f});
        for (const Placed& p : placed) {
            // A fan's record gives its scale and spin.
            std::vector<std::string> params;
            if (IsFanType(p.type)) params = {"1", "90"};
            config.spawnSecurityConfigs.emplace_back(p.type, "s", 0.0f, std::vector<Vector2>{},
                                                     p.at, params);
        }
        StartCustomLevel(config);
        // A copy of the list, so adding the fans to it leaves the map's own lists as they were.
        std::vector<Security*> all = map()->secuMonster;
        all.insert(all.end(), map()->secuFan.begin(), map()->secuFan.end());
        for (const Placed& p : placed) {
            if (p.target) continue;
            for (Security* s : all) {
                const engine::Vec3 at = s->transform().localPosition();
                // Compares floats exactly. The records have speed 0 and no route points, so a
                // guard is looked for at the very numbers it was given; one that had moved would
                // not be found and would stay a target.
                if (at.x == p.at.x && at.y == p.at.y) s->SetEnemyStatus(EnemyStatus::Die);
            }
        }
    }
};

// With no target left the answer is false and there is no marker at all, not even the hero's.
TEST_P(WorldStoreHouseMarkers, MarksEachTargetAndTheHeroOnlyWhenThereIsOne) {
    const MarkerCase& c = GetParam();
    StartWith(c.placed);
    EXPECT_EQ(map()->FoamingSecurity(c.skill), c.answer);
    // Must be an ASSERT, since the loop below indexes holeCroating by the expected count.
    ASSERT_EQ(map()->holeCroating.size(), c.markers.size());
    for (size_t i = 0; i < c.markers.size(); ++i) {
        engine::GameObject* marker = map()->holeCroating[i].Get();
        ASSERT_NE(marker, nullptr);
        EXPECT_TRUE(marker->activeSelf());
        EXPECT_NEAR(marker->transform().position().x, c.markers[i].x, 1e-5f) << "marker " << i;
        EXPECT_NEAR(marker->transform().position().y, c.markers[i].y, 1e-5f) << "marker " << i;
    }
    // Counts the objects in the scene, which would also show a marker that was made but never put
    // in the list.
    EXPECT_EQ(ObjectsNamed("HoleCroating").size(), c.markers.size()) << "no stray markers";
}

// The guard in the middle, at (0, 4), is struck, so burn marks the two others.
const std::vector<Placed> kThreeGuardsOneStruck{{SecurityType::Red, {-2.0f, 0.0f}, true},
                                                {SecurityType::Red, {0.0f, 4.0f}, false},
                                                {SecurityType::Red, {2.0f, 0.0f}, true}};

// A guard's marker sits 0.3 above it, so a guard at (-2, 0) gives (-2, 0.3), while a fan's marker
// sits exactly on the fan. Skill 2 repeats the result of skill 1, because any number but 0 selects
// guards. The case names become part of the test names, so they must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    WorldStoreHouse, WorldStoreHouseMarkers,
    ::testing::Values(
        MarkerCase{"HammerWithoutFans", kThreeGuardsOneStruck, 0, false, {}},
        MarkerCase{"BurnOnThreeGuardsTwoTargets",
                   kThreeGuardsOneStruck,
                   1,
                   true,
                   {{-2.0f, 0.3f}, {2.0f, 0.3f}, {kHeroStart.x, kHeroStart.y + 0.5f}}},
        MarkerCase{
            "BurnWithEveryGuardStruck",
            {{SecurityType::Red, {-2.0f, 0.0f}, false}, {SecurityType::Red, {2.0f, 0.0f}, false}},
            1,
            false,
            {}},
        MarkerCase{"HammerMarksAFanWithoutRaisingIt",
                   {{SecurityType::Red, {-2.0f, 0.0f}, true},
                    {SecurityType::Quat1Canh, {2.5f, 4.0f}, true}},
                   0,
                   true,
                   {{2.5f, 4.0f}, {kHeroStart.x, kHeroStart.y + 0.5f}}},
        MarkerCase{"HammerWithEveryFanStruck",
                   {{SecurityType::Quat1Canh, {2.5f, 4.0f}, false},
                    {SecurityType::CanhQuatCong, {-2.5f, 4.0f}, false}},
                   0,
                   false,
                   {}},
        MarkerCase{
            "BurnWithOnlyFans", {{SecurityType::Quat1Canh, {2.5f, 4.0f}, true}}, 1, false, {}},
        MarkerCase{"AnyNonZeroSkillMeansGuards",
                   kThreeGuardsOneStruck,
                   2,
                   true,
                   {{-2.0f, 0.3f}, {2.0f, 0.3f}, {kHeroStart.x, kHeroStart.y + 0.5f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A suite of its own that reuses StartWith for a plain TEST_F. Such a test has no parameter, so it
// must not call GetParam.
class WorldStoreHouseCoating : public WorldStoreHouseMarkers {};

TEST_F(WorldStoreHouseCoating, ShowsThePictureAgainAndEndingDestroysTheMarkers) {
    StartWith(kThreeGuardsOneStruck);
    EXPECT_FALSE(map()->sprCoating->enabled()) << "off until a skill is aimed";
    ASSERT_TRUE(map()->FoamingSecurity(1));
    map()->ShowCoating(true);
    EXPECT_TRUE(map()->sprCoating->enabled());
    // The coating shows the same sprite object as the house picture, not a second one.
    EXPECT_EQ(map()->sprCoating->sprite, map()->sprStoreHouse->sprite);
    ASSERT_NE(map()->sprCoating->sprite, nullptr);

    map()->ShowCoating(false);
    Step();
    EXPECT_FALSE(map()->sprCoating->enabled());
    // The list may still hold its handles after the skill ends, but each must read false because
    // its object is gone.
    for (const auto& marker : map()->holeCroating) EXPECT_FALSE(marker) << "destroyed";
    EXPECT_TRUE(ObjectsNamed("HoleCroating").empty());
    EXPECT_EQ(Pooling::Instance()->CountOf(PoolingType::HoleCroating), 0u) << "not pooled";

    // The earlier markers were destroyed and not pushed to the pool, so aiming again has to make
    // new ones: two guards and the hero give three. Every handle in the list must then be live,
    // which rules out leftovers from the first time.
    ASSERT_TRUE(map()->FoamingSecurity(1));
    EXPECT_EQ(ObjectsNamed("HoleCroating").size(), 3u) << "fresh markers from the template";
    for (const auto& marker : map()->holeCroating) EXPECT_TRUE(marker);
}

}  // namespace
