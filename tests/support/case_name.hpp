#pragma once

#include <cctype>
#include <string>
#include <string_view>

// A readable test-case name from a case's description: "left released, right still held" ->
// "LeftReleasedRightStillHeld". GoogleTest takes only letters, digits and underscores.
inline std::string CaseName(std::string_view description) {
    std::string name;
    bool upper = true;
    for (const char c : description) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name.empty() ? "Unnamed" : name;
}
