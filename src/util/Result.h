// The outcome of a fallible helper: a value, or the text of what went wrong.
//
// Helpers that the scripts reach through the binding layer report failures this way instead of
// throwing, and the binding layer turns a failed result into a Lua error carrying `error()`.
// Results are [[nodiscard]]: ignoring one hides exactly the failure it was made to report.
//
// A function that returns a `Result<T>` or a `Status` passes a failure of a helper on with one
// line, and reads on as if every step succeeded:
//
//   Result<AppConfig> Read(std::string_view text) {
//       TRY_ASSIGN(auto doc, JsonFields::Parse(text));     // a failure returns it, as it is
//       TRY(CheckSomething(doc));                          // a failed Status likewise
//       ...
//   }
//
// `Failure` is what both macros return: it converts to any `Result<T>` and to `Status`, so the
// failure keeps its text whatever the caller's value type. Not for coroutines (they co_return).
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace Tovela {

// A failed outcome of any value type; the one thing TRY returns.
struct Failure {
    std::string error;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.error)) {}
    static Result Fail(std::string error) { return Result(Failure{std::move(error)}); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& {
        assert(ok() && "reading the value of a failed result");
        return *value_;
    }
    T& value() & {
        assert(ok() && "reading the value of a failed result");
        return *value_;
    }
    T&& value() && {
        assert(ok() && "reading the value of a failed result");
        return std::move(*value_);
    }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    T value_or(T fallback) const { return ok() ? *value_ : std::move(fallback); }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

// A result without a value.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) : failed_(true), error_(std::move(failure.error)) {}
    static Status Fail(std::string error) { return Status(Failure{std::move(error)}); }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace Tovela

#define TOVELA_RESULT_CAT_(a, b) a##b
#define TOVELA_RESULT_CAT(a, b) TOVELA_RESULT_CAT_(a, b)

// Evaluates a Status or Result; on a failure returns it from the enclosing function.
#define TRY(expr)                                                                 \
    do {                                                                          \
        auto&& tovela_try_outcome_ = (expr);                                      \
        if (!tovela_try_outcome_.ok()) return ::Tovela::Failure{tovela_try_outcome_.error()}; \
    } while (0)

// `TRY_ASSIGN(auto x, F())` declares x from the value of a Result, or returns its failure.
#define TRY_ASSIGN(lhs, expr) TOVELA_TRY_ASSIGN_(TOVELA_RESULT_CAT(tovela_try_result_, __LINE__), lhs, expr)
#define TOVELA_TRY_ASSIGN_(tmp, lhs, expr)                           \
    auto tmp = (expr);                                               \
    if (!tmp.ok()) return ::Tovela::Failure{tmp.error()};            \
    lhs = std::move(tmp).value()
