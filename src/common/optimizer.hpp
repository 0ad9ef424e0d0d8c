#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Text operations of the HUD and of resource names.
class Optimizer {
public:
    using Part = std::variant<std::string_view, int64_t>;

    // The text forms of all parts, in order, with no separator ("" for none).
    static std::string JoinString(std::initializer_list<Part> pars);
    // Minutes and seconds, "04:00"; minutes keep a leading 0 below ten minutes.
    static std::string SecondToTimeString(int timeInGame);
};
