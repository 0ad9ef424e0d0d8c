// The size a UI picture declares is read from its SVG tag without drawing it; it must be the
// size the decoder draws it at, or every sliced panel and kept aspect would shift.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "engine/assets/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/spread_work.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/ui_sprites.hpp"

namespace {

namespace fs = std::filesystem;

TEST(UiSpritesTest, DeclaredSizeOfEveryShippedPictureIsItsDecodedSize) {
    std::set<std::string> seen;
    for (const fs::path& root : engine::Resources::roots()) {
        std::error_code ec;
        if (!fs::is_directory(root / "Sprites", ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / "Sprites", ec)) {
            if (entry.path().extension() != ".svg") continue;
            fs::path relative = fs::relative(entry.path(), root);
            relative.replace_extension();
            const std::string path = relative.generic_string();
            if (!seen.insert(path).second) continue;
            auto decoded = engine::DecodePictureFile(entry.path());
            ASSERT_NE(decoded, nullptr) << path;
            const engine::Vec2 size = engine::UiSprites::NominalSize(path);
            EXPECT_EQ(size.x, static_cast<float>(decoded->width())) << path;
            EXPECT_EQ(size.y, static_cast<float>(decoded->height())) << path;
        }
    }
    EXPECT_GT(seen.size(), 20u) << "the shipped UI pictures were not found";
}

// A scene change lets go of the big pictures (each with a texture of its own) that no image
// holds any more, as the home screen's globe while a level plays; what is held stays, and so
// do the pictures in the atlas, whose place there is not given back.
TEST(UiSpritesTest, PicturesDrawnAloneThatNothingHoldsAreLetGo) {
    engine::UiSprites::Clear();
    auto held = engine::UiSprites::Get("Sprites/UI/Globe/globe", 300, 300);
    std::weak_ptr<const engine::UiSprite> loose =
        engine::UiSprites::Get("Sprites/UI/Globe/halo", 348, 348);
    std::weak_ptr<const engine::UiSprite> small =
        engine::UiSprites::Get("Sprites/UI/panel", 48, 48);
    ASSERT_NE(held, nullptr);
    ASSERT_FALSE(loose.expired());
    ASSERT_FALSE(small.expired());
    EXPECT_EQ(held->region.page, nullptr) << "drawn alone";
    EXPECT_NE(small.lock()->region.page, nullptr) << "in the atlas";
    engine::UiSprites::ReleaseUnused();
    EXPECT_TRUE(loose.expired());
    EXPECT_FALSE(small.expired());
    EXPECT_EQ(engine::UiSprites::Get("Sprites/UI/Globe/globe", 300, 300), held);
    held.reset();
    engine::UiSprites::Clear();
}

// With background loading (the window), the big pictures a scene change let go are drawn again
// on the load threads when a way back to their scene opens, and its first frame takes them as
// drawn: the same pixels as drawn there. What was drawn ahead for a scene that does not come
// next goes at the scene change, or when asked; a scene change that comes back keeps it.
TEST(UiSpritesTest, PicturesLetGoAreDrawnAheadForTheSceneThatDrewThem) {
    using engine::SceneManager;
    using engine::UiSprites;
    constexpr const char* kGlobe = "Sprites/UI/Globe/globe";
    auto enter = [](const char* scene) {
        SceneManager::LoadScene(scene);
        SceneManager::ApplyPendingLoad();
    };
    SceneManager::Register("DrawnAheadHome", [] {});
    SceneManager::Register("DrawnAheadLevel", [] {});
    UiSprites::Clear();
    enter("DrawnAheadHome");
    std::vector<uint8_t> alpha;
    {
        auto globe = UiSprites::Get(kGlobe, 300, 300);
        ASSERT_NE(globe, nullptr);
        ASSERT_NE(globe->picture, nullptr) << "drawn alone";
        alpha = globe->alpha;
    }
    enter("DrawnAheadLevel");
    UiSprites::DrawAhead("DrawnAheadHome");
    EXPECT_EQ(UiSprites::drawnAheadCount(), 0u) << "headless: drawn when asked for";

    engine::Resources::SetBackgroundLoading(true);
    UiSprites::DrawAhead("DrawnAheadLevel");
    EXPECT_EQ(UiSprites::drawnAheadCount(), 0u) << "nothing of that scene was let go";
    UiSprites::DrawAhead("DrawnAheadHome");
    UiSprites::DrawAhead("DrawnAheadHome");
    EXPECT_EQ(UiSprites::drawnAheadCount(), 1u) << "once, however often the way opens";
    UiSprites::DropDrawnAhead();
    EXPECT_EQ(UiSprites::drawnAheadCount(), 0u);

    UiSprites::DrawAhead("DrawnAheadHome");
    enter("DrawnAheadLevel");  // the level again, not home
    EXPECT_EQ(UiSprites::drawnAheadCount(), 0u);

    UiSprites::DrawAhead("DrawnAheadHome");
    // Frames go by while it is drawn (their start takes it up once drawn).
    for (int frame = 0; frame < 3; ++frame) engine::Engine::Step(1.0 / 60.0);
    enter("DrawnAheadHome");
    EXPECT_EQ(UiSprites::drawnAheadCount(), 1u) << "kept for the scene's first frame";
    auto globe = UiSprites::Get(kGlobe, 300, 300);
    ASSERT_NE(globe, nullptr);
    EXPECT_EQ(UiSprites::drawnAheadCount(), 0u) << "taken";
    ASSERT_NE(globe->picture, nullptr);
    EXPECT_EQ(globe->width, 300);
    EXPECT_EQ(globe->height, 300);
    EXPECT_EQ(globe->alpha, alpha);
    EXPECT_EQ(UiSprites::Get(kGlobe, 300, 300), globe);

    engine::Resources::SetBackgroundLoading(false);
    globe.reset();
    UiSprites::Clear();
    engine::Engine::Shutdown();
}

// Where work is spread over frames (the browser), a frame whose spread-out work took its time
// leaves a new UI picture for a later frame, saying so, and draws it then; one drawn before is
// given at once; the page's first frame draws every one; with the spreading off, always at once.
TEST(UiSpritesTest, ANewPictureWaitsForAFrameWithTimeWhereWorkIsSpread) {
    engine::UiSprites::Clear();
    engine::Time::Reset();
    struct Case {
        const char* name;
        bool on;
        int frame;          // frames begun
        bool budgetUsed;    // the frame's spread-out work took its time already
        bool drawnBefore;   // the picture was drawn before at this size
        bool later;
    };
    const Case cases[] = {
        {"spreading off", false, 5, true, false, false},
        {"the page's first frame", true, 1, true, false, false},
        {"a frame with time", true, 5, false, false, false},
        {"a frame without time", true, 5, true, false, true},
        {"drawn before", true, 5, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::UiSprites::Clear();
        engine::Time::Reset();
        if (c.drawnBefore) {
            ASSERT_NE(engine::UiSprites::Get("Sprites/UI/panel", 40, 40), nullptr);
        }
        engine::SpreadWork::SetOn(c.on);
        for (int i = 0; i < c.frame; ++i) engine::Time::BeginFrame(1.0 / 60.0);
        if (c.budgetUsed) engine::SpreadWork::Spent(engine::SpreadWork::kBudgetMs);
        bool later = !c.later;
        const auto sprite = engine::UiSprites::GetInTime("Sprites/UI/panel", 40, 40, later);
        EXPECT_EQ(later, c.later);
        EXPECT_EQ(sprite == nullptr, c.later);
        if (c.later) {
            engine::Time::BeginFrame(1.0 / 60.0);
            EXPECT_NE(engine::UiSprites::GetInTime("Sprites/UI/panel", 40, 40, later), nullptr)
                << "drawn in the next frame";
            EXPECT_FALSE(later);
        }
    }
    engine::SpreadWork::SetOn(false);
    engine::Time::Reset();
    engine::UiSprites::Clear();
}

}  // namespace
