#include "platform/tween/TweenManager.h"

#include <algorithm>

#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"

namespace Engine {

TweenManager& TweenManager::Get() {
    static TweenManager manager;
    return manager;
}

TweenManager::Busy::~Busy() {
    TweenManager& m = Get();
    if (--m.busy_ == 0 && m.dirty_) m.Compact();
}

void TweenManager::InstallHooks() {
    if (hooked_) return;
    hooked_ = true;
    auto& rt = Runtime::Get();
    rt.AddFrameHook(FramePhase::Tweens, [this] {
        Update(UpdateType::Normal, Time::deltaTime(), Time::unscaledDeltaTime());
        Update(UpdateType::Late, Time::deltaTime(), Time::unscaledDeltaTime());
    });
    rt.AddFrameHook(FramePhase::FixedStep,
                    [this] { Update(UpdateType::Fixed, Time::fixedDeltaTime(), Time::fixedDeltaTime()); });
    rt.AddFrameHook(FramePhase::Reset, [] { Tweens::Clear(); });
}

void TweenManager::Add(std::shared_ptr<Tween> tween) {
    InstallHooks();
    tweens_.push_back(std::move(tween));
}

void TweenManager::Update(UpdateType type, double scaledSeconds, double unscaledSeconds) {
    if (tweens_.empty()) return;
    Busy busy;
    const double global = Tweens::timeScale >= 0 ? Tweens::timeScale : 0;
    // Tweens created by callbacks during the pass land after `count` and wait for the next one.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // Tweens live apart on the heap: fetching a few ahead hides most of the wait for them.
        if (i + 4 < count) {
            // The state read on every step spans the first lines of the object, and a
            // tweener's own values follow them.
            const char* ahead = reinterpret_cast<const char*>(tweens_[i + 4].get());
            for (int line = 0; line < 5; ++line) __builtin_prefetch(ahead + 64 * line);
        }
        Tween* t = tweens_[i].get();
        if (!t->active_ || !t->playing_ || t->parent_ || t->updateType_ != type) continue;
        t->Advance((t->independent_ ? unscaledSeconds : scaledSeconds) * global);
    }
}

void TweenManager::ForEach(const std::function<void(Tween&)>& fn) {
    Busy busy;
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = tweens_[i].get();
        if (t->active_ && !t->parent_) fn(*t);
    }
}

void TweenManager::Clear() {
    Busy busy;
    for (auto& t : tweens_) t->Die(false);
    dirty_ = true;
}

size_t TweenManager::ActiveCount() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->active_ && !t->parent_; }));
}

size_t TweenManager::PlayingCount() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) {
        return t->active_ && t->playing_ && !t->parent_;
    }));
}

void TweenManager::Compact() {
    // Held busy while the list is rebuilt and the dead are let go: their callbacks' destructors
    // may run tween calls, which must not compact again underneath.
    ++busy_;
    dirty_ = false;
    size_t kept = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        auto& t = tweens_[i];
        if (t->active_ && !t->parent_) {
            if (kept != i) tweens_[kept] = std::move(t);
            ++kept;
        } else if (!t->active_) {
            gone_.push_back(std::move(t));
        }
        // A live tween taken into a sequence leaves the list; its sequence holds it.
    }
    tweens_.resize(kept);
    for (auto& t : gone_) t->ReleaseCallbacks();
    gone_.clear();
    --busy_;
    if (dirty_ && busy_ == 0) Compact();
}

}  // namespace Engine
