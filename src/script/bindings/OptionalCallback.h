// Callbacks that scripts may leave out: a parameter of type OptionalCallback<A...> takes a Lua
// function, nil or nothing, and Given() turns it into what the widget expects, an empty
// std::function where none was given, so that nothing is called.
#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace Tovela::Bindings {

template <class... A>
using OptionalCallback = std::optional<std::function<void(A...)>>;

template <class... A>
std::function<void(A...)> Given(OptionalCallback<A...>& cb) {
    return cb ? std::move(*cb) : nullptr;
}

}  // namespace Tovela::Bindings
