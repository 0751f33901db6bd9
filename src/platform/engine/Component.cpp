/*
 * Switches behaviours on and off, destroys components, and passes tasks and timed calls to Runtime
 * with the behaviour as owner. The enabledState_ flag pairs OnEnable with OnDisable, and awoken_
 * lets Awake run once and decides whether OnDestroy runs. Flags change before the hooks they
 * guard, so a hook that calls back in does not trigger itself again.
 */
#include "platform/engine/Component.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

// An attached component shares its object's name; its own is used only while detached.
std::string Component::name() const { return gameObject_ ? gameObject_->name() : Object::name(); }

void Component::SetName(const std::string& n) {
    if (gameObject_) gameObject_->SetName(n);
    else Object::SetName(n);
}

void Component::DestroyNow() {
    // dying_ stops a second pass when OnDisable or OnDestroy destroys this component again.
    if (IsDestroyed() || dying_) return;
    if (!gameObject_) {
        MarkDestroyed();
        return;
    }
    if (gameObject_->transform() == this) {
        // The transform goes only with its object.
        Log::Error("Destroying the transform would leave '" + gameObject_->name() +
                   "' without placement; destroy the object instead");
        return;
    }
    // The erase at the end may drop the last other reference, so this one keeps the component
    // alive until return.
    auto keep = shared_from_this();
    dying_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(this)) {
        // A behaviour already disabled had its OnDisable, so it gets no second one.
        if (b->enabledState_) {
            b->enabledState_ = false;
            Runtime::Get().Unregister(b);
            b->OnDisable();
        }
        // Placed after OnDisable so that timed calls made in that hook are cancelled too.
        b->StopAllTasks();
        Runtime::Get().CancelTimedCalls(b);
        if (b->awoken_) b->OnDestroy();
    }
    dying_ = false;
    MarkDestroyed();
    auto& list = gameObject_->components_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; }),
               list.end());
}

Behaviour::~Behaviour() {
    if (updateSlot_ >= 0) Runtime::Get().Unregister(this);
    // Task states are shared and can outlive the behaviour, so their owner is cleared rather than
    // left dangling.
    for (auto& t : tasks_) t->owner = nullptr;
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // On an inactive object only the flag changes; no hook runs here.
    if (IsDestroyed() || !gameObject() || !gameObject()->activeInHierarchy()) return;
    if (value && !enabledState_) {
        // A behaviour that was disabled when its object became active may not have awoken yet, so
        // Awake comes first.
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        enabledState_ = true;
        Runtime::Get().Register(this);
        OnEnable();
    } else if (!value && enabledState_) {
        enabledState_ = false;
        Runtime::Get().Unregister(this);
        OnDisable();
    }
}

bool Behaviour::isActiveAndEnabled() const {
    // Computed from the current flags, so it can already be true inside Awake, before OnEnable.
    return enabled_ && !IsDestroyed() && gameObject() && gameObject()->activeInHierarchy();
}

TaskHandle Behaviour::StartTask(Task task) { return Runtime::Get().StartTask(this, std::move(task)); }

void Behaviour::StopTask(const TaskHandle& handle) {
    // Empty handles and tasks of another behaviour are ignored.
    if (handle.state() && handle.state()->owner == this) Runtime::Get().StopTask(handle.state());
}

void Behaviour::StopAllTasks() { Runtime::Get().StopTasksOf(this); }

int Behaviour::Invoke(std::function<void()> fn, float delay) {
    // A rate of 0 marks a single call, which is why InvokeRepeating refuses it.
    return Runtime::Get().AddTimedCall(this, std::move(fn), delay, 0);
}

int Behaviour::InvokeRepeating(std::function<void()> fn, float delay, float rate) {
    if (rate <= 0) {
        Log::Error("InvokeRepeating needs a rate above zero");
        return 0;
    }
    return Runtime::Get().AddTimedCall(this, std::move(fn), delay, rate);
}

void Behaviour::CancelInvoke(int id) { Runtime::Get().CancelTimedCall(this, id); }

void Behaviour::CancelInvoke() { Runtime::Get().CancelTimedCalls(this); }

bool Behaviour::IsInvoking() const { return Runtime::Get().HasTimedCalls(this); }

}  // namespace Engine
