#include "engine/render/empty_compose_table.hpp"

#include <cstdlib>

namespace engine {

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Where X's input method (and xkbcommon's, on Wayland) takes the compose table from before the
// locale's own.
constexpr const char* kComposeFile = "XCOMPOSEFILE";
#endif

}  // namespace

EmptyComposeTable::EmptyComposeTable() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (const char* before = std::getenv(kComposeFile)) _before = before;
    _set = setenv(kComposeFile, "/dev/null", 1) == 0;
#endif
}

EmptyComposeTable::~EmptyComposeTable() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (!_set) return;
    // Other threads may read the environment meanwhile (the driver loading, the first frame's
    // layout): a value put back replaces its entry in place, and the variable added at the end
    // of the list goes without moving any other.
    if (_before) {
        setenv(kComposeFile, _before->c_str(), 1);
    } else {
        unsetenv(kComposeFile);
    }
#endif
}

}  // namespace engine
