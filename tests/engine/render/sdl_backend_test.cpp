// The window backend, on SDL's offscreen video driver: a sprite is drawn where the camera puts
// it, mirrored by a negative scale, and a screen capture reads it back (the frame it was asked
// in, read over the frames after it).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "engine/assets/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/screen_capture.hpp"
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

// A tall picture: red above its middle row, blue below.
std::shared_ptr<engine::Picture> RedOverBlue(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool top = y < height / 2;
            rgba.insert(rgba.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255), 255});
        }
    }
    return std::make_shared<engine::Picture>(width, height, rgba);
}

// NIGHTSHIFT_TEST_VIDEO=x11 runs these on a display (DISPLAY set) instead.
const char* VideoDriver() {
    const char* asked = std::getenv("NIGHTSHIFT_TEST_VIDEO");
    return asked && *asked ? asked : "offscreen";
}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", VideoDriver(), 1);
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

// A sprite turned a quarter is drawn turned on every renderer the window may get, SDL's software
// one too (a machine with no GL driver), which takes an upright quad for a plain copy and can
// only mirror it.
TEST_F(SdlBackendTest, ASpriteTurnedAQuarterIsDrawnTurnedOnEveryRenderer) {
    for (const char* renderer : {"", "software"}) {
        SCOPED_TRACE(*renderer ? renderer : "default renderer");
        engine::Engine::Shutdown();
        engine::Backend::Uninstall();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
        auto backend = engine::MakeSdlBackend();
        ASSERT_TRUE(backend->Init({"test", 180, 320}));
        engine::Backend::Install(std::move(backend));
        auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
        cam->orthographicSize = 8.0f;
        cam->background = {0, 0, 0, 1};
        auto* go = engine::GameObject::Create("sprite");
        go->transform().SetPosition({2.0f, 0.0f, 0.0f});
        auto* sprite = go->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = HalfAndHalf();
        sprite->size = {2.0f, 1.0f};
        for (float degrees : {90.0f, -90.0f}) {
            go->transform().SetLocalRotation(degrees);
            engine::Engine::Step(1.0 / 60.0);
            ASSERT_TRUE(engine::Backend::current()->CaptureScreen(_file));
            // Turned about its centre (130, 160): 20 x 40 pixels, x 120..140, y 140..180. A
            // quarter to the left takes its right (blue) half up, a quarter to the right down.
            const engine::Color top = PixelAt(130, 150), bottom = PixelAt(130, 170);
            const bool blueUp = degrees > 0.0f;
            EXPECT_GT(blueUp ? top.b : top.r, 0.9f) << degrees;
            EXPECT_GT(blueUp ? bottom.r : bottom.b, 0.9f) << degrees;
        }
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
}

// A texture made while the frame before drew only textured triangles (a level draws nothing
// else) leaves the renderer able to draw textures: every sprite of that frame and the next
// shows its picture, not a white patch.
TEST_F(SdlBackendTest, SpritesKeepTheirPicturesInTheFramesAfterATextureIsMade) {
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->orthographicSize = 8.0f;
    cam->background = {0, 0, 0, 1};
    auto sprite = [](const char* name, float x, std::shared_ptr<engine::Picture> picture) {
        auto* go = engine::GameObject::Create(name);
        go->transform().SetPosition({x, 0.0f, 0.0f});
        auto* r = go->AddComponent<engine::SpriteRenderer>();
        r->sprite = std::move(picture);
        r->size = {2.0f, 1.0f};
    };
    sprite("first", 2.0f, HalfAndHalf());  // x 110..150, y 150..170
    engine::Engine::Step(1.0 / 60.0);
    sprite("second", -2.0f, RedOverBlue(20, 10));  // x 30..70
    for (int frame = 0; frame < 2; ++frame) {
        engine::Engine::Step(1.0 / 60.0);
        ASSERT_TRUE(engine::Backend::current()->CaptureScreen(_file));
        const engine::Color left = PixelAt(120, 160), right = PixelAt(140, 160);
        const engine::Color top = PixelAt(50, 153), bottom = PixelAt(50, 167);
        EXPECT_TRUE(left.r > 0.9f && left.b < 0.1f) << "frame " << frame;
        EXPECT_TRUE(right.b > 0.9f && right.r < 0.1f) << "frame " << frame;
        EXPECT_TRUE(top.r > 0.9f && top.b < 0.1f) << "frame " << frame;
        EXPECT_TRUE(bottom.b > 0.9f && bottom.r < 0.1f) << "frame " << frame;
    }
}

// The map gives up its pixels for a one-bit dark mask once its texture is made: it still draws
// from that texture frame after frame, its dark pixels still read dark, and a later window,
// which has no texture of it, draws nothing from it instead of reading pixels that are gone.
TEST_F(SdlBackendTest, APictureKeptAsItsDarkMaskDrawsFromItsTexture) {
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->orthographicSize = 8.0f;
    cam->background = {0, 0, 0, 1};
    auto* go = engine::GameObject::Create("map");
    go->transform().SetPosition({2.0f, 0.0f, 0.0f});
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    auto picture = HalfAndHalf();
    picture->keepOnlyDarkMaskWhenDrawn = true;
    sprite->sprite = picture;
    sprite->size = {2.0f, 1.0f};
    EXPECT_TRUE(picture->hasPixels()) << "until it is drawn";
    for (int frame = 0; frame < 2; ++frame) {
        engine::Engine::Step(1.0 / 60.0);
        EXPECT_FALSE(picture->hasPixels());
        ASSERT_TRUE(engine::Backend::current()->CaptureScreen(_file));
        EXPECT_GT(PixelAt(120, 160).r, 0.9f) << "frame " << frame;
        EXPECT_GT(PixelAt(140, 160).b, 0.9f) << "frame " << frame;
    }
    EXPECT_FALSE(picture->IsDark(0, 0)) << "red";
    EXPECT_TRUE(picture->IsDark(-1, 0)) << "outside";

    engine::Engine::Shutdown();
    engine::Backend::Uninstall();
    auto backend = engine::MakeSdlBackend();
    ASSERT_TRUE(backend->Init({"test", 180, 320}));
    engine::Backend::Install(std::move(backend));
    cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->orthographicSize = 8.0f;
    cam->background = {0, 0, 0, 1};
    go = engine::GameObject::Create("map");
    go->transform().SetPosition({2.0f, 0.0f, 0.0f});
    sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = picture;
    sprite->size = {2.0f, 1.0f};
    engine::Engine::Step(1.0 / 60.0);
    ASSERT_TRUE(engine::Backend::current()->CaptureScreen(_file));
    EXPECT_LT(PixelAt(120, 160).r, 0.05f);
}

// A picture file that makes a picture drawn within the view, as the map is: 360 x 640, red
// left of its middle column and blue right of it, with one black pixel.
std::shared_ptr<engine::Picture> MakeWithinView(const fs::path& file) {
    constexpr int w = 360, h = 640;
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool left = x < w / 2, dot = x == 10 && y == 10;
            rgba.insert(rgba.end(),
                        {uint8_t(left && !dot ? 255 : 0), 0, uint8_t(left || dot ? 0 : 255), 255});
        }
    }
    auto picture = std::make_shared<engine::Picture>(w, h, std::move(rgba), file.string());
    picture->keepOnlyDarkMaskWhenDrawn = true;
    picture->drawnWithinView = true;
    return picture;
}

// Such a picture's file in a folder of its own, drawn over the whole view.
class WithinViewTest : public SdlBackendTest {
protected:
    void SetUp() override {
        SdlBackendTest::SetUp();
        if (IsSkipped()) return;
        _saved = engine::Resources::roots();
        _root =
            fs::temp_directory_path() / ("nightshift-within-view-" + std::to_string(::getpid()));
        fs::create_directories(_root / "Maps");
        std::ofstream(_root / "Maps/fill.withinview") << "made by the test's picture kind";
        engine::Resources::SetRoots({_root});
        engine::Resources::AddPictureKind(".withinview", MakeWithinView);
    }
    void TearDown() override {
        SdlBackendTest::TearDown();
        if (_root.empty()) return;
        engine::Resources::SetRoots(_saved);
        fs::remove_all(_root);
    }
    std::shared_ptr<const engine::Picture> DrawOverTheView() {
        auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
        cam->orthographicSize = 8.0f;  // the view's height is 16 units
        cam->background = {0, 0, 0, 1};
        auto picture = engine::Resources::LoadPicture("Maps/fill");
        if (!picture) return nullptr;
        auto* sprite = engine::GameObject::Create("map")->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = picture;
        sprite->size = {9.0f, 16.0f};
        return picture;
    }
    fs::path _root;
    std::vector<fs::path> _saved;
};

// In a window smaller than such a picture, it is loaded at the size it fills the view at and
// drawn from that texture; its dark pixels still read at its own size.
TEST_F(WithinViewTest, InASmallerWindowItIsLoadedAtTheViewsSize) {
    auto picture = DrawOverTheView();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 360);
    EXPECT_EQ(picture->texelWidth(), 180) << "the window is 180 x 320";
    EXPECT_EQ(picture->texelHeight(), 320);
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_FALSE(picture->hasPixels()) << "drawn: only its dark mask is kept";
    EXPECT_TRUE(picture->IsDark(10, 640 - 1 - 10));
    EXPECT_FALSE(picture->IsDark(11, 640 - 1 - 10));
    ASSERT_TRUE(engine::Backend::current()->CaptureScreen(_file));
    EXPECT_GT(PixelAt(89, 160).r, 0.99f);
    EXPECT_GT(PixelAt(90, 160).b, 0.99f);
}

// When the window grows past that size, the picture is loaded again for the larger view
// instead of being drawn blurred up from the small texture.
TEST_F(WithinViewTest, WhenTheWindowGrowsItIsLoadedAgainForIt) {
    auto picture = DrawOverTheView();
    ASSERT_NE(picture, nullptr);
    engine::Engine::Step(1.0 / 60.0);
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 360, 640);
    engine::Engine::Step(1.0 / 60.0);
    engine::Engine::Step(1.0 / 60.0);
    ASSERT_TRUE(engine::Backend::current()->CaptureScreen(_file));
    // SDL's offscreen driver keeps drawing into a surface of the first size (a display's
    // driver does not, as under Xvfb with SDL_VIDEODRIVER=x11).
    if (engine::Backend::current()->screenSize().x != 360.0f || PixelAt(300, 320).b < 0.5f) {
        GTEST_SKIP() << "the video driver did not draw the window at its new size";
    }
    // Blurred up from 180 columns, the two columns at the edge would each be part red and
    // part blue.
    for (const int x : {178, 179}) EXPECT_GT(PixelAt(x, 320).r, 0.99f) << x;
    for (const int x : {180, 181}) EXPECT_GT(PixelAt(x, 320).b, 0.99f) << x;
    EXPECT_LT(PixelAt(10, 10).r, 0.01f) << "the black pixel, sharp";
}

// A large picture is readied a part a call (its texture, then a band of rows at a time); one
// drawn before it is all sent is drawn whole all the same.
TEST_F(SdlBackendTest, ALargePictureIsReadiedABandAtATimeAndDrawnWholeWhenever) {
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->orthographicSize = 8.0f;  // 20 pixels a unit
    cam->background = {0, 0, 0, 1};
    struct Case {
        int height;
        int stepsBeforeDrawing;  // -1: every step it takes
        int stepsItTakes;
    };
    for (const Case c : {Case{1000, -1, 4}, Case{1000, 2, 4}, Case{1000, 0, 4}, Case{300, -1, 1}}) {
        SCOPED_TRACE("height " + std::to_string(c.height) + ", drawn after " +
                     std::to_string(c.stepsBeforeDrawing) + " steps");
        auto picture = RedOverBlue(20, c.height);
        engine::Backend* backend = engine::Backend::current();
        int steps = 0;
        if (c.stepsBeforeDrawing < 0) {
            while (!backend->PrepareTexture(*picture) && steps < 100) ++steps;
            EXPECT_EQ(steps + 1, c.stepsItTakes);
            EXPECT_TRUE(backend->PrepareTexture(*picture)) << "ready stays ready";
        } else {
            for (; steps < c.stepsBeforeDrawing; ++steps) {
                EXPECT_FALSE(backend->PrepareTexture(*picture));
            }
        }
        auto* go = engine::GameObject::Create("sprite");
        auto* sprite = go->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = picture;
        sprite->size = {2.0f, 10.0f};  // 40 x 200 pixels about the centre (90, 160)
        engine::Engine::Step(1.0 / 60.0);
        ASSERT_TRUE(backend->CaptureScreen(_file));
        EXPECT_GT(PixelAt(90, 100).r, 0.9f) << "the top half";
        EXPECT_GT(PixelAt(90, 220).b, 0.9f) << "the bottom half";
        EXPECT_TRUE(backend->PrepareTexture(*picture)) << "a drawn picture is ready";
        engine::GameObject::Destroy(go);
        engine::Engine::Step(1.0 / 60.0);
    }
}

// A capture's frame is kept whole and read back a part a frame over the next frames (the game
// reads it in one; three show the parts), so no frame waits for the whole read; the picture
// shows the frame it was asked in, whatever comes after. Stopping the game meanwhile reads the
// rest at once.
TEST_F(SdlBackendTest, ACaptureIsTheFrameAskedInReadBackOverTheFramesAfterIt) {
    const int gameParts = engine::CaptureSettings{}.readParts;
    for (auto [parts, stopEarly] : {std::pair{3, false}, std::pair{3, true},
                                    std::pair{gameParts, false}, std::pair{gameParts, true}}) {
        SCOPED_TRACE(testing::Message() << parts << " parts, "
                                        << (stopEarly ? "stopped after the frame asked in"
                                                      : "read over frames"));
        TearDown();
        SetUp();
        engine::CaptureSettings settings;
        settings.readParts = parts;
        engine::ScreenCapture::Configure(settings);
        auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
        cam->orthographicSize = 8.0f;
        cam->background = {0, 0, 0, 1};
        // One sprite in each third of the screen (rows 60, 160 and 260), one part each.
        std::vector<engine::GameObject*> sprites;
        for (float y : {5.0f, 0.0f, -5.0f}) {
            auto* go = engine::GameObject::Create("sprite");
            go->transform().SetPosition({2.0f, y, 0.0f});
            auto* sprite = go->AddComponent<engine::SpriteRenderer>();
            sprite->sprite = HalfAndHalf();
            sprite->size = {2.0f, 1.0f};
            sprites.push_back(go);
        }
        engine::Engine::Step(1.0 / 60.0);
        auto job = engine::ScreenCapture::CaptureScreenshot(_file);
        engine::Engine::Step(1.0 / 60.0);  // the frame asked in
        EXPECT_EQ(engine::Backend::current()->presentCount(), 2u) << "it is shown as any frame";
        for (engine::GameObject* go : sprites) {  // later frames differ
            go->transform().SetPosition({-2.0f, go->transform().position().y, 0.0f});
        }
        if (stopEarly) {
            engine::ScreenCapture::WaitForWrites();
        } else {
            int frames = 0;
            while (!job->pixelsTaken() && frames < 10) {
                engine::Engine::Step(1.0 / 60.0);
                ++frames;
            }
            EXPECT_EQ(frames, parts) << "a part a frame";
            job->Wait();
            EXPECT_EQ(job->readFrames(), parts);
        }
        ASSERT_EQ(job->state(), engine::CaptureJob::State::Written) << job->error();
        // Where the frame asked in drew the sprites, each part in its rows, and where the
        // later frames did.
        for (int row : {60, 160, 260}) {
            SCOPED_TRACE(row);
            EXPECT_GT(PixelAt(120, row).r, 0.9f);
            EXPECT_GT(PixelAt(140, row).b, 0.9f);
            EXPECT_LT(PixelAt(60, row).r + PixelAt(60, row).b, 0.05f);
            EXPECT_LT(PixelAt(120, row + 20).r + PixelAt(120, row + 20).b, 0.05f);
        }
    }
    engine::ScreenCapture::Configure({});
}

// A capture asked in the frame right after another's: the first is read back as the second's
// frame starts drawing, so each picture shows the frame it was asked in.
TEST_F(SdlBackendTest, CapturesAskedInFramesOneAfterTheOtherShowEachItsFrame) {
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->orthographicSize = 8.0f;
    cam->background = {0, 0, 0, 1};
    auto* go = engine::GameObject::Create("sprite");
    go->transform().SetPosition({2.0f, 0.0f, 0.0f});  // x 110..150
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = HalfAndHalf();
    sprite->size = {2.0f, 1.0f};
    engine::Engine::Step(1.0 / 60.0);
    const fs::path second = fs::path(_file).replace_extension(".second.png");
    auto first = engine::ScreenCapture::CaptureScreenshot(_file);
    engine::Engine::Step(1.0 / 60.0);
    go->transform().SetPosition({-2.0f, 0.0f, 0.0f});  // x 30..70
    auto next = engine::ScreenCapture::CaptureScreenshot(second);
    for (int i = 0; i < 4; ++i) engine::Engine::Step(1.0 / 60.0);
    engine::ScreenCapture::WaitForWrites();
    ASSERT_EQ(first->state(), engine::CaptureJob::State::Written) << first->error();
    ASSERT_EQ(next->state(), engine::CaptureJob::State::Written) << next->error();
    EXPECT_GT(PixelAt(120, 160).r, 0.9f) << "the first shows the sprite where it was";
    EXPECT_LT(PixelAt(40, 160).r + PixelAt(40, 160).b, 0.05f);
    fs::rename(second, _file);
    EXPECT_GT(PixelAt(40, 160).r, 0.9f) << "the second where it went";
    EXPECT_LT(PixelAt(120, 160).r + PixelAt(120, 160).b, 0.05f);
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
