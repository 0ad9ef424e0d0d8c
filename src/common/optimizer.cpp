/*
 * Builds short strings from text and integers, sizing or padding them by hand and sharing
 * AppendInt for the digits.
 */
#include "common/optimizer.hpp"

#include <charconv>

namespace {

void AppendInt(std::string& out, int64_t value) {
    // The longest int64_t takes 20 characters with its sign, so 24 are enough and the conversion
    // cannot run out of room.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out.append(buf, end);
}

}  // namespace

std::string Optimizer::JoinString(std::initializer_list<Part> pars) {
    size_t size = 0;
    for (const Part& p : pars) {
        // Counting 20 for a number makes the total an upper bound, so the appends below do not
        // reallocate.
        size +=
            std::holds_alternative<std::string_view>(p) ? std::get<std::string_view>(p).size() : 20;
    }
    std::string out;
    out.reserve(size);
    for (const Part& p : pars) {
        if (const auto* s = std::get_if<std::string_view>(&p)) {
            out.append(*s);
        } else {
            AppendInt(out, std::get<int64_t>(p));
        }
    }
    return out;
}

std::string Optimizer::SecondToTimeString(int timeInGame) {
    int minutes = timeInGame / 60;
    int seconds = timeInGame % 60;
    std::string out;
    // 600 seconds is ten minutes: 65 gives "01:05", 600 gives "10:00".
    if (timeInGame < 600) out.push_back('0');
    AppendInt(out, minutes);
    out.push_back(':');
    if (seconds < 10) out.push_back('0');
    AppendInt(out, seconds);
    return out;
}
