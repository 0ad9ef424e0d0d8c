#pragma once

#include <fmt/format.h>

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

// Shortest text that reads back as `value`: fmt's "{}" is the same form as to_chars's.
inline std::to_chars_result ToChars(char* first, char* last, float value) {
    const auto room = static_cast<size_t>(last - first);
    const auto out = fmt::format_to_n(first, room, "{}", value);
    if (out.size > room) return {last, std::errc::value_too_large};
    return {out.out, std::errc{}};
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
