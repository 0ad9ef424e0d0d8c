// The window backend, on SDL's offscreen video driver: a sprite is drawn where the camera puts
// it, mirrored by a negative scale, and a screen capture reads it back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace {

namespace fs = std::filesystem;

// Left half red, right half blue.
std::shared_ptr<engine::Picture> HalfAndHalf() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            bool left = x < 10;
            rgba.insert(rgba.end(), {uint8_t(left ? 255 : 0), 0, uint8_t(left ? 0 : 255), 255});
        }
    }
    return std::make_shared<engine::Picture>(20, 10, rgba);
}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::Engine::Shutdown();
        auto backend = engine::MakeSdlBackend();
        if (!backend->Init({"test", 180, 320})) GTEST_SKIP() << "no offscreen video here";
        engine::Backend::Install(std::move(backend));
        _file = fs::temp_directory_path() /
                ("nightshift-capture-" + std::to_string(::getpid()) + ".png");
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::Backend::Uninstall();
        fs::remove(_file);
    }
    engine::Color PixelAt(int x, int yFromTop) {
        auto picture = engine::DecodePictureFile(_file);
        EXPECT_NE(picture, nullptr);
        if (!picture) return {};
        return picture->GetPixel(x, picture->height() - 1 - yFromTop);
    }
    fs::path _file;
};

TEST_F(SdlBackendTest, DrawsASpriteWhereTheCameraSeesIt) {
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->orthographicSize = 8.0f;  // 16 units over 320 pixels: 20 pixels a unit
    cam->background = {0, 0, 0, 1};
    auto* go = engine::GameObject::Create("sprite");
    go->transform().SetPosition({2.0f, 0.0f, 0.0f});  // 40 pixels right of the centre
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = HalfAndHalf();
    sprite->size = {2.0f, 1.0f};  // 40 x 20 pixels
    engine::Engine::Step(1.0 / 60.0);
    ASSERT_TRUE(engine::Backend::current()->CaptureScreen(_file));
    // Centre of the screen is (90, 160); the sprite spans x 110..150, y 150..170.
    engine::Color left = PixelAt(120, 160);
    engine::Color right = PixelAt(140, 160);
    engine::Color outside = PixelAt(90, 160);
    EXPECT_GT(left.r, 0.9f);
    EXPECT_GT(right.b, 0.9f);
    EXPECT_LT(outside.r + outside.g + outside.b, 0.05f);

    go->transform().SetLocalScale({-1.0f, 1.0f, 1.0f});  // facing left: drawn mirrored
    engine::Engine::Step(1.0 / 60.0);
    ASSERT_TRUE(engine::Backend::current()->CaptureScreen(_file));
    EXPECT_GT(PixelAt(120, 160).b, 0.9f);
    EXPECT_GT(PixelAt(140, 160).r, 0.9f);
}

}  // namespace

TEST_F(SdlBackendTest, AHiddenWindowDrawsNothingUntilShownAgain) {
    engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_EQ(engine::Backend::current()->presentCount(), 1u);
    // The backend's window is the only one open.
    SDL_Window* window = nullptr;
    for (uint32_t id = 1; !window && id < 64; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_HideWindow(window);
    for (int i = 0; i < 3; ++i) engine::Engine::Step(1.0 / 60.0);
    EXPECT_EQ(engine::Backend::current()->presentCount(), 1u) << "frames drawn while hidden";
    SDL_ShowWindow(window);
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_EQ(engine::Backend::current()->presentCount(), 2u);
}
