// An indexable list of transforms that scripts fill and read. An index at or past the end reads
// as none (and removes nothing); a negative index is an error.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"

class UIList : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<UIList>& b) { b.Field("list", &UIList::list); }

    std::vector<Engine::Ref<Engine::Transform>> list;

    int GetLength() const { return static_cast<int>(list.size()); }
    // Throws std::out_of_range for a negative index.
    Engine::Transform* GetItem(int index) const;
    void RemoveAt(int index);
    void Add(Engine::Transform* target) { list.emplace_back(target); }
};
