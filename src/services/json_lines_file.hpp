// Appends one JSON object a line to a file; what the desktop stand-ins of the outside services
// write instead of sending. Main thread use.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path path) : _path(std::move(path)) {}

    const std::filesystem::path& path() const { return _path; }

    // Appends `line` (compact, one line) and flushes. Creates the folder and the file when
    // missing. False, with one warning the first time, when the file cannot be written.
    bool Append(const nlohmann::ordered_json& line);

private:
    std::filesystem::path _path;
    bool _warned = false;
};

// Wall-clock milliseconds since 1970, for the "at_ms" of each line.
long long WallClockMs();
