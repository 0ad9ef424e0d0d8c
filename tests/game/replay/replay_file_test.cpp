/*
 * Checks the replay format from both ends: replays written to JSON and parsed back, and live input
 * events turned into replay events and back into input. Malformed or out-of-range text must be
 * refused with a message that names the field at fault. Pointer positions pass through a fixed
 * reference screen on the way, so the conversion tests depend on the screen size held by the
 * engine's input. The last test runs the built game as a separate process and reads the recording
 * it leaves behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "game/replay/replay.hpp"

namespace {

// The events are filled in the order frame, kind, direction, position, key, amount. Between them
// they use each event kind and both ways to name a press, by direction and by key, so a field
// dropped by the writer or the parser shows up in the loop below.
TEST(ReplayFile, WritesAndReadsBackEveryField) {
    Replay r;
    r.level = 3;
    // One thirtieth has no exact decimal or binary form, so this also checks that the text carries
    // enough digits to restore the double.
    r.frameTime = 1.0 / 30.0;
    r.seed = 77;
    r.frames = 900;
    r.player = R"({"_coin":500})";
    r.events.push_back({12, ReplayEvent::Kind::Press, "right", {}, ""});
    r.events.push_back({40, ReplayEvent::Kind::Release, "right", {}, ""});
    // The coordinates and amounts in these events are exact in binary floating point, such as
    // 1500.5 and 0.25. That is why the loop may compare them with plain equality.
    r.events.push_back({41, ReplayEvent::Kind::PointerDown, "", {540.0f, 1500.5f}, ""});
    r.events.push_back({42, ReplayEvent::Kind::PointerMove, "", {560.0f, 1500.0f}, ""});
    r.events.push_back({43, ReplayEvent::Kind::PointerUp, "", {560.0f, 1490.0f}, ""});
    // The skills' keys and the keyboard's aiming.
    r.events.push_back({50, ReplayEvent::Kind::Press, "", {}, "hammer"});
    r.events.push_back({51, ReplayEvent::Kind::Release, "", {}, "hammer"});
    r.events.push_back({52, ReplayEvent::Kind::Press, "", {}, "tab"});
    r.events.push_back({53, ReplayEvent::Kind::Press, "", {}, "space"});
    r.events.push_back({54, ReplayEvent::Kind::Press, "", {}, "burn"});
    r.events.push_back({55, ReplayEvent::Kind::Press, "", {}, "enter"});
    // A gamepad's stick and a mouse wheel.
    r.events.push_back({56, ReplayEvent::Kind::Stick, "", {}, "", {0.25f, -0.5f}});
    r.events.push_back({57, ReplayEvent::Kind::Scroll, "", {540.0f, 1000.0f}, "", {0.0f, -1.5f}});
    auto back = ParseReplay(ReplayToJson(r));
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back->level, 3);
    EXPECT_DOUBLE_EQ(back->frameTime, 1.0 / 30.0);
    EXPECT_EQ(back->seed, 77u);
    EXPECT_EQ(back->frames, 900u);
    EXPECT_EQ(back->player.value_or(""), R"({"_coin":500})");
    // The sizes must match before the loop indexes both lists with the same i, so a mismatch ends
    // the test here.
    ASSERT_EQ(back->events.size(), r.events.size());
    for (size_t i = 0; i < r.events.size(); ++i) {
        EXPECT_EQ(back->events[i].frame, r.events[i].frame);
        EXPECT_EQ(back->events[i].kind, r.events[i].kind);
        EXPECT_EQ(back->events[i].direction, r.events[i].direction);
        EXPECT_EQ(back->events[i].position, r.events[i].position);
        EXPECT_EQ(back->events[i].key, r.events[i].key);
        EXPECT_EQ(back->events[i].amount, r.events[i].amount);
    }
}

TEST(ReplayFile, SkillKeysBecomeTheKeysTheyStandFor) {
    const std::pair<const char*, engine::Key> cases[] = {
        {"hammer", engine::Key::H},    {"burn", engine::Key::B},      {"tab", engine::Key::Tab},
        {"space", engine::Key::Space}, {"enter", engine::Key::Enter},
    };
    // Each name goes out and back: "hammer" becomes a KeyDown of H, and recording that event
    // yields "hammer" again with an empty direction. A skill key must never come back as a
    // steering press.
    for (auto [name, key] : cases) {
        auto input = ToInputEvent({1, ReplayEvent::Kind::Press, "", {}, name});
        ASSERT_TRUE(input) << name;
        EXPECT_EQ(input->key, key) << name;
        EXPECT_EQ(input->type, engine::InputEvent::Type::KeyDown) << name;
        // And a recording keeps the key it saw.
        auto back = FromInputEvent(*input, 1, {1080.0f, 1920.0f});
        ASSERT_TRUE(back) << name;
        EXPECT_EQ(back->key, name);
        EXPECT_TRUE(back->direction.empty()) << name;
    }
}

TEST(ReplayFile, RefusesWhatIsNoReplay) {
    struct Case {
        const char* name;
        const char* text;
        const char* mentions;  // the message names what is wrong
    };
    // Each text has one thing wrong. Among the range cases, 3e9 is above the largest 32-bit int,
    // 2147483647, and 1e300 is above the largest float, about 3.4e38. The stick at (0.9, 0.9) has
    // both axes within 1, yet its length is about 1.27, so the check has to look at the length and
    // not just at each axis.
    const Case cases[] = {
        {"not JSON", "level 3", "JSON object"},
        {"an array", "[]", "JSON object"},
        {"an unknown event", R"({"events": [{"frame": 1, "type": "jump"}]})", "events[0]"},
        {"an unknown direction", R"({"events": [{"frame": 1, "type": "press", "dir": "north"}]})",
         "events[0]"},
        {"a press without direction", R"({"events": [{"frame": 1, "type": "press"}]})",
         "events[0]"},
        {"an unknown key", R"({"events": [{"frame": 1, "type": "press", "key": "x"}]})",
         "events[0]"},
        {"a pointer without position", R"({"events": [{"frame": 1, "type": "pointer_down"}]})",
         "events[0]"},
        {"a frame of text", R"({"events": [{"frame": "1", "type": "press", "dir": "up"}]})",
         "events[0].frame"},
        {"a negative frame", R"({"events": [{"frame": -1, "type": "press", "dir": "up"}]})",
         "events[0].frame"},
        {"events not a list", R"({"events": {}})", "events"},
        {"a negative level", R"({"level": -1})", "level"},
        {"a level past the int range", R"({"level": 1e20})", "level"},
        {"a level of 3e9", R"({"level": 3e9})", "level"},
        {"a level of 2.5", R"({"level": 2.5})", "level"},
        {"a negative seed", R"({"seed": -1})", "seed"},
        {"a zero frame time", R"({"frameTime": 0})", "frameTime"},
        {"a frame time of text", R"({"frameTime": "fast"})", "frameTime"},
        {"a frame long enough to step through walls", R"({"frameTime": 0.2})", "frameTime"},
        {"a frame time shorter than the command line takes", R"({"frameTime": 1e-9})", "frameTime"},
        {"endless frames", R"({"frames": 18446744073709551615})", "frames"},
        {"more frames than the command line takes", R"({"frames": 10000001})", "frames"},
        {"a negative frame count", R"({"frames": -5})", "frames"},
        {"a stick past full travel",
         R"({"events": [{"frame": 1, "type": "stick", "x": 1.5, "y": 0}]})", "events[0]"},
        {"a stick longer than full travel",
         R"({"events": [{"frame": 1, "type": "stick", "x": 0.9, "y": 0.9}]})", "events[0]"},
        {"a stick without y", R"({"events": [{"frame": 1, "type": "stick", "x": 0.5}]})",
         "no \"y\""},
        {"a scroll without notches",
         R"({"events": [{"frame": 1, "type": "scroll", "x": 5, "y": 5}]})", "events[0]"},
        {"a pointer past the float range",
         R"({"events": [{"frame": 1, "type": "pointer_down",)"
         R"( "x": 1e300, "y": 0}]})",
         "events[0].x"},
    };
    for (const Case& c : cases) {
        auto r = ParseReplay(c.text);
        // A replay that parses by mistake ends the test here, as there is no error text to search.
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.Error().find(c.mentions), std::string::npos) << c.name << ": " << r.Error();
    }
}

// The limits themselves are allowed: 10000000 frames pass here while 10000001 are refused above. A
// level written as 2.0 also passes because its value is whole, unlike 2.5.
TEST(ReplayFile, TakesTheCommandLinesLimits) {
    EXPECT_TRUE(ParseReplay(R"({"frameTime": 0.001, "frames": 10000000})"));
    EXPECT_TRUE(ParseReplay(R"({"frameTime": 0.1, "level": 2.0})"));
}

// An empty object is a valid replay: the first level at 60 frames per second, with no events. The
// player field stays unset, which is different from holding an empty text.
TEST(ReplayFile, AbsentFieldsTakeTheirDefaults) {
    auto r = ParseReplay("{}");
    ASSERT_TRUE(r) << r.Error();
    EXPECT_EQ(r->level, 0);
    EXPECT_DOUBLE_EQ(r->frameTime, 1.0 / 60.0);
    EXPECT_EQ(r->frames, 0u);
    EXPECT_FALSE(r->player.has_value());
    EXPECT_TRUE(r->events.empty());
}

TEST(ReplayFile, KeysAndPointersMapBothWays) {
    struct Case {
        engine::Key key;
        const char* direction;
    };
    // Arrow keys and letter keys share the four directions, so Left and A are both recorded as
    // "left".
    const Case keys[] = {{engine::Key::Left, "left"},   {engine::Key::A, "left"},
                         {engine::Key::Right, "right"}, {engine::Key::D, "right"},
                         {engine::Key::Up, "up"},       {engine::Key::W, "up"},
                         {engine::Key::Down, "down"},   {engine::Key::S, "down"}};
    for (const Case& c : keys) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::KeyDown;
        e.key = c.key;
        auto recorded = FromInputEvent(e, 9, {540, 960});
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->direction, c.direction);
        EXPECT_EQ(recorded->kind, ReplayEvent::Kind::Press);
        EXPECT_EQ(recorded->frame, 9u);
    }
    engine::InputEvent escape;
    escape.key = engine::Key::Escape;
    EXPECT_FALSE(FromInputEvent(escape, 1, {540, 960}))
        << "only steering, skill and aiming keys are kept";

    // A pointer on a 540 x 960 window is stored in reference pixels (1080 x 1920).
    engine::InputEvent down;
    down.type = engine::InputEvent::Type::PointerDown;
    // The window is half the reference size on both axes, so (270, 480) is stored as (540, 960).
    down.position = {270, 480};
    auto recorded = FromInputEvent(down, 5, {540, 960});
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->position, (engine::Vec2{540, 960}));
    // ToInputEvent gets no size as an argument, so the screen size must be set before the call.
    // With 540 x 960 the stored (540, 960) is halved back to (270, 480), where the pointer first
    // was.
    engine::Input::SetScreenSize({540, 960});
    auto played = ToInputEvent(*recorded);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->position, (engine::Vec2{270, 480}));

    // A wheel is kept where it turned, a stick as it was pushed (no screen in it).
    engine::InputEvent wheel;
    wheel.type = engine::InputEvent::Type::Scroll;
    wheel.position = {270, 480};
    // Only the position is scaled. The amount has to stay at -2 both ways, although the window is
    // half the reference size.
    wheel.amount = {0, -2};
    recorded = FromInputEvent(wheel, 6, {540, 960});
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->kind, ReplayEvent::Kind::Scroll);
    EXPECT_EQ(recorded->position, (engine::Vec2{540, 960}));
    played = ToInputEvent(*recorded);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->type, engine::InputEvent::Type::Scroll);
    EXPECT_EQ(played->position, (engine::Vec2{270, 480}));
    EXPECT_EQ(played->amount, (engine::Vec2{0, -2}));
    engine::InputEvent stick;
    stick.type = engine::InputEvent::Type::StickMove;
    // This push has length 1, which is full travel in a slanted direction, and it must come back
    // unchanged.
    stick.amount = {-0.6f, 0.8f};
    recorded = FromInputEvent(stick, 7, {540, 960});
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->kind, ReplayEvent::Kind::Stick);
    played = ToInputEvent(*recorded);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->type, engine::InputEvent::Type::StickMove);
    EXPECT_EQ(played->amount, stick.amount);
    // The screen size is shared by the whole process, so it goes back to the reference size, at
    // which positions map one to one.
    engine::Input::SetScreenSize({1080, 1920});
}

}  // namespace

namespace {

// A recording made by the game itself reads back as a replay of the level it played.
TEST(ReplayFile, TheGameWritesARecordingOfItsPlay) {
    namespace fs = std::filesystem;
    // The process id gives each test process its own folder, and clearing it first removes what an
    // earlier process with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("nightshift-record-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "play.json";
    // The binary folder is a string literal macro that the compiler joins with its neighbours.
    // Single quotes keep a path with spaces in one piece for the shell, and the data folder lies
    // inside the test's own folder, so the run starts without saved progress.
    std::string command = "'" NIGHTSHIFT_BINARY_DIR
                          "/src/nightshift' --headless --level 2 --frames 30 "
                          "--data-dir '" +
                          (dir / "data").string() + "' --record '" + file.string() +
                          "' 2>/dev/null";
    // The result is 0 only when the shell could start the game and the game exited with 0. Without
    // that there may be no recording to load.
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto recorded = LoadReplayFile(file);
    ASSERT_TRUE(recorded) << recorded.Error();
    // The command above asks for --level 2, which is index 1 in the file.
    EXPECT_EQ(recorded->level, 1) << "--level counts from 1, the file from 0";
    EXPECT_DOUBLE_EQ(recorded->frameTime, 1.0 / 60.0) << "a recording runs at a fixed frame time";
    EXPECT_TRUE(recorded->events.empty()) << "nobody pressed anything";
    fs::remove_all(dir);
}

}  // namespace
