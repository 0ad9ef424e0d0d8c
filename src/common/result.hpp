// A value, or the reason there is none. Loading content (level files, the rank table) can fail on
// bad input; the caller gets a message to log instead of an exception or a crash.
#pragma once

#include <optional>
#include <string>
#include <utility>

template <typename T>
class Result {
public:
    static Result Ok(T value) { return Result(std::move(value), {}); }
    static Result Fail(std::string message) { return Result(std::nullopt, std::move(message)); }

    bool IsOk() const { return _value.has_value(); }
    explicit operator bool() const { return IsOk(); }

    // Only valid when IsOk().
    const T& Value() const& { return *_value; }
    T& Value() & { return *_value; }
    T&& Value() && { return std::move(*_value); }
    const T& operator*() const& { return *_value; }
    T& operator*() & { return *_value; }
    const T* operator->() const { return &*_value; }
    T* operator->() { return &*_value; }

    // Empty when IsOk().
    const std::string& Error() const { return _error; }

private:
    Result(std::optional<T> value, std::string error)
        : _value(std::move(value)), _error(std::move(error)) {}

    std::optional<T> _value;
    std::string _error;
};
