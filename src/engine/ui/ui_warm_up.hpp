#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// Gets a new scene's first frame ready while the window opens: a thread of its own lays out and
// draws the scene's UI (into a list nobody shows) at the size the window is expected to have,
// so the pictures, glyphs and text layouts that frame needs are in their caches when it is
// drawn, and decodes the pictures it is given (the window's icon).
//
// Until Finish returns nothing else may touch the scene, the UI, the resources or Input: the
// caller only opens the window meanwhile. If the window comes out at another size, the first
// frame draws what it needs itself, as without a warm-up. Builds without threads (the web)
// do nothing here.
class UiWarmUp {
public:
    UiWarmUp();
    UiWarmUp(const UiWarmUp&) = delete;
    UiWarmUp& operator=(const UiWarmUp&) = delete;
    ~UiWarmUp();

    // Sets Input's screen size to `screen` (window pixels) and starts the thread.
    void Start(Vec2 screen, std::vector<std::string> pictures);
    // Waits for the thread; the caches are then the caller's again.
    void Finish();
    // Whether this build can warm up beside the window.
    static bool available();

private:
    struct Worker;
    std::unique_ptr<Worker> _worker;
};

}  // namespace engine
