/*
 * Tallies pointer events as frames hand them out and gives page script a JSON snapshot on request.
 * InstallWebProbe hooks Watch into the Pointer phase; each run adds that frame's events to the one
 * PointersSeen that Seen() owns, and nightshift_probe reads those totals beside the screen size
 * and the hero's position. Until the hook is installed the counts stay at zero, though the probe
 * still answers. Outside an Emscripten build InstallWebProbe is empty, so a caller needs no
 * #ifdef.
 */
#include "app/web_probe.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"

namespace {

struct PointersSeen {
    int down = 0;
    int move = 0;
    int up = 0;
    // Peak size of `held`: two overlapping presses leave 2 here even after both are released.
    size_t mostHeld = 0;
    std::set<int> held;
    nlohmann::json downs = nlohmann::json::array();  // where each press landed, in pixels
};

PointersSeen& Seen() {
    static PointersSeen seen;
    return seen;
}

void Watch() {
    PointersSeen& seen = Seen();
    for (const engine::InputEvent& e : engine::Input::Events()) {
        switch (e.type) {
            case engine::InputEvent::Type::PointerDown:
                ++seen.down;
                // A set of ids, so a repeated press of a pointer already down does not raise the
                // held count.
                seen.held.insert(e.pointer);
                seen.mostHeld = std::max(seen.mostHeld, seen.held.size());
                seen.downs.push_back({e.position.x, e.position.y});
                break;
            case engine::InputEvent::Type::PointerMove:
                ++seen.move;
                break;
            case engine::InputEvent::Type::PointerUp:
                ++seen.up;
                seen.held.erase(e.pointer);
                break;
            default:
                break;
        }
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* nightshift_probe() {
    // Static because the caller gets a bare pointer into it; the next call overwrites the text, so
    // it must be copied before then.
    static std::string text;
    const PointersSeen& seen = Seen();
    const engine::Vec2 screen = engine::Input::screenSize();
    nlohmann::json probe = {{"screen", {static_cast<int>(screen.x), static_cast<int>(screen.y)}},
                            {"hero", nullptr},
                            {"pointers",
                             {{"down", seen.down},
                              {"move", seen.move},
                              {"up", seen.up},
                              {"most_held", seen.mostHeld},
                              {"downs", seen.downs}}}};
    const GamePlayManager* level = GamePlayManager::Instance();
    if (level && level->mainHero) {
        const engine::Vec3 at = level->mainHero->transform().position();
        probe["hero"] = {at.x, at.y};
    }
    text = probe.dump();
    return text.c_str();
}

void InstallWebProbe() {
    engine::Engine::AddHook(engine::Phase::Pointer, Watch);
}

#else

void InstallWebProbe() {}

#endif
