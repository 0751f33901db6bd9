// Everything a particle system is set up with, and its JSON form (the asset format of
// "*.particles.json", documented in docs/animation.md). Plain data: the particle system copies
// it, the content build validates it, the fuzz target reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Gradient.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "util/Result.h"

namespace Engine {

// A value drawn uniformly between two bounds for each particle (a constant when they agree).
struct ParticleRange {
    float min = 0, max = 0;
    constexpr ParticleRange() = default;
    constexpr ParticleRange(float v) : min(v), max(v) {}
    constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
    bool operator==(const ParticleRange&) const = default;
};

// A colour drawn between two colours (one random blend factor for all channels).
struct ParticleColorRange {
    Color min = Color::white(), max = Color::white();
    bool operator==(const ParticleColorRange&) const = default;
};

struct ParticleBurst {
    float time = 0;            // seconds into each cycle of the system
    ParticleRange count{30};   // particles per burst, rounded down
    int cycles = 1;            // bursts per system cycle
    float interval = 0.01f;    // seconds between the bursts of one cycle
    float probability = 1;     // chance that a burst happens
    bool operator==(const ParticleBurst&) const = default;
};

// Where particles start and which way they fly. Shapes lie in the system's XY plane and emit
// towards +Y unless said otherwise:
//   Point   at the origin, in every direction of the plane within `arc`
//   Circle  within `radius` (on its edge when radiusThickness is 0), outwards, within `arc`
//   Cone    on a base of half-width `radius`, opening up to `angle` degrees either side of +Y
//   Box     within `box`, centred, towards +Y
enum class ParticleShapeType { Point = 0, Circle = 1, Cone = 2, Box = 3 };
enum class ParticleSimulationSpace { Local = 0, World = 1 };
enum class ParticleStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

struct ParticleSystemSettings {
    static constexpr int kFormat = 1;
    static constexpr int kMaxParticlesLimit = 100000;

    float duration = 5;
    bool looping = true;
    bool prewarm = false;
    ParticleRange startDelay{0};
    ParticleRange startLifetime{5};
    ParticleRange startSpeed{5};
    ParticleRange startSize{1};
    ParticleRange startRotation{0};  // degrees
    ParticleColorRange startColor;
    float gravityModifier = 0;       // times 9.81 units per second squared, towards -Y of the world
    ParticleRange rateOverTime{10};  // particles per second
    std::vector<ParticleBurst> bursts;
    ParticleShapeType shape = ParticleShapeType::Cone;
    float radius = 1;
    float radiusThickness = 1;  // 0: the edge only, 1: the whole area
    float angle = 25;
    float arc = 360;
    Vector3 box{1, 1, 1};
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    bool colorOverLifetimeEnabled = false;
    Gradient colorOverLifetime;
    bool sizeOverLifetimeEnabled = false;
    AnimationCurve sizeOverLifetime;
    int maxParticles = 1000;
    bool useAutoRandomSeed = false;
    uint32_t randomSeed = 0;
    bool playOnAwake = true;

    static Tovela::Result<ParticleSystemSettings> FromJson(std::string_view json, const std::string& documentName);
    // Everything, in the asset format; FromJson reads it back equal (after Sanitize).
    std::string ToJson() const;
    // Brings every value into the range the asset format allows (values set from code may
    // stray); what is not a number takes the default.
    void Sanitize();

    bool operator==(const ParticleSystemSettings&) const = default;
};

// A particle system's settings as an asset in a bundle ("*.particles.json").
class ParticleSystemPreset : public Object {
public:
    ParticleSystemPreset() = default;
    static Tovela::Result<std::shared_ptr<ParticleSystemPreset>> FromJson(std::string_view json, const std::string& documentName);
    ParticleSystemSettings settings;
};

}  // namespace Engine
