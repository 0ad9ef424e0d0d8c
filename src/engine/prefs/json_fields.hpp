#pragma once

// Field-name JSON for plain records.
//
// A record lists its stored fields once:
//
//     struct BoosterSave {
//         int _freeTime = 3;
//         int countDown = 0;
//     };
//     ENGINE_JSON_FIELDS(BoosterSave, _freeTime, countDown)
//
// Writing puts the fields in the order listed (list them in declaration order), so the stored
// text is stable byte for byte: ToJson(BoosterSave{}) == R"({"_freeTime":3,"countDown":0})".
// Reading matches members by name: unknown members are ignored, absent ones keep the value the
// field already had, a member of the wrong type (null included) is an error naming the field.
//
// Fields may be int, float, double, bool, std::string, enums (stored as their integer), other
// records with ENGINE_JSON_FIELDS, and std::vector of any of these. A float that is not finite
// is written as null (JSON has no NaN) and so does not read back: keep stored floats finite.
//
// Put ENGINE_JSON_FIELDS at namespace scope, in the record's own namespace (the functions are
// found by argument-dependent lookup). For a record with private fields, put
// ENGINE_JSON_FIELDS_FRIEND(Type, ...) inside the class body instead.

#include <charconv>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/charconv.hpp"

namespace engine {

using Json = nlohmann::json;
// Keeps members in insertion order; every record is written through it.
using OrderedJson = nlohmann::ordered_json;

// Thrown while reading a record; the message names the path of the field that failed, e.g.
// "hammerBooster._freeTime: type must be number, but is string". It is a nlohmann exception so
// code that catches those sees it too.
class JsonFieldError : public nlohmann::json::exception {
public:
    explicit JsonFieldError(const std::string& message)
        : nlohmann::json::exception(302, message.c_str()) {}
};

namespace json_fields_detail {

template <class J>
inline constexpr bool kIsJson = nlohmann::detail::is_basic_json<J>::value;

// A float goes through its shortest decimal form so 0.1f is written as 0.1, not as the
// 0.10000000149011612 its double widening would print.
inline double FloatForText(float value) {
    char buffer[32] = {};
    const auto [end, ec] = engine::FloatToChars(buffer, buffer + sizeof(buffer) - 1, value);
    if (ec != std::errc{}) return static_cast<double>(value);
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

// "[json.exception.type_error.302] type must be..." -> "type must be..."
inline std::string StripPrefix(std::string_view what) {
    if (!what.empty() && what.front() == '[') {
        const auto close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    return std::string(what);
}

template <class J, class T>
void WriteField(J& j, const char* name, const T& field) {
    if constexpr (std::is_same_v<T, float>) {
        j[name] = FloatForText(field);
    } else if constexpr (std::is_same_v<T, std::vector<float>>) {
        J list = J::array();
        for (const float value : field) list.push_back(FloatForText(value));
        j[name] = std::move(list);
    } else {
        j[name] = field;
    }
}

template <class J, class T>
void ReadField(const J& j, const char* name, T& field) {
    const auto it = j.find(name);
    if (it == j.end()) return;
    // nlohmann would read true as 1 and 1 as true; a stored flag and a stored count never mix.
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) {
            throw JsonFieldError(std::string(name) + ": type must be boolean, but is " +
                                 it->type_name());
        }
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        if (!it->is_number()) {
            throw JsonFieldError(std::string(name) + ": type must be number, but is " +
                                 it->type_name());
        }
    }
    try {
        it->get_to(field);
    } catch (const JsonFieldError& e) {
        // A nested record failed: prefix our member name to the path it reported.
        throw JsonFieldError(std::string(name) + "." + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw JsonFieldError(std::string(name) + ": " + StripPrefix(e.what()));
    }
}

template <class J>
void RequireObject(const J& j) {
    if (!j.is_object()) {
        throw JsonFieldError(std::string("type must be object, but is ") + j.type_name());
    }
}

}  // namespace json_fields_detail

// Compact JSON text of a record (or of any value nlohmann can write), members in field order.
// Never throws on text: bytes that are not UTF-8 are written as U+FFFD.
template <class T>
std::string ToJson(const T& value) {
    const OrderedJson j = value;
    return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Parses `text` into `out`. Never throws. On success returns true and `out` holds the parsed
// record: fields absent from the text keep the value they had in `out` before the call. On
// failure (not JSON, not an object, a member of the wrong type) returns false, leaves `out`
// untouched and, when `error` is given, stores a one-line reason there.
template <class T>
bool FromJson(std::string_view text, T& out, std::string* error = nullptr) {
    try {
        const Json j = Json::parse(text);
        T parsed = out;
        j.get_to(parsed);
        out = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        if (error != nullptr) *error = json_fields_detail::StripPrefix(e.what());
        return false;
    }
}

}  // namespace engine

#define ENGINE_JSON_FIELDS_WRITE_ONE(field) \
    ::engine::json_fields_detail::WriteField(j, #field, v.field);
#define ENGINE_JSON_FIELDS_READ_ONE(field) \
    ::engine::json_fields_detail::ReadField(j, #field, v.field);

// Calls macro(x) for each further argument; __VA_OPT__ recursion, good for up to 256 fields.
#define ENGINE_JSON_PARENS ()
#define ENGINE_JSON_EXPAND(...) \
    ENGINE_JSON_EXPAND3(ENGINE_JSON_EXPAND3(ENGINE_JSON_EXPAND3(ENGINE_JSON_EXPAND3(__VA_ARGS__))))
#define ENGINE_JSON_EXPAND3(...) \
    ENGINE_JSON_EXPAND2(ENGINE_JSON_EXPAND2(ENGINE_JSON_EXPAND2(ENGINE_JSON_EXPAND2(__VA_ARGS__))))
#define ENGINE_JSON_EXPAND2(...) \
    ENGINE_JSON_EXPAND1(ENGINE_JSON_EXPAND1(ENGINE_JSON_EXPAND1(ENGINE_JSON_EXPAND1(__VA_ARGS__))))
#define ENGINE_JSON_EXPAND1(...) __VA_ARGS__
#define ENGINE_JSON_FOR_EACH(macro, ...) \
    __VA_OPT__(ENGINE_JSON_EXPAND(ENGINE_JSON_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ENGINE_JSON_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(ENGINE_JSON_FOR_EACH_AGAIN ENGINE_JSON_PARENS(macro, __VA_ARGS__))
#define ENGINE_JSON_FOR_EACH_AGAIN() ENGINE_JSON_FOR_EACH_STEP

#define ENGINE_JSON_FIELDS_BODY(prefix, Type, ...)                                          \
    template <class J, std::enable_if_t<::engine::json_fields_detail::kIsJson<J>, int> = 0> \
    prefix void to_json(J& j, const Type& v) {                                              \
        j = J::object();                                                                    \
        ENGINE_JSON_FOR_EACH(ENGINE_JSON_FIELDS_WRITE_ONE, __VA_ARGS__)                     \
    }                                                                                       \
    template <class J, std::enable_if_t<::engine::json_fields_detail::kIsJson<J>, int> = 0> \
    prefix void from_json(const J& j, Type& v) {                                            \
        ::engine::json_fields_detail::RequireObject(j);                                     \
        ENGINE_JSON_FOR_EACH(ENGINE_JSON_FIELDS_READ_ONE, __VA_ARGS__)                      \
    }

// At namespace scope, in the record's namespace: stored fields in declaration order.
#define ENGINE_JSON_FIELDS(Type, ...) ENGINE_JSON_FIELDS_BODY(inline, Type, __VA_ARGS__)

// Inside the class body, for records whose stored fields are private.
#define ENGINE_JSON_FIELDS_FRIEND(Type, ...) ENGINE_JSON_FIELDS_BODY(friend, Type, __VA_ARGS__)
