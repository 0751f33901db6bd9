// A particle system: emits particles from a shape, moves them under gravity and ages them out,
// all on the CPU, in structure-of-arrays form (one array per attribute, dead particles swapped
// out), with its own random sequence so that one seed always gives the same particles.
//
// State:
//   Play      starts from time 0 (after the start delay) or resumes a paused system; a system
//             that is playing and emitting is left alone
//   Stop      with StopEmitting, no new particles and the live ones age out, after which the
//             system is stopped; with StopEmittingAndClear, stopped and empty at once
//   Pause     freezes time and particles; Play resumes
//   Clear     removes the live particles and changes nothing else
//   Simulate  moves a system on by t seconds now in fixed steps (from time 0 when `restart`),
//             and leaves it paused, as the engines do for previews and fast-forwards
// `withChildren` applies the same call to every particle system below this one's object.
//
// Each step (the frame's time, or scaled by simulationSpeed) first moves the live particles
// (age, gravity into velocity, velocity into position, colour and size over lifetime), then
// emits: the rate over time through an accumulator, the bursts whose time the step reached. A
// non-looping system stops emitting at its duration; a looping one wraps and bursts again.
// New particles start with age 0 at the end of the step.
//
// Settings come from a preset asset ("*.particles.json") or from code; the `settings` field
// carries them whole as JSON so that instantiating a template copies them. Activating the
// object plays a system with `playOnAwake`; deactivating stops and clears it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/ParticleSystemSettings.h"
#include "platform/anim/Renderer.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

enum class ParticleSystemRenderMode { Billboard = 0, Stretch = 1, HorizontalBillboard = 2, VerticalBillboard = 3, Mesh = 4 };

class ParticleSystemRenderer : public Renderer {
public:
    static void Reflect(TypeBuilder<ParticleSystemRenderer>& b) {
        b.Base<Renderer>()
            .Field("renderMode", &ParticleSystemRenderer::renderMode)
            .Field("minParticleSize", &ParticleSystemRenderer::minParticleSize)
            .Field("maxParticleSize", &ParticleSystemRenderer::maxParticleSize);
    }
    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    float minParticleSize = 0;
    float maxParticleSize = 0.5f;
};

class ParticleSystem : public Behaviour, public AnimationSystem::Client {
public:
    static void Reflect(TypeBuilder<ParticleSystem>& b) {
        // The preset first: a copied "settings" then overrides what the preset gave.
        b.Property("preset", &ParticleSystem::preset, &ParticleSystem::SetPreset)
            .Property("settings", &ParticleSystem::settingsJson, &ParticleSystem::SetSettingsJson);
    }

    // One particle as GetParticles reports it.
    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;
        float startLifetime = 0;
        float remainingLifetime = 0;
        float startSize = 0;
        float size = 0;
        float rotation = 0;
        Color startColor;
        Color color;
    };

    const std::shared_ptr<ParticleSystemPreset>& preset() const { return preset_; }
    // Takes the preset's settings (a null preset keeps the current ones).
    void SetPreset(std::shared_ptr<ParticleSystemPreset> preset);
    const ParticleSystemSettings& settings() const { return settings_; }
    // Replaces the settings (brought into range); live particles stay.
    void SetSettings(ParticleSystemSettings s);
    std::string settingsJson() const { return settings_.ToJson(); }
    // False, changing nothing, for text that is not a settings document.
    bool SetSettingsJson(const std::string& json);

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Playing, or holding live particles (here or below, with children).
    bool IsAlive(bool withChildren = true) const;

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return playing_ && !paused_ && emitting_; }
    // Seconds into the current cycle.
    float time() const { return static_cast<float>(time_); }
    void SetTime(float t);
    int particleCount() const { return static_cast<int>(px_.size()); }
    uint32_t randomSeed() const { return settings_.randomSeed; }

    // Copies out up to `out.size()` particles (all when `out` is empty) and answers the count.
    int GetParticles(std::vector<Particle>& out) const;

    ParticleSystemRenderer* particleRenderer() const { return GetComponent<ParticleSystemRenderer>(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void AnimationTick(float scaled, float unscaled) override;
    Object& animationObject() override { return *this; }

    // Moves this system (alone) on by `dt` seconds of its own time; the animation phase calls
    // it with the frame time times simulationSpeed.
    void Step(float dt);

private:
    template <class F>
    void ForEach(bool withChildren, F fn);
    void Restart();
    void Reserve();
    void Spawn(int count);
    void Kill(size_t i);
    void EmitBursts(float from, float to, bool inclusive);
    float Random01();
    float Pick(ParticleRange r) { return r.min == r.max ? r.min : r.min + (r.max - r.min) * Random01(); }

    std::shared_ptr<ParticleSystemPreset> preset_;
    ParticleSystemSettings settings_;

    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    bool fresh_ = false;  // time 0 of a cycle not yet passed: bursts at 0 still fire
    // Double precision, so that a second of 1/60 s frames at 4 per second makes 4 particles,
    // not 3.9999 of them.
    double time_ = 0;
    float delayLeft_ = 0;
    double emitCarry_ = 0;
    uint64_t rng_ = 1;

    // Structure of arrays, one entry per live particle.
    std::vector<float> px_, py_, pz_, vx_, vy_, vz_;
    std::vector<float> age_, life_, size0_, size_, rot_;
    std::vector<Color> color0_, color_;
};

}  // namespace Engine
