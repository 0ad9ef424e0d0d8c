#pragma once

#include <optional>
#include <string>

namespace engine {

// While one of these lives, the X input method finds an empty table of compose sequences.
//
// The game reads no typed text (keys only), so the input method SDL opens with the display has
// nothing to compose for it; yet opening it reads and parses the locale's whole table (thousands
// of lines, half of the video's start). Made around SDL's video start, the input method opens at
// once; the environment is as it was as soon as this goes, for anything the game starts later.
// Only on Linux desktops (elsewhere it does nothing).
class EmptyComposeTable {
public:
    EmptyComposeTable();
    ~EmptyComposeTable();
    EmptyComposeTable(const EmptyComposeTable&) = delete;
    EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

private:
    bool _set = false;
    // The variable's value before, if it had one.
    std::optional<std::string> _before;
};

}  // namespace engine
