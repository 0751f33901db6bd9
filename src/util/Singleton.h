// The base of plain (non-component) singletons. `Release()` forgets the instance without
// calling Dispose(); the next Instance() builds a new one and calls Init() on it again.
#pragma once

#include <memory>

namespace Tovela {

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T* Instance() {
        if (!m_instance) {
            m_instance = std::make_shared<T>();
            if (m_instance) m_instance->Init();
        }
        return m_instance.get();
    }

    static void Release() {
        if (m_instance) m_instance.reset();
    }

    virtual void Init() {}
    virtual void Dispose() = 0;

protected:
    Singleton() = default;
    static inline std::shared_ptr<T> m_instance;
};

}  // namespace Tovela
