// Appends one JSON object a line to a file; what the desktop stand-ins of the outside services
// write instead of sending. Main thread use.
#pragma once

#include <cstdint>
#include <filesystem>

#include <nlohmann/json.hpp>

// The file is rotated as the log is: once a line would take it past `maxBytes`, it becomes
// name.1.ext (name.1.ext becoming name.2.ext, and so on up to `oldFiles`, the oldest dropped)
// and a new file is begun, so the events of a long-played game never fill the disk.
class JsonLinesFile {
public:
    static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;
    static constexpr int kOldFiles = 2;

    explicit JsonLinesFile(std::filesystem::path path, std::uintmax_t maxBytes = kMaxBytes,
                           int oldFiles = kOldFiles)
        : _path(std::move(path)), _maxBytes(maxBytes), _oldFiles(oldFiles) {}

    const std::filesystem::path& path() const { return _path; }
    // The name of the `n`th older file (n from 1): analytics.jsonl -> analytics.1.jsonl.
    std::filesystem::path OlderFile(int n) const;

    // Appends `line` (compact, one line) and flushes, rotating first when the line would take
    // the file past its size. Creates the folder and the file when missing. False, with one
    // warning the first time, when the file cannot be written.
    bool Append(const nlohmann::ordered_json& line);

private:
    void Rotate();

    std::filesystem::path _path;
    std::uintmax_t _maxBytes;
    int _oldFiles;
    bool _warned = false;
};

// Wall-clock milliseconds since 1970, for the "at_ms" of each line.
long long WallClockMs();
