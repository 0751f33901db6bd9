// The error a Lua call raised, carried into native code by the callers that want to see it
// (the timer wheels leave their tick on it). Callback wrappers built from Lua functions catch
// and log their own errors instead, so no other subsystem ever sees this type.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

class LuaException : public std::runtime_error {
public:
    LuaException(const std::string& message, std::string traceback)
        : std::runtime_error(message), traceback_(std::move(traceback)) {}
    const std::string& traceback() const { return traceback_; }

private:
    std::string traceback_;
};

}  // namespace Engine
