#include "engine/platform/data_folder.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

// The base directory rules ask for absolute paths only; a relative value is to be ignored.
std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') return {};
    std::filesystem::path path(value);
    if (!path.is_absolute()) return {};
    return path;
}

}  // namespace

std::filesystem::path DefaultDataFolder() {
    if (auto base = AbsoluteFromEnv("XDG_DATA_HOME"); !base.empty()) return base / "nightshift";
    if (auto home = AbsoluteFromEnv("HOME"); !home.empty()) {
        return home / ".local" / "share" / "nightshift";
    }
    return {};
}

bool EnsureDataFolder(const std::filesystem::path& folder, std::string* error) {
    if (folder.empty()) {
        if (error != nullptr) *error = "no data folder (neither XDG_DATA_HOME nor HOME is set)";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // With error codes throughout: a folder on the way that we may not enter must give a
    // message, not an exception.
    std::error_code statusError;
    if (std::filesystem::is_directory(folder, statusError)) {
        if (access(folder.c_str(), W_OK | X_OK) == 0) return true;
        if (error != nullptr) {
            *error = "cannot write in data folder " + folder.string() + ": " +
                     std::error_code(errno, std::generic_category()).message();
        }
        return false;
    }
    if (!ec) ec = statusError;
    if (error != nullptr) {
        *error = "cannot create data folder " + folder.string() +
                 (ec ? ": " + ec.message() : std::string(": a file of that name is in the way"));
    }
    return false;
}

}  // namespace engine
