// A map's plan as the game reads it before painting the map picture. Only the reading is
// fuzzed (painting takes a tenth of a second); what is read must write and read back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/world/map_plan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto plan = ParseMapPlan(std::string_view(reinterpret_cast<const char*>(data), size));
    if (plan) {
        const auto again = ParseMapPlan(WriteMapPlan(*plan));
        if (!again || again->cells != plan->cells || again->seed != plan->seed) std::abort();
    }
    return 0;
}
