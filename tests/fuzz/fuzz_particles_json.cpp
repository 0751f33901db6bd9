// Feeds arbitrary bytes to the particle settings reader. What it accepts must write back to
// JSON that reads as the same settings, and must simulate: played, stepped, stopped, cleared,
// simulated with children. Nothing may crash; a refused document must say why.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/anim/ParticleSystem.h"
#include "platform/anim/ParticleSystemSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Engine::Log::ClearSinks();
        return true;
    }();
    (void)quiet;
    auto r = Engine::ParticleSystemSettings::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (!r) {
        if (r.error().empty()) std::abort();
        return 0;
    }
    Engine::ParticleSystemSettings s = r.value();
    auto back = Engine::ParticleSystemSettings::FromJson(s.ToJson(), "round trip");
    if (!back || !(back.value() == s)) std::abort();

    // Bounded work per input: the reader allows systems far larger than a fuzzer should step.
    s.maxParticles = std::min(s.maxParticles, 500);
    s.duration = std::min(s.duration, 10.f);
    auto* go = Engine::GameObject::Create("fuzz");
    auto* child = Engine::GameObject::Create("child", go->transform())->AddComponent<Engine::ParticleSystem>();
    auto* ps = go->AddComponent<Engine::ParticleSystem>();
    ps->SetSettings(s);
    child->SetSettings(s);
    ps->Play();
    for (float dt : {0.016f, 0.f, 0.25f, 1.f, 0.001f}) ps->Step(dt);
    if (ps->particleCount() > s.maxParticles) std::abort();
    ps->Simulate(0.5f, true, true);
    ps->Emit(10);
    ps->Stop(true, Engine::ParticleStopBehavior::StopEmitting);
    ps->Step(0.5f);
    ps->Pause();
    ps->Play();
    ps->Stop(true, Engine::ParticleStopBehavior::StopEmittingAndClear);
    if (ps->particleCount() != 0) std::abort();
    Engine::Object::DestroyImmediate(go);
    return 0;
}
