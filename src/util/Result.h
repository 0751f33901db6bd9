// The outcome of a fallible helper: a value, or the text of what went wrong.
//
// Helpers that the scripts reach through the binding layer report failures this way instead of
// throwing, and the binding layer turns a failed result into a Lua error carrying `error()`.
// Results are [[nodiscard]]: ignoring one hides exactly the failure it was made to report.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace Tovela {

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result Fail(std::string error) {
        Result r;
        r.error_ = std::move(error);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& {
        assert(ok() && "reading the value of a failed result");
        return *value_;
    }
    T&& value() && {
        assert(ok() && "reading the value of a failed result");
        return std::move(*value_);
    }
    T value_or(T fallback) const { return ok() ? *value_ : std::move(fallback); }
    const std::string& error() const { return error_; }

private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

// A result without a value.
class [[nodiscard]] Status {
public:
    Status() = default;
    static Status Fail(std::string error) {
        Status s;
        s.failed_ = true;
        s.error_ = std::move(error);
        return s;
    }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace Tovela
