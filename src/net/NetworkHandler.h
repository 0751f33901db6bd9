// A callback field that a worker thread may read while the main thread assigns it. The TCP
// client's connect and closed callbacks are set by scripts at any time and read by the connect
// and socket threads when they queue an event, so the plain std::function would be a data race.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace Tovela {

template <class Sig>
class NetworkHandler {
public:
    using Function = std::function<Sig>;

    NetworkHandler() = default;
    NetworkHandler(const NetworkHandler&) = delete;
    NetworkHandler& operator=(const NetworkHandler&) = delete;

    NetworkHandler& operator=(Function f) {
        std::lock_guard lock(mutex_);
        fn_ = std::move(f);
        return *this;
    }
    NetworkHandler& operator=(std::nullptr_t) {
        std::lock_guard lock(mutex_);
        fn_ = nullptr;
        return *this;
    }
    Function Get() const {
        std::lock_guard lock(mutex_);
        return fn_;
    }
    explicit operator bool() const {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(fn_);
    }

private:
    mutable std::mutex mutex_;
    Function fn_;
};

}  // namespace Tovela
