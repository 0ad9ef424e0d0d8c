#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The player's own data folder for the game: $XDG_DATA_HOME/nightshift when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/nightshift. Only finds the path; creates nothing.
// Returns an empty path when neither variable gives an absolute folder.
std::filesystem::path DefaultDataFolder();

// Creates `folder` (and its parents) when missing. Returns false, with a reason in `error` when
// given, if it cannot be created, exists but is not a folder, or cannot be written in. Never
// throws, also when a folder on the way may not be entered.
bool EnsureDataFolder(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace engine
