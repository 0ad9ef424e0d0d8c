/*
 * Plays short scripts of key presses and releases into a running level and checks which way the
 * hero is steered on each axis at the end. A single parameterised body runs them all, so a new
 * case needs only a new row. The expected speeds are whole direction values, -1, 0 or 1, so they
 * are compared exactly.
 */
#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/level_fixture.hpp"

namespace {

using engine::Key;

struct KeysCase {
    const char* name;
    std::vector<std::pair<Key, bool>> keys;  // key, down; one frame each
    float speedX;
    float speedY;
};

void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyboardSteering : public LevelTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(KeyboardSteering, TheKeyPressedLastSteersAndHandsBackOnRelease) {
    const KeysCase& c = GetParam();
    StartCustomLevel(OpenLevel({0, 1}, {{3.5f, -6.0f}}, {-3.5f, 2.0f}));
    for (auto [key, down] : c.keys) {
        (down ? Press : Release)(key);
        // Stepping after each change keeps the order of the presses visible to the game.
        Step();
    }
    EXPECT_EQ(hero()->speedHorizon.x, c.speedX) << c.name;
    EXPECT_EQ(hero()->speedVertical.y, c.speedY) << c.name;
}

// With right held, pressing left gives -1, and letting left go gives 1 without a new press of
// right.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardSteering,
    ::testing::Values(
        KeysCase{"right held", {{Key::Right, true}}, 1, 0},
        KeysCase{"right released", {{Key::Right, true}, {Key::Right, false}}, 0, 0},
        KeysCase{"left over right", {{Key::Right, true}, {Key::Left, true}}, -1, 0},
        KeysCase{"left released, right still held",
                 {{Key::Right, true}, {Key::Left, true}, {Key::Left, false}},
                 1,
                 0},
        KeysCase{"the earlier key released first",
                 {{Key::Right, true}, {Key::Left, true}, {Key::Right, false}},
                 -1,
                 0},
        KeysCase{"WASD and arrows alike", {{Key::W, true}, {Key::D, true}}, 1, 1},
        KeysCase{"up and down", {{Key::Up, true}, {Key::Down, true}, {Key::Down, false}}, 0, 1},
        KeysCase{"both axes at once", {{Key::Left, true}, {Key::Down, true}}, -1, -1}),
    [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
