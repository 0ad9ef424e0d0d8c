// The replay bot's proof of a level on small fixture levels: a win without skills where one
// exists, the fewest skill uses where none does (one hammer on the fan in the only door), and a
// failure that says why when the search may not use enough of them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/resources.hpp"
#include "game/world/write_handler.hpp"
#include "level_record.hpp"
#include "level_source.hpp"
#include "map_picture.hpp"
#include "prover.hpp"

namespace fs = std::filesystem;

namespace {

// A hall cut in two by a wall with one door (a unit wide); the key and two coins lie beyond it,
// one coin on the hero's side. `door` is what stands in the door.
std::string HallWithDoor(const std::string& door) {
    std::string text = "title fixture\nmap\n";
    for (int r = 0; r < levelc::kMapRows; ++r) {
        std::string row =
            (r == 0 || r == levelc::kMapRows - 1) ? "##################" : "#................#";
        if (r == 3) row = "#.......K........#";
        if (r == 5) row = "#..c.........c...#";
        if (r == 9) row = "#######.D#########";
        if (r == 20) row = "#......c.........#";
        if (r == 27) row = "#.......H........#";
        text += row + "\n";
    }
    return text + "\n" + door;
}

const std::string kFanInTheDoor =
    "fan-curved Door-fan\n  at D\n  scale 2\n  spin 90\n  blocks\n";

// The fixture's files as the game reads a level's: its picture and its enciphered record, as
// level 0 of an asset folder searched before the shipped ones.
class ProverTest : public testing::Test {
protected:
    void SetUp() override {
        _roots = engine::Resources::roots();
        _folder = fs::path(testing::TempDir()) / ("replaybot-fixture-" + std::to_string(getpid()));
        fs::remove_all(_folder);
    }
    void TearDown() override {
        engine::Resources::SetRoots(_roots);
        engine::Resources::ClearCache();
        std::error_code ec;
        fs::remove_all(_folder, ec);
    }

    void Install(const std::string& source) {
        auto parsed = levelc::ParseLevelSource(source, "fixture.level");
        ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front().Format();
        levelc::Picture picture = levelc::DrawMapPicture(parsed.level);
        const MapConfig config = levelc::BuildMapConfig(parsed.level, 0);
        fs::create_directories(_folder / "Maps");
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(picture.rgb.data(), picture.width, picture.height,
                                               24, picture.width * 3, SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(surface, nullptr);
        const fs::path png = _folder / (config.spriteMap + ".png");
        ASSERT_EQ(IMG_SavePNG(surface, png.string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
        const fs::path record = _folder / (MapConfigResourceName(0) + ".txt");
        fs::create_directories(record.parent_path());
        std::ofstream(record, std::ios::binary) << WriteHandler().Encrypt(config.ToString());
        std::vector<fs::path> roots{_folder};
        roots.insert(roots.end(), _roots.begin(), _roots.end());
        engine::Resources::SetRoots(roots);
        engine::Resources::ClearCache();
    }

    // Quick: a stuck play gives up after a few seconds, and one seed is enough here.
    static ProveOptions Quick(int maxSkills) {
        ProveOptions options;
        options.maxSkills = maxSkills;
        options.stuckSeconds = 4.0;
        options.everySeed = false;
        return options;
    }

    static size_t Count(const std::vector<std::string>& trace, const std::string& needle) {
        return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const auto& l) {
            return l.find(needle) != std::string::npos;
        }));
    }

private:
    std::vector<fs::path> _roots;
    fs::path _folder;
};

TEST_F(ProverTest, WinsWithoutSkillsWhenTheWayIsOpen) {
    ASSERT_NO_FATAL_FAILURE(Install(HallWithDoor("")));
    const Proof proof = ProveLevel(0, Quick(2));
    ASSERT_TRUE(proof.won) << proof.why;
    EXPECT_TRUE(proof.skills.empty());
    EXPECT_EQ(proof.coins, 3);
    EXPECT_EQ(Count(proof.trace, "\"skill_start\""), 0u);
}

TEST_F(ProverTest, FindsTheOneHammerAFanInTheOnlyDoorNeeds) {
    ASSERT_NO_FATAL_FAILURE(Install(HallWithDoor(kFanInTheDoor)));
    const Proof proof = ProveLevel(0, Quick(2));
    ASSERT_TRUE(proof.won) << proof.why;
    ASSERT_EQ(proof.skills.size(), 1u);
    EXPECT_EQ(proof.skills[0].kind, SkillUse::Kind::Hammer);
    EXPECT_EQ(proof.skills[0].target, "Door-fan");
    // The replay proved it: the hammer started on a free use, struck the fan, and the level
    // was won without a catch.
    EXPECT_EQ(Count(proof.trace, "\"skill_start\""), 1u);
    EXPECT_EQ(Count(proof.trace, "\"target\":\"Door-fan\""), 1u);
    EXPECT_EQ(Count(proof.trace, "\"caught\""), 0u);
    EXPECT_EQ(proof.coins, 3);
    // Its inputs are a player's: the hammer's key, then the held pointer.
    const auto& events = proof.replay.events;
    EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                            [](const ReplayEvent& e) { return e.key == "hammer"; }));
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const ReplayEvent& e) {
        return e.kind == ReplayEvent::Kind::PointerDown;
    }));
}

TEST_F(ProverTest, SaysWhyWhenTheSkillsAllowedAreNotEnough) {
    ASSERT_NO_FATAL_FAILURE(Install(HallWithDoor(kFanInTheDoor)));
    const Proof proof = ProveLevel(0, Quick(0));
    EXPECT_FALSE(proof.won);
    EXPECT_NE(proof.why.find("stuck"), std::string::npos) << proof.why;
}

TEST(ProverPicks, EveryPickOnceTheBestRankedFirst) {
    const auto picks = Picks(4, 2);
    ASSERT_EQ(picks.size(), 6u);
    EXPECT_EQ(picks.front(), (std::vector<int>{0, 1}));
    EXPECT_EQ(picks.back(), (std::vector<int>{2, 3}));
    EXPECT_EQ(Picks(3, 1), (std::vector<std::vector<int>>{{0}, {1}, {2}}));
    EXPECT_TRUE(Picks(2, 3).empty());
    EXPECT_TRUE(Picks(2, 0).empty());
}

}  // namespace
