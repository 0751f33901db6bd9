// The two looks of a Plinko board's bonus peg, switched by the scripts.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class PlinkoSpecialNode : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("normal", &PlinkoSpecialNode::normal).Field("special", &PlinkoSpecialNode::special);
    }

    Engine::Ref<Engine::GameObject> normal;
    Engine::Ref<Engine::GameObject> special;

    void ShowNormal() { Show(true); }
    void ShowSpecial() { Show(false); }

private:
    void Show(bool normalLook) {
        if (normal) normal->SetActive(normalLook);
        if (special) special->SetActive(!normalLook);
    }
};

}  // namespace Tovela
