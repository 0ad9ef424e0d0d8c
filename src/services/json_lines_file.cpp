#include "services/json_lines_file.hpp"

#include <chrono>
#include <fstream>
#include <system_error>

#include <spdlog/spdlog.h>

bool JsonLinesFile::Append(const nlohmann::ordered_json& line) {
    std::error_code ec;
    if (_path.has_parent_path()) std::filesystem::create_directories(_path.parent_path(), ec);
    std::ofstream out(_path, std::ios::binary | std::ios::app);
    if (out) {
        out << line.dump() << '\n';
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
