// Components attach behaviour and data to a scene object.
//
// `Component` is the base of everything attached (the transform included). `Behaviour` adds the
// enabled flag, the lifecycle hooks, frame tasks and timed calls. The hooks run in this order,
// and only on objects that are active in the hierarchy:
//
//   Awake        when the component is added to (or instantiated on) an active object, or when
//                its object first becomes active
//   OnEnable     after Awake, and whenever it becomes enabled and active again
//   Start        once, before its first Update (at the start of the next per-frame phase)
//   FixedUpdate  per fixed step (Time::fixedDeltaTime, 0.02 s by default)
//   Update       per frame
//   LateUpdate   per frame, after frame tasks and timed calls
//   OnDisable    when disabled, deactivated, or before destruction
//   OnDestroy    on destruction, if Awake ran
//
// Frame tasks run on a behaviour and stop with it: when it is destroyed or its object is
// deactivated. Disabling the component alone does not stop them (the engines' rule).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace Engine {

class Task;
class TaskHandle;
struct TaskState;

class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    std::string name() const override;
    void SetName(const std::string& n) override;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Components without an enabled flag (the transform) are always enabled.
    virtual bool enabled() const { return true; }

protected:
    Component() = default;
    void DestroyNow() override;

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* gameObject_ = nullptr;
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const override { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Runs the task at once until its first suspension, then once per frame as its waits allow.
    // Starting a task on a destroyed or inactive behaviour logs an error and gives an empty handle.
    TaskHandle StartTask(Task task);
    void StopTask(const TaskHandle& handle);
    void StopAllTasks();

    // Timed calls on scaled time; they stop when the behaviour is destroyed.
    int Invoke(std::function<void()> fn, float delay);
    int InvokeRepeating(std::function<void()> fn, float delay, float rate);
    void CancelInvoke(int id);
    void CancelInvoke();
    bool IsInvoking() const;

    // Lifecycle hooks; see the file comment for their order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

protected:
    Behaviour() = default;

private:
    friend class Runtime;
    friend class GameObject;
    friend class Component;
    friend struct TaskState;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledState_ = false;  // OnEnable has run without a matching OnDisable
    bool started_ = false;
    int updateSlot_ = -1;
    int hookDepth_ = 0;  // per-frame or application hooks of this behaviour now running
    std::vector<std::shared_ptr<TaskState>> tasks_;
};

}  // namespace Engine

#include "platform/engine/GameObject.h"
