// The window as a player meets it: no display gives a message and an exit code rather than a
// game nobody can see; clicks land where the game's view is, bars and all; losing focus pauses.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "engine/core/time.hpp"
#include "engine/platform/app_state.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/button.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/ui_fixture.hpp"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

ProgramRun RunGame(const std::string& env, const std::string& arguments) {
    fs::path err = fs::temp_directory_path() / ("nightshift-window-" + std::to_string(getpid()));
    std::string command = env + " '" NIGHTSHIFT_BINARY_DIR "/src/nightshift' " + arguments +
                          " 2>'" + err.string() + "'";
    ProgramRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadFile(err);
    fs::remove(err);
    return r;
}

TEST(WindowProgram, WithNoDisplayItSaysSoAndExitsWithOne) {
    fs::path data =
        fs::temp_directory_path() / ("nightshift-nodisplay-" + std::to_string(getpid()));
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy";
    ProgramRun play = RunGame(env, "--frames 5 --data-dir '" + data.string() + "'");
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_NE(play.err.find("no window could be opened"), std::string::npos) << play.err;
    ProgramRun replay = RunGame(env, "--replay '" NIGHTSHIFT_TEST_DATA "/replays/level0.json'");
    EXPECT_EQ(replay.exitCode, 1);
    EXPECT_NE(replay.err.find("no window could be opened"), std::string::npos) << replay.err;
    EXPECT_TRUE(replay.out.empty());
    fs::remove_all(data);
}

TEST(WindowProgram, AReplayInTheWindowPlaysTheSameAsHeadless) {
    // The game program unloads the GL driver when its window closes, and the driver's own leak
    // is then reported from an unknown module no suppression can name (the test program keeps
    // the driver loaded, see support/keep_gl_driver.cpp; the game has no such hook): leak
    // checking is left to the test program for this run.
    const std::string env =
        "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";
    const std::string args = "--frames 30 --replay '" NIGHTSHIFT_TEST_DATA "/replays/level0.json'";
    ProgramRun headless = RunGame(env, "--headless " + args);
    ProgramRun window = RunGame(env, args);
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    ASSERT_EQ(window.exitCode, 0) << window.err;
    EXPECT_FALSE(window.out.empty());
    EXPECT_EQ(window.out, headless.out);
}

// The frame cost report the help promises, from the desktop's own loop.
TEST(WindowProgram, StatsReportTheFrameTimeEverySixHundredFrames) {
    fs::path data = fs::temp_directory_path() / ("nightshift-stats-" + std::to_string(getpid()));
    const std::string env =
        "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";
    ProgramRun run = RunGame(env,
                             "--stats --fps 0 --frame-time 0.016667 --frames 1200 "
                             "--data-dir '" +
                                 data.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    size_t reports = 0;
    for (size_t at = run.out.find("frame time: mean "); at != std::string::npos;
         at = run.out.find("frame time: mean ", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 2u) << run.out;
    fs::remove_all(data);
}

class WindowInputTest : public WindowTest {
protected:
    static void PushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void PushWindow(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    static void PushAxis(Uint8 axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = axis;
        e.caxis.value = value;
        SDL_PushEvent(&e);
    }
    static void PushWheel(int x, int y, float notchesY, bool flipped = false) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<Sint32>(notchesY);
        e.wheel.preciseY = notchesY;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        SDL_PushEvent(&e);
    }
    // This frame's events of one type.
    static std::vector<engine::InputEvent> EventsOf(engine::InputEvent::Type type) {
        std::vector<engine::InputEvent> out;
        for (const auto& e : engine::Input::Events()) {
            if (e.type == type) out.push_back(e);
        }
        return out;
    }
    void TearDown() override {
        if (listener) engine::AppState::RemoveListener(listener);
        engine::AppState::Reset();
        WindowTest::TearDown();
    }
    int listener = 0;  // a test's own listener, gone with the test
};

TEST_F(WindowInputTest, AClickInALandscapeWindowLandsInTheGamesColumn) {
    if (!OpenWindow(640, 360)) GTEST_SKIP() << "no offscreen video here";
    engine::PixelRect view = engine::Screen::viewport();
    ASSERT_GT(view.x, 0.0f);
    auto* canvas = ui_test::MakeCanvas();
    // A button on the left edge of the game's view, 300 canvas units wide.
    auto* image = ui_test::MakeImage(canvas, {0, 0.5f}, {150, 0}, {300, 300});
    int clicks = 0;
    image->gameObject().AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    engine::Engine::Step(1.0 / 60.0);
    float k = view.w / 1080.0f;
    int y = static_cast<int>(view.h / 2);
    // On the bar left of the view: nothing. Just inside the view: the button.
    PushMouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(view.x / 2), y);
    PushMouse(SDL_MOUSEBUTTONUP, static_cast<int>(view.x / 2), y);
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_EQ(clicks, 0);
    int inside = static_cast<int>(view.x + 100 * k);
    PushMouse(SDL_MOUSEBUTTONDOWN, inside, y);
    PushMouse(SDL_MOUSEBUTTONUP, inside, y);
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInputTest, LosingFocusPausesAndComingBackPlaysOnOrStaysPaused) {
    if (!OpenWindow(270, 480)) GTEST_SKIP() << "no offscreen video here";
    std::vector<bool> heard;
    listener = engine::AppState::AddListener([&](bool background) { heard.push_back(background); });
    engine::Time::SetTimeScale(0.5f);  // the hero dying in slow motion
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_TRUE(engine::AppState::inBackground());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    double t = engine::Time::time();
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_EQ(engine::Time::time(), t);  // the game stands still in the background
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_FALSE(engine::AppState::inBackground());
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    // A game with a pause screen comes back paused.
    engine::AppState::resumeOnReturn = false;
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    engine::Engine::Step(1.0 / 60.0);
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
}

// The left stick as the game hears it, frame by frame: nothing inside the dead zone, then the
// deflection rescaled from its edge, y up, never longer than full travel; one event a change.
TEST_F(WindowInputTest, AGamepadStickReachesTheGameAsADeflectionOutsideItsDeadZone) {
    if (!OpenWindow(270, 480)) GTEST_SKIP() << "no offscreen video here";
    using engine::Vec2;
    const float edge = static_cast<float>(engine::kStickDeadZone);
    const float half = (edge + 32767.0f) / 2.0f;  // halfway from the dead zone's edge to full
    struct Frame {
        const char* what;
        std::vector<std::pair<Uint8, Sint16>> axes;
        Vec2 stick;
        size_t events;
    };
    const std::vector<Frame> frames = {
        {"a stick at rest, twitching", {{SDL_CONTROLLER_AXIS_LEFTX, 3000}}, {0, 0}, 0},
        {"just inside the dead zone", {{SDL_CONTROLLER_AXIS_LEFTX, 7999}}, {0, 0}, 0},
        {"halfway to the right",
         {{SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(half)}},
         {0.5f, 0},
         1},
        {"full right", {{SDL_CONTROLLER_AXIS_LEFTX, 32767}}, {1, 0}, 1},
        {"full right and up: still full travel, not more",
         {{SDL_CONTROLLER_AXIS_LEFTY, -32768}},
         {0.7071f, 0.7071f},
         1},
        {"the right stick and the triggers are not it",
         {{SDL_CONTROLLER_AXIS_RIGHTX, 20000}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767}},
         {0.7071f, 0.7071f},
         0},
        {"down only",
         {{SDL_CONTROLLER_AXIS_LEFTX, 0}, {SDL_CONTROLLER_AXIS_LEFTY, 32767}},
         {0, -1},
         2},
        {"back at rest", {{SDL_CONTROLLER_AXIS_LEFTY, -200}}, {0, 0}, 1},
    };
    for (const Frame& f : frames) {
        for (auto [axis, value] : f.axes) PushAxis(axis, value);
        engine::Engine::Step(1.0 / 60.0);
        Vec2 stick = engine::Input::Stick();
        EXPECT_NEAR(stick.x, f.stick.x, 1e-3f) << f.what;
        EXPECT_NEAR(stick.y, f.stick.y, 1e-3f) << f.what;
        EXPECT_EQ(EventsOf(engine::InputEvent::Type::StickMove).size(), f.events) << f.what;
        // The stick presses no keys: the d-pad is the arrows.
        for (const auto& e : engine::Input::Events()) {
            EXPECT_NE(e.type, engine::InputEvent::Type::KeyDown) << f.what;
        }
    }
    // A pad pulled out while pushed lets go of the stick.
    PushAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_NEAR(engine::Input::Stick().x, -1.0f, 1e-3f);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 0;
    SDL_PushEvent(&removed);
    engine::Engine::Step(1.0 / 60.0);
    EXPECT_EQ(engine::Input::Stick(), Vec2{});
}

// A gamepad's buttons as the keys they stand for: the d-pad the arrows (the direction
// buttons), A Enter, B and Start Escape (the pause button in play, the quit dialog at home).
TEST_F(WindowInputTest, AGamepadsButtonsPressTheKeysTheyStandFor) {
    if (!OpenWindow(270, 480)) GTEST_SKIP() << "no offscreen video here";
    const std::pair<Uint8, engine::Key> buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, engine::Key::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, engine::Key::Right},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, engine::Key::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, engine::Key::Down},
        {SDL_CONTROLLER_BUTTON_A, engine::Key::Enter},
        {SDL_CONTROLLER_BUTTON_B, engine::Key::Escape},
        {SDL_CONTROLLER_BUTTON_START, engine::Key::Escape},
    };
    for (auto [button, key] : buttons) {
        for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.cbutton.button = button;
            SDL_PushEvent(&e);
            engine::Engine::Step(1.0 / 60.0);
            const bool down = type == SDL_CONTROLLERBUTTONDOWN;
            auto events = EventsOf(down ? engine::InputEvent::Type::KeyDown
                                        : engine::InputEvent::Type::KeyUp);
            ASSERT_EQ(events.size(), 1u) << "button " << int(button);
            EXPECT_EQ(events[0].key, key) << "button " << int(button);
            EXPECT_EQ(engine::Input::GetKey(key), down) << "button " << int(button);
        }
    }
}

TEST_F(WindowInputTest, AMouseWheelReachesTheGameWhereThePointerIs) {
    if (!OpenWindow(270, 480)) GTEST_SKIP() << "no offscreen video here";
    PushWheel(100, 200, -1.0f);
    PushWheel(100, 200, 0.5f, true);  // "natural" scrolling: the system flips the sign
    engine::Engine::Step(1.0 / 60.0);
    auto wheel = EventsOf(engine::InputEvent::Type::Scroll);
    ASSERT_EQ(wheel.size(), 2u);
    const engine::Vec2 pixels = engine::Backend::current()->screenSize();
    const engine::Vec2 at{100.0f * pixels.x / 270.0f, 200.0f * pixels.y / 480.0f};
    EXPECT_EQ(wheel[0].position, at);
    EXPECT_EQ(wheel[0].amount, (engine::Vec2{0.0f, -1.0f}));
    EXPECT_EQ(wheel[1].amount, (engine::Vec2{0.0f, -0.5f}));
}

}  // namespace
