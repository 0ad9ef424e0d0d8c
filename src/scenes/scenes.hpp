#pragma once

#include <optional>
#include <string>

// How this run of the game starts: set by the command line or a replay before the first
// scene loads.
struct GameLaunch {
    // Play this level (zero-based) instead of the first one not yet won.
    static inline std::optional<int> startLevel;
};

// Registers every scene of the game and every object template with the engine.
void RegisterScenes();

// The scene the game opens with: the tutorial until it has been completed, then home.
std::string FirstScene();

// Builds the level scene: map, controller, controls, HUD (the set-up behind "GamePlay").
void BuildLevelScene();

// Sorting layers of the level scene, back to front.
namespace SortingLayer {
inline constexpr int Map = 0;
inline constexpr int Coating = 1;
inline constexpr int Coins = 2;
inline constexpr int Key = 3;
inline constexpr int Guards = 4;
inline constexpr int Hero = 5;
inline constexpr int Effects = 6;
inline constexpr int Markers = 7;
// Above the warehouse: the tutorial's hand, the still view of a capture.
inline constexpr int UI = 8;
}  // namespace SortingLayer
