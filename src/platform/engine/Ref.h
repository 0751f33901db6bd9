// A weak handle to an engine object. It never keeps its target alive, and it compares as null
// once the target has been destroyed, whether or not the memory is still around.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/engine/Object.h"

namespace Engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    T* Get() const {
        if (!target_ || weak_.expired()) return nullptr;
        if (static_cast<const Object*>(target_)->IsDestroyed()) return nullptr;
        return target_;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* t = Get();
        assert(t && "dereferencing a null or destroyed object");
        return t;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(const T* other) const { return Get() == other; }

    // The raw pointer as stored, even when destroyed; for identity and bookkeeping only.
    T* Unchecked() const { return target_; }

    void Reset(T* target = nullptr) {
        target_ = target;
        if (target) {
            weak_ = static_cast<Object*>(target)->weak_from_this();
        } else {
            weak_.reset();
        }
    }

private:
    std::weak_ptr<Object> weak_;
    T* target_ = nullptr;
};

}  // namespace Engine
