#pragma once

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

// A data folder of this benchmark process's own, named with the process id so that two runs at
// once never empty each other's folder; emptied when asked for and removed when the process
// ends.
inline std::filesystem::path BenchFolder(const std::string& name) {
    struct Folders {
        std::mutex lock;
        std::vector<std::filesystem::path> made;
        ~Folders() {
            std::error_code ignored;
            for (const auto& dir : made) std::filesystem::remove_all(dir, ignored);
        }
    };
    static Folders folders;
    const auto dir = std::filesystem::temp_directory_path() /
                     (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::lock_guard<std::mutex> hold(folders.lock);
    bool known = false;
    for (const auto& d : folders.made) known = known || d == dir;
    if (!known) folders.made.push_back(dir);
    return dir;
}
