// The size a UI picture declares is read from its SVG tag without drawing it; it must be the
// size the decoder draws it at, or every sliced panel and kept aspect would shift.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "engine/assets/resources.hpp"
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

}  // namespace
