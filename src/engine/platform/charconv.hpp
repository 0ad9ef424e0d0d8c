#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

// Floating-point text conversion: std::to_chars and std::from_chars where the standard library
// has them, and the same behaviour built from fmt and strtof where it does not (emscripten's
// libc++). Integers always go through std directly.
namespace engine {

namespace charconv_fallback {

// Shortest text that reads back as `value`, as to_chars writes it: the fewest digits that
// round-trip (fmt's "{}" finds them), then fixed or scientific notation, whichever is shorter,
// fixed on a tie.
inline std::to_chars_result ToChars(char* first, char* last, float value) {
    std::string text = fmt::format("{}", value);
    if (std::isfinite(value)) {
        const bool negative = text[0] == '-';
        std::string digits;
        int point = 0;  // digits before the decimal point, of the value 0.DIGITS x 10^point
        bool seenPoint = false;
        int exponent = 0;
        for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '.') {
                seenPoint = true;
            } else if (c == 'e') {
                exponent = std::atoi(text.c_str() + i + 1);
                break;
            } else if (digits.empty() && c == '0') {
                if (seenPoint) --point;
            } else {
                digits.push_back(c);
                if (!seenPoint) ++point;
            }
        }
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        point += exponent;
        std::string out = negative ? "-" : "";
        if (digits.empty()) {
            out += '0';
        } else {
            const int n = static_cast<int>(digits.size());
            std::string fixed;
            if (point <= 0) {
                fixed = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
            } else if (point >= n) {
                // A whole number is written exactly, not as its shortest digits padded with
                // zeros (33904568, not 33904570): the same length, as to_chars does.
                fixed = fmt::format("{:.0f}", std::fabs(value));
            } else {
                fixed = digits.substr(0, static_cast<size_t>(point)) + '.' +
                        digits.substr(static_cast<size_t>(point));
            }
            const int e = point - 1;
            std::string scientific = digits.substr(0, 1);
            if (n > 1) scientific += '.' + digits.substr(1);
            scientific += fmt::format("e{}{:02}", e < 0 ? '-' : '+', e < 0 ? -e : e);
            out += scientific.size() < fixed.size() ? scientific : fixed;
        }
        text = std::move(out);
    }
    if (text.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    return {std::copy(text.begin(), text.end(), first), std::errc{}};
}

// Reads a float as from_chars's general format does: an optional '-', digits with an optional
// point and exponent, or inf / nan; no blanks, no '+', no hex. Out of range is reported and
// `value` left alone.
inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n') {
        return {first, std::errc::invalid_argument};
    }
    std::string text(first, last);  // strtof wants a terminated string
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        text.resize(static_cast<size_t>(p - first) + 1);  // from_chars reads the "0" only
    }
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0f)) {
        return {stop, std::errc::result_out_of_range};
    }
    value = parsed;
    return {stop, std::errc{}};
}

}  // namespace charconv_fallback

inline std::to_chars_result FloatToChars(char* first, char* last, float value) {
#ifdef __EMSCRIPTEN__
    return charconv_fallback::ToChars(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
#ifdef __EMSCRIPTEN__
    return charconv_fallback::FromChars(first, last, value);
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace engine
