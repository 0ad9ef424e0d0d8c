// Pictures decoded beside the frames (the window's way) and pictures let go at a scene change.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets/resources.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Resources;

class PictureLoadingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        _saved = Resources::roots();
        _root = fs::temp_directory_path() / ("nightshift-pictures-" + std::to_string(::getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root / "Maps");
        // Red on the left, blue on the right.
        for (const char* name : {"Maps/a.svg", "Maps/b.svg", "Maps/c.svg"}) {
            std::ofstream(_root / name)
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2">)"
                << R"(<rect width="2" height="2" fill="#ff0000"/>)"
                << R"(<rect x="2" width="2" height="2" fill="#0000ff"/></svg>)";
        }
        Resources::SetRoots({_root});
    }
    void TearDown() override {
        Resources::SetBackgroundLoading(false);
        Resources::SetPartAFrameLoading(false);
        Resources::SetRoots(_saved);
        engine::SceneManager::ClearRegistry();
        fs::remove_all(_root);
        EngineTest::TearDown();
    }
    fs::path _root;
    std::vector<fs::path> _saved;
};

TEST_F(PictureLoadingTest, InTheBackgroundARequestIsFinishedByAFrameOnTheMainThread) {
    Resources::SetBackgroundLoading(true);
    auto first = Resources::LoadPictureAsync("Maps/a");
    auto second = Resources::LoadPictureAsync("Maps/a");
    EXPECT_FALSE(first->isDone()) << "handed out only by a frame";
    EXPECT_EQ(Resources::pendingLoads(), 1u) << "one decode for both requests";
    // A frame finishes what is decoded and leaves the rest running; whoever needs the picture
    // at once waits for its decode.
    Step();
    auto now = Resources::LoadPicture("Maps/a");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(Resources::pendingLoads(), 0u);
    ASSERT_TRUE(first->isDone());
    ASSERT_TRUE(second->isDone());
    EXPECT_EQ(first->asset(), now);
    EXPECT_EQ(second->asset(), now);
    EXPECT_GT(now->GetPixel(0, 0).r, 0.9f);
    EXPECT_GT(now->GetPixel(3, 1).b, 0.9f);
    // Once in memory, a request is ready at once.
    EXPECT_TRUE(Resources::LoadPictureAsync("Maps/a")->isDone());
}

// Calls of a stand-in drawing backend's readying, which takes three steps a picture.
int g_readySteps = 0;
bool ReadyInThreeSteps(const engine::Picture& picture) {
    EXPECT_EQ(picture.width(), 4);
    return ++g_readySteps % 3 == 0;
}

TEST_F(PictureLoadingTest, InTheBackgroundAPictureIsReadiedForDrawingBeforeItIsHandedOver) {
    Resources::SetBackgroundLoading(true);
    Resources::SetPictureFinisher(ReadyInThreeSteps);
    g_readySteps = 0;
    auto request = Resources::LoadPictureAsync("Maps/c");
    int frames = 0;
    // The decode takes the time it takes: frames go on meanwhile, as in the window.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request->isSettled() && std::chrono::steady_clock::now() < giveUp) {
        Step();
        ++frames;
        if (g_readySteps > 0 && g_readySteps < 3) {
            EXPECT_FALSE(request->isDone()) << "handed over before it is ready to draw";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Resources::SetPictureFinisher(nullptr);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(g_readySteps, 3) << "one step a frame, until the backend says it is ready";
    EXPECT_GE(frames, 3);
    EXPECT_EQ(request->asset(), Resources::LoadPicture("Maps/c")) << "and kept in memory";
    EXPECT_EQ(Resources::pendingLoads(), 0u);
}

TEST_F(PictureLoadingTest, WithoutBackgroundLoadingARequestIsReadyAtOnce) {
    auto request = Resources::LoadPictureAsync("Maps/b");
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->asset(), Resources::LoadPicture("Maps/b"));
    EXPECT_EQ(Resources::pendingLoads(), 0u);
}

TEST_F(PictureLoadingTest, AMissingPictureNeverBecomesReadyEitherWay) {
    for (bool background : {false, true}) {
        Resources::SetBackgroundLoading(background);
        auto request = Resources::LoadPictureAsync("Maps/none");
        Step(3);
        EXPECT_FALSE(request->isDone()) << "background " << background;
        EXPECT_EQ(Resources::pendingLoads(), 0u);
    }
}

// A picture kind made in four parts (the way a build without threads makes a level's map),
// counting every part it is asked for: one asked for after the picture is whole starts over.
constexpr int kParts = 4;
int g_partsMade = 0;
class FourParts final : public engine::Resources::PictureWork {
public:
    bool Step() override { return ++g_partsMade % kParts == 0; }
    std::shared_ptr<engine::Picture> Take() override {
        return std::make_shared<engine::Picture>(1, 1, std::vector<uint8_t>{9, 8, 7, 255});
    }
};
std::shared_ptr<engine::Picture> FourPartsAtOnce(const fs::path&) {
    return FourParts().Take();
}
std::unique_ptr<engine::Resources::PictureWork> FourPartsWork(const fs::path&) {
    return std::make_unique<FourParts>();
}

TEST_F(PictureLoadingTest, MadeAPartAFrameEveryPartIsMadeOnce) {
    Resources::AddPictureKind(".parts", FourPartsAtOnce, FourPartsWork);
    std::ofstream(_root / "Maps/d.parts") << "parts";
    Resources::SetBackgroundLoading(true);
    Resources::SetPartAFrameLoading(true);
    // Finished by the frames, or needed at once before it is whole (the rest made then).
    for (const bool neededAtOnce : {false, true}) {
        SCOPED_TRACE(neededAtOnce ? "needed at once" : "finished by the frames");
        Resources::ClearCache();
        g_partsMade = 0;
        auto request = Resources::LoadPictureAsync("Maps/d");
        EXPECT_EQ(g_partsMade, 0) << "nothing is made before a frame";
        if (neededAtOnce) {
            ASSERT_NE(Resources::LoadPicture("Maps/d"), nullptr);
        } else {
            Step();
            EXPECT_GE(g_partsMade, 1) << "every frame makes at least a part";
            Step(3);
        }
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(g_partsMade, kParts);
        EXPECT_EQ(Resources::pendingLoads(), 0u);
        EXPECT_EQ(request->asset(), Resources::LoadPicture("Maps/d"));
        EXPECT_NEAR(request->asset()->GetPixel(0, 0).g, 8.0f / 255.0f, 1e-6f);
    }
}

TEST_F(PictureLoadingTest, ASceneChangeLetsGoOfWhatOnlyTheOldSceneUsed) {
    engine::SceneManager::Register("first", [] {
        auto* map = engine::GameObject::Create("map")->AddComponent<engine::SpriteRenderer>();
        map->sprite = Resources::LoadPicture("Maps/a");
        auto* sign = engine::GameObject::Create("sign")->AddComponent<engine::SpriteRenderer>();
        sign->sprite = Resources::LoadPicture("Maps/c");
        // Kept across scenes, so its picture stays.
        auto* badge = engine::GameObject::Create("badge");
        badge->AddComponent<engine::SpriteRenderer>()->sprite = Resources::LoadPicture("Maps/b");
        badge->DontDestroyOnLoad();
    });
    // Takes the badge's picture up again, and a new one.
    engine::SceneManager::Register("second", [] {
        auto* sign = engine::GameObject::Create("sign")->AddComponent<engine::SpriteRenderer>();
        sign->sprite = Resources::LoadPicture("Maps/c");
    });
    engine::SceneManager::LoadScene("first");
    Step();
    std::weak_ptr<const engine::Picture> map = Resources::LoadPicture("Maps/a");
    std::weak_ptr<const engine::Picture> badge = Resources::LoadPicture("Maps/b");
    std::weak_ptr<const engine::Picture> sign = Resources::LoadPicture("Maps/c");
    EXPECT_EQ(Resources::cachedPictureCount(), 3u);

    engine::SceneManager::LoadScene("second");
    Step();
    EXPECT_TRUE(map.expired()) << "the old scene's map is freed";
    EXPECT_FALSE(badge.expired()) << "a kept object's picture stays";
    EXPECT_EQ(Resources::cachedPictureCount(), 2u);
    EXPECT_FALSE(sign.expired()) << "taken up again by the new scene, not decoded again";
}

}  // namespace
