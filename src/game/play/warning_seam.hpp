#pragma once

#include <string_view>

// Where the game shows its one-line warning ("Not Video, Try again!"). Until the warning popup
// exists this records the text in the event trace and keeps the last one for tests.
class WarningSeam {
public:
    static void Show(std::string_view text);
    static int shownCount();
    static std::string_view last();
    static void Reset();
};
