// Where the game's own files are: beside an installed executable (<prefix>/bin/nightshift finds
// <prefix>/share/nightshift/), else in the source and build trees it was built from, for
// development.
#pragma once

#include <filesystem>

namespace engine {

// The folder holding the running executable; empty when the platform cannot say.
std::filesystem::path ExecutableFolder();

// <prefix>/share/nightshift for an executable in <prefix>/bin, when that folder holds the
// game's assets; empty when the game runs from its build tree.
std::filesystem::path InstalledDataFolder();

}  // namespace engine
