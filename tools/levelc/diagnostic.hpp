#pragma once

#include <string>
#include <vector>

namespace levelc {

// One fault of a level, shown as "file:line: message" so editors can jump to it.
struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;

    std::string Format() const { return file + ":" + std::to_string(line) + ": " + message; }
};

using Diagnostics = std::vector<Diagnostic>;

}  // namespace levelc
