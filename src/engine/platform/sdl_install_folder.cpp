/*
 * Finds the game's folders from the path SDL gives for the executable.
 */
#include <SDL.h>

#include <system_error>

#include "engine/platform/install_folder.hpp"

namespace engine {

std::filesystem::path ExecutableFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return {};
    std::filesystem::path folder(base);
    SDL_free(base);
    return folder;
}

std::filesystem::path InstalledDataFolder() {
    const std::filesystem::path executable = ExecutableFolder();
    if (executable.empty()) return {};
    // Worked out on the text alone: /opt/game/bin/ gives /opt/game/share/nightshift. Only a folder
    // there with assets inside counts as an installed game.
    const std::filesystem::path data =
        (executable / ".." / "share" / "nightshift").lexically_normal();
    std::error_code ec;
    if (!std::filesystem::is_directory(data / "assets", ec)) return {};
    return data;
}

}  // namespace engine
