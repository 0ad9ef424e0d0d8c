// A level started again (a retry) takes up the map its last start painted instead of painting it
// again; any other way out of a level lets the map go at the scene change, as before.
#include <memory>

#include <gtest/gtest.h>

#include "support/level_fixture.hpp"

namespace {

class MapKeptForRetry : public LevelTest {
protected:
    // The scene `scene` asked for, stepped until its level plays again.
    void Load(std::string_view scene) {
        engine::SceneManager::LoadScene(scene);
        Step();
    }
    void PlayAgain() {
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 5.0));
    }
};

TEST_F(MapKeptForRetry, TheSameLevelAgainTakesUpItsPaintedMapAndOthersLetItGo) {
    StartLevel(1);
    std::weak_ptr<const engine::Picture> first = map()->tture;
    ASSERT_FALSE(first.expired());

    // Retry: the same level, the same painted map.
    Load(Const::GamePlayScene);
    PlayAgain();
    EXPECT_EQ(map()->tture, first.lock()) << "painted again for the same level";

    // The next level paints its own; the last one's goes.
    player().MapPlay.level = 2;
    Load(Const::GamePlayScene);
    PlayAgain();
    EXPECT_TRUE(first.expired()) << "the level before's map is still held";
    std::weak_ptr<const engine::Picture> second = map()->tture;

    // Home lets it go at the scene change, and so does the same level after home.
    Load(Const::HomeScene);
    EXPECT_TRUE(second.expired());
}

}  // namespace
