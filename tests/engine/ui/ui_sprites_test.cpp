// The size a UI picture declares is read from its SVG tag without drawing it; it must be the
// size the decoder draws it at, or every sliced panel and kept aspect would shift.
#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
