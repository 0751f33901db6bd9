// A multicast callback list with removable subscriptions, for engine events (scene loaded,
// button clicks). Handlers added or removed while the event is being raised take effect on the
// next raise, so a handler may unsubscribe itself.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler h) {
        int id = ++nextId_;
        handlers_.push_back({id, std::move(h)});
        return id;
    }
    void Remove(int id) {
        for (auto& e : handlers_)
            if (e.id == id) e.handler = nullptr;
    }
    void RemoveAll() {
        for (auto& e : handlers_) e.handler = nullptr;
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& e : handlers_) n += e.handler ? 1 : 0;
        return n;
    }
    void Invoke(Args... args) {
        auto snapshot = handlers_;
        for (auto& e : snapshot) {
            if (!e.handler) continue;
            if (!StillSubscribed(e.id)) continue;
            e.handler(args...);
        }
        Compact();
    }

private:
    struct Entry {
        int id;
        Handler handler;
    };
    bool StillSubscribed(int id) const {
        for (auto& e : handlers_)
            if (e.id == id) return static_cast<bool>(e.handler);
        return false;
    }
    void Compact() {
        std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
    }
    std::vector<Entry> handlers_;
    int nextId_ = 0;
};

}  // namespace Engine
