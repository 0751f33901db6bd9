/*
 * Handles a list of particle systems as one effect, setting draw order by list position and
 * restarting in two passes, clear first and play second.
 */
#include "widgets/EffectLayer.h"

namespace Tovela {

using Engine::ParticleSystem;

void EffectLayer::SetOrderinLayer(int order, bool recursion) {
    for (size_t i = 0; i < particleSystems.size(); ++i) {
        ParticleSystem* ps = particleSystems[i].Get();
        if (!ps) continue;
        auto* renderer = ps->particleRenderer();
        if (!renderer) continue;
        // Skipped entries still use up an index: with order 10 and an empty second entry, the
        // third system gets 12.
        renderer->sortingOrder = recursion ? order + static_cast<int>(i) : order;
    }
}

void EffectLayer::Play(bool isAll) {
    for (auto& entry : particleSystems)
        if (entry) entry->Stop(true, Engine::ParticleStopBehavior::StopEmittingAndClear);
    auto restart = [](ParticleSystem& ps) {
        ps.Simulate(0, true, true);
        ps.Play(true);
    };
    if (isAll) {
        for (auto& entry : particleSystems)
            if (entry) restart(*entry);
        return;
    }
    // Without entries there is nothing to play (the first entry would not exist).
    if (!particleSystems.empty() && particleSystems.front()) restart(*particleSystems.front());
}

}  // namespace Tovela
