// Restarts a group of particle systems and sets their draw order. The systems are authored;
// entries left empty are skipped, and so is a system without a renderer.
//
//   SetOrderinLayer(order, recursion)  sorting order `order` + index with `recursion`, else
//                                      `order` for all
//   Play(isAll)                        stops and clears every system (with its children), then
//                                      rewinds to time 0 and plays every system (`isAll`) or
//                                      only the first entry
#pragma once

#include <vector>

#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class EffectLayer : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) { b.Field("particleSystems", &EffectLayer::particleSystems); }

    std::vector<Engine::Ref<Engine::ParticleSystem>> particleSystems;

    void SetOrderinLayer(int order, bool recursion);
    void Play(bool isAll);
};

}  // namespace Tovela
