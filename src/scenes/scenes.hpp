#pragma once

#include <string>

// Registers every scene of the game and every object template with the engine.
void RegisterScenes();

// The scene the game opens with.
std::string FirstScene();
