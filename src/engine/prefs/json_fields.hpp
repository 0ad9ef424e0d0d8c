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
// field already had, a member of the wrong type (null included), or a number its field cannot
// hold exactly (1e20 or 2.5 for an int), is an error naming the field.
//
// Fields may be int, float, double, bool, std::string, enums (stored as their integer), other
// records with ENGINE_JSON_FIELDS, and std::vector of any of these. A float that is not finite
// is written as null (JSON has no NaN) and so does not read back: keep stored floats finite.
//
// Put ENGINE_JSON_FIELDS at namespace scope, in the record's own namespace (the functions are
// found by argument-dependent lookup). For a record with private fields, put
// ENGINE_JSON_FIELDS_FRIEND(Type, ...) inside the class body instead.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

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
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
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

// Where a reader stands while it works through a record: the member path for messages, and
// whether a member that cannot be read stops the reading or is passed over (see
// FromJsonKeeping). One reader at a time per thread.
struct ReadState {
    std::vector<std::string> path;
    std::vector<std::string>* skipped = nullptr;  // null: the first bad member fails the read
};

inline ReadState& State() {
    static thread_local ReadState state;
    return state;
}

inline std::string PathText(std::string_view last = {}) {
    std::string text;
    for (const std::string& part : State().path) {
        if (!text.empty() && part.front() != '[') text += '.';
        text += part;
    }
    if (!last.empty()) {
        if (!text.empty() && last.front() != '[') text += '.';
        text += last;
    }
    return text;
}

class PathStep {
public:
    explicit PathStep(std::string part) { State().path.push_back(std::move(part)); }
    ~PathStep() { State().path.pop_back(); }
    PathStep(const PathStep&) = delete;
    PathStep& operator=(const PathStep&) = delete;
};

[[noreturn]] inline void Fail(const std::string& reason) {
    const std::string path = PathText();
    throw JsonFieldError(path.empty() ? reason : path + ": " + reason);
}

template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};

// A whole number in the range of T, from any JSON number that holds one exactly (3, 3.0, 3e2).
// Anything else is refused: converting 1e20 or 3e9 to an int is undefined behaviour.
template <class T, class J>
T WholeNumber(const J& v) {
    using Limits = std::numeric_limits<T>;
    const auto refuse = [&v] {
        Fail(v.dump() + " is not a whole number from " + std::to_string(Limits::min()) + " to " +
             std::to_string(Limits::max()));
    };
    if (v.is_number_unsigned()) {
        const auto u = v.template get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(Limits::max())) refuse();
        return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.template get<std::int64_t>();
        if constexpr (Limits::is_signed) {
            if (i < static_cast<std::int64_t>(Limits::min()) ||
                i > static_cast<std::int64_t>(Limits::max())) {
                refuse();
            }
        } else {
            if (i < 0 || static_cast<std::uint64_t>(i) > Limits::max()) refuse();
        }
        return static_cast<T>(i);
    }
    const double d = v.template get<double>();
    // 2^digits is exact in a double, where max() itself may round up to it.
    const double above = std::ldexp(1.0, Limits::digits);
    const double lowest = Limits::is_signed ? -above : 0.0;
    if (!(std::isfinite(d) && std::trunc(d) == d && d >= lowest && d < above)) refuse();
    return static_cast<T>(d);
}

template <class J, class T>
void ReadValue(const J& v, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        // nlohmann would read true as 1 and 1 as true; a stored flag and a stored count never mix.
        if (!v.is_boolean()) Fail(std::string("type must be boolean, but is ") + v.type_name());
        out = v.template get<bool>();
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        if (!v.is_number()) Fail(std::string("type must be number, but is ") + v.type_name());
        if constexpr (std::is_enum_v<T>) {
            out = static_cast<T>(WholeNumber<std::underlying_type_t<T>>(v));
        } else {
            out = WholeNumber<T>(v);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) Fail(std::string("type must be number, but is ") + v.type_name());
        const double d = v.template get<double>();
        if (!std::isfinite(d) ||
            std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
            Fail(v.dump() + " is out of range");
        }
        out = static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) Fail(std::string("type must be string, but is ") + v.type_name());
        out = v.template get<std::string>();
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) Fail(std::string("type must be array, but is ") + v.type_name());
        T list;
        list.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            PathStep step("[" + std::to_string(i) + "]");
            typename T::value_type item{};
            if (State().skipped == nullptr) {
                ReadValue(v[i], item);
            } else {
                // Keeping what can be read: an entry that cannot be read is left out, the
                // others stay.
                try {
                    ReadValue(v[i], item);
                } catch (const nlohmann::json::exception& e) {
                    State().skipped->push_back(StripPrefix(e.what()));
                    continue;
                }
            }
            list.push_back(std::move(item));
        }
        out = std::move(list);
    } else {
        // A record: its from_json reads member by member.
        if (!v.is_object()) Fail(std::string("type must be object, but is ") + v.type_name());
        try {
            v.get_to(out);
        } catch (const JsonFieldError&) {
            throw;
        } catch (const nlohmann::json::exception& e) {
            Fail(StripPrefix(e.what()));
        }
    }
}

template <class J, class T>
void ReadField(const J& j, const char* name, T& field) {
    const auto it = j.find(name);
    if (it == j.end()) return;
    PathStep step(name);
    if (State().skipped == nullptr) {
        ReadValue(*it, field);
        return;
    }
    T value = field;
    try {
        ReadValue(*it, value);
    } catch (const nlohmann::json::exception& e) {
        // The field keeps the value it had; the reason names the member.
        State().skipped->push_back(StripPrefix(e.what()));
        return;
    }
    field = std::move(value);
}

template <class J>
void RequireObject(const J& j) {
    if (!j.is_object()) Fail(std::string("type must be object, but is ") + j.type_name());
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
// failure (not JSON, not an object, a member of the wrong type, a number that does not fit its
// field) returns false, leaves `out` untouched and, when `error` is given, stores a one-line
// reason there naming the member.
template <class T>
bool FromJson(std::string_view text, T& out, std::string* error = nullptr) {
    auto& state = json_fields_detail::State();
    state = {};
    try {
        const Json j = Json::parse(text);
        T parsed = out;
        j.get_to(parsed);
        out = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        state = {};
        if (error != nullptr) *error = json_fields_detail::StripPrefix(e.what());
        return false;
    }
}

// Like FromJson, for stored data nobody should lose for one bad part (the player's progress):
// a member that cannot be read keeps the value it had in `out`, an entry of a list that cannot
// be read is left out, and each of them adds a line naming it to `skipped`. Fails only for text
// that is not a JSON object at all.
template <class T>
bool FromJsonKeeping(std::string_view text, T& out, std::vector<std::string>& skipped,
                     std::string* error = nullptr) {
    auto& state = json_fields_detail::State();
    state = {};
    std::vector<std::string> found;
    state.skipped = &found;
    try {
        const Json j = Json::parse(text);
        T parsed = out;
        j.get_to(parsed);
        out = std::move(parsed);
        state = {};
        skipped.insert(skipped.end(), found.begin(), found.end());
        return true;
    } catch (const std::exception& e) {
        state = {};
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
