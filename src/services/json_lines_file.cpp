/*
 * Opens the file anew for each line and appends to it, moving a full file aside first. File system
 * steps report into error codes that are mostly passed over; the state of the stream after the
 * write decides what Append returns.
 */
#include "services/json_lines_file.hpp"

#include <chrono>
#include <fstream>
#include <string>
#include <system_error>

#include <spdlog/spdlog.h>

std::filesystem::path JsonLinesFile::OlderFile(int n) const {
    std::filesystem::path name = _path.stem();
    name += "." + std::to_string(n);
    name += _path.extension();
    return _path.parent_path() / name;
}

void JsonLinesFile::Rotate() {
    std::error_code ec;
    if (_oldFiles <= 0) {
        std::filesystem::remove(_path, ec);
        return;
    }
    std::filesystem::remove(OlderFile(_oldFiles), ec);
    // Goes from the oldest down so each name is free before it is taken: with 2 old files, .2 is
    // removed, .1 becomes .2, and the current file becomes .1.
    for (int n = _oldFiles - 1; n >= 1; --n) {
        if (std::filesystem::exists(OlderFile(n), ec)) {
            std::filesystem::rename(OlderFile(n), OlderFile(n + 1), ec);
        }
    }
    std::filesystem::rename(_path, OlderFile(1), ec);
}

bool JsonLinesFile::Append(const nlohmann::ordered_json& line) {
    std::error_code ec;
    if (_path.has_parent_path()) std::filesystem::create_directories(_path.parent_path(), ec);
    const std::string text = line.dump() + '\n';
    const std::uintmax_t size = std::filesystem::file_size(_path, ec);
    // With a limit of 100 bytes and 90 in the file, a line of 10 still fits and one of 11 rotates.
    // An empty file is not rotated, so a line above the limit is still written whole.
    if (!ec && size > 0 && size + text.size() > _maxBytes) Rotate();
    std::ofstream out(_path, std::ios::binary | std::ios::app);
    if (out) {
        out << text;
        out.flush();
    }
    if (!out) {
        if (!_warned) spdlog::warn("Cannot write {}; its events are dropped", _path.string());
        _warned = true;
        return false;
    }
    return true;
}

long long WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
