// The list of live tweens and the frame hooks that advance them. Internal to the library:
// programs use `Tweens` and the tweens' own calls.
//
// Tweens are advanced in creation order. The list is only compacted when no tween operation is
// running (`Busy`), so a callback may create, kill or complete any tween, and every tween whose
// operation is on the stack is still held by the list.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/TweenTypes.h"

namespace Engine {

class Tween;

class TweenManager {
public:
    static TweenManager& Get();

    // Takes a new top-level tween; it is first advanced by the next update pass of its kind.
    void Add(std::shared_ptr<Tween> tween);
    // Advances every playing tween of `type` by the frame's time (scaled or unscaled, as each
    // tween asks), times the global time scale.
    void Update(UpdateType type, double scaledSeconds, double unscaledSeconds);
    // Calls `fn` on every live top-level tween, in creation order, tweens created meanwhile
    // excluded.
    void ForEach(const std::function<void(Tween&)>& fn);
    // Kills every tween without callbacks and drops them all.
    void Clear();
    size_t ActiveCount() const;
    size_t PlayingCount() const;
    // Capacity of the list, so a benchmark can see that it stopped growing.
    size_t capacity() const { return tweens_.capacity(); }

    void MarkDirty() { dirty_ = true; }

    // Held by every operation that may run callbacks; the list is compacted when the last one ends.
    class Busy {
    public:
        Busy() { ++Get().busy_; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    };

private:
    TweenManager() = default;
    void InstallHooks();
    void Compact();

    std::vector<std::shared_ptr<Tween>> tweens_;
    std::vector<std::shared_ptr<Tween>> gone_;  // kept for its capacity
    int busy_ = 0;
    bool dirty_ = false;
    bool hooked_ = false;
};

}  // namespace Engine
