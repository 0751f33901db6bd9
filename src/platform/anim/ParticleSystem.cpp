/*
 * Simulates particles in parallel arrays: one index is one particle in all of them, so spawning
 * and killing must touch every array. The frame tick, manual simulation and prewarm share one
 * step, which first ages and moves the live particles and then emits new ones. The playing, paused
 * and emitting flags steer it: with emission off, a system plays on until its last particle has
 * died. Random draws come from the system's own seeded generator, apart from an automatic seed.
 */
#include "platform/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace Engine {

namespace {

constexpr float kGravity = 9.81f;
// A step longer than this is cut into pieces, so a stall or a long Simulate still moves the
// particles along curves rather than in one jump.
constexpr int kMaxStepsPerSimulate = 100000;

}  // namespace

template <class F>
void ParticleSystem::ForEach(bool withChildren, F fn) {
    // Callbacks that call back into the system pass false, so the tree is walked once and not
    // again from each child.
    if (!withChildren || !gameObject()) {
        fn(*this);
        return;
    }
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>()) fn(*ps);
}

void ParticleSystem::SetPreset(std::shared_ptr<ParticleSystemPreset> preset) {
    preset_ = std::move(preset);
    // A null preset only drops the reference; the current settings stay.
    if (preset_) SetSettings(preset_->settings);
}

void ParticleSystem::SetSettings(ParticleSystemSettings s) {
    s.Sanitize();
    settings_ = std::move(s);
    // Lowering the limit drops particles from the end of the arrays: 80 alive under a new limit of
    // 50 loses 30.
    Reserve();
    while (particleCount() > settings_.maxParticles) Kill(px_.size() - 1);
}

bool ParticleSystem::SetSettingsJson(const std::string& json) {
    auto s = ParticleSystemSettings::FromJson(json, "ParticleSystem " + name());
    // Returns before anything is assigned, so the old settings stay in force after a failed parse.
    if (!s) {
        Log::Error(s.error());
        return false;
    }
    SetSettings(std::move(s).value());
    return true;
}

// Room for the full limit keeps the pushes in Spawn from reallocating, since Spawn stops at that
// limit.
void ParticleSystem::Reserve() {
    const size_t n = static_cast<size_t>(settings_.maxParticles);
    for (auto* v : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &age_, &life_, &size0_, &size_, &rot_}) v->reserve(n);
    color0_.reserve(n);
    color_.reserve(n);
}

float ParticleSystem::Random01() {
    // splitmix64: small, fast, and the same numbers on every machine.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits over 2^24 fit a float exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

void ParticleSystem::Restart() {
    // An automatic seed is written into the settings, so the seed in use can be read back.
    if (settings_.useAutoRandomSeed) settings_.randomSeed = static_cast<uint32_t>(Random::Range(0, 0x7FFFFFFF));
    // Different seeds give different odd states: 0 becomes 1 and 5 becomes 11.
    rng_ = (static_cast<uint64_t>(settings_.randomSeed) << 1) | 1;
    playing_ = true;
    paused_ = false;
    emitting_ = true;
    fresh_ = true;
    time_ = 0;
    emitCarry_ = 0;
    delayLeft_ = Pick(settings_.startDelay);
    if (settings_.looping && settings_.prewarm) {
        // One whole cycle has already run when the system shows.
        const float d = delayLeft_;
        // A running delay would hold back emission in Step, so it is set aside for the prewarm and
        // put back afterwards.
        delayLeft_ = 0;
        const float step = Time::fixedDeltaTime() > 0 ? Time::fixedDeltaTime() : 0.02f;
        // The last piece is cut to fit: a duration of 1 with steps of 0.3 ends with a step of 0.1.
        for (float done = 0; done < settings_.duration; done += step) Step(std::min(step, settings_.duration - done));
        delayLeft_ = d;
    }
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        if (ps.paused_) {
            ps.paused_ = false;
            return;
        }
        // A system that has stopped emitting but still has live particles passes this test and
        // restarts. Restart does not clear, so the old particles live on beside the new ones.
        if (ps.playing_ && ps.emitting_) return;
        ps.Restart();
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& ps) {
        ps.emitting_ = false;
        // The tick skips a paused system, so the pause is lifted to let the remaining particles
        // age out.
        ps.paused_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps.Clear(false);
        if (ps.particleCount() == 0) ps.playing_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        // A stopped system must not be marked paused: Play would then only lift the pause and
        // never restart it.
        if (ps.playing_) ps.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        for (auto* v : {&ps.px_, &ps.py_, &ps.pz_, &ps.vx_, &ps.vy_, &ps.vz_, &ps.age_, &ps.life_, &ps.size0_, &ps.size_, &ps.rot_})
            v->clear();
        ps.color0_.clear();
        ps.color_.clear();
    });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
    ForEach(withChildren, [=](ParticleSystem& ps) {
        if (restart) {
            ps.Clear(false);
            ps.Restart();
        } else if (!ps.playing_) {
            ps.Restart();
        }
        ps.paused_ = false;
        if (std::isfinite(t) && t > 0) {
            // Without fixed steps the whole time is one step. With them, 0.05 s at 0.02 s runs as
            // 0.02, 0.02 and 0.01.
            const double step = fixedTimeStep && Time::fixedDeltaTime() > 0 ? Time::fixedDeltaTime() : t;
            // Counted in double: half a second of 0.02 s float steps must add up to half a second.
            double done = 0;
            for (int i = 0; done < t && i < kMaxStepsPerSimulate; ++i) {
                const double dt = std::min(step, t - done);
                ps.Step(static_cast<float>(dt));
                done += dt;
            }
        }
        // Left paused so that the frame tick does not move it further; Play carries on from this
        // point.
        if (ps.playing_) ps.paused_ = true;
    });
}

void ParticleSystem::SetTime(float t) {
    if (!std::isfinite(t)) return;
    time_ = std::clamp(t, 0.f, settings_.duration);
    // At exactly 0 the next step counts as the start of a cycle, so bursts at time 0 fire. Live
    // particles are not moved by the change of time.
    fresh_ = time_ == 0;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // Playing makes the tick move the particles, while emission stays off so that rate and bursts
    // add none. Step ends playback when the last one dies.
    if (!playing_) {
        playing_ = true;
        emitting_ = false;
    }
    Spawn(count);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    const_cast<ParticleSystem*>(this)->ForEach(withChildren, [&](ParticleSystem& ps) {
        alive = alive || ps.playing_ || ps.particleCount() > 0;
    });
    return alive;
}

// Removes in constant time by moving the last particle into the gap, so order is not kept. The
// index must name a live particle.
void ParticleSystem::Kill(size_t i) {
    const size_t last = px_.size() - 1;
    auto move = [i, last](auto& v) {
        v[i] = v[last];
        v.pop_back();
    };
    for (auto* v : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &age_, &life_, &size0_, &size_, &rot_}) move(*v);
    move(color0_);
    move(color_);
}

void ParticleSystem::Spawn(int count) {
    const ParticleSystemSettings& s = settings_;
    // World-space particles are converted once, at birth, and do not follow the object afterwards;
    // local ones stay in the object's space.
    const bool world = s.simulationSpace == ParticleSimulationSpace::World && transform();
    const Matrix4x4 toWorld = world ? transform()->localToWorldMatrix() : Matrix4x4::identity();
    const float arc = s.arc * Mathf::Deg2Rad;
    // Particles over the limit are dropped, not put off until there is room.
    for (int k = 0; k < count && particleCount() < s.maxParticles; ++k) {
        Vector3 p, dir{0, 1, 0};
        switch (s.shape) {
            case ParticleShapeType::Point: {
                const float th = Random01() * arc;
                dir = {std::cos(th), std::sin(th), 0};
                break;
            }
            case ParticleShapeType::Circle: {
                const float th = Random01() * arc;
                // The square root spreads particles evenly over the area. At thickness 1 a draw of
                // 0.75 gives half the radius; at thickness 0 all start on the rim.
                const float r = s.radius * std::sqrt(1 - s.radiusThickness * Random01());
                dir = {std::cos(th), std::sin(th), 0};
                p = dir * r;
                break;
            }
            case ParticleShapeType::Cone: {
                // One draw places the particle across the base and tilts it as far: the edge
                // of the base flies out at the full angle.
                const float r = 2 * Random01() - 1;
                // Thickness pushes the draw out towards the edges and keeps its side: at 0.5, r =
                // -0.4 becomes -(1 - 0.5 * 0.6) = -0.7.
                const float u = std::copysign(1 - s.radiusThickness * (1 - std::fabs(r)), r);
                const float phi = u * s.angle * Mathf::Deg2Rad;
                p = {u * s.radius, 0, 0};
                dir = {std::sin(phi), std::cos(phi), 0};
                break;
            }
            case ParticleShapeType::Box: {
                const float x = Random01() - 0.5f, y = Random01() - 0.5f, z = Random01() - 0.5f;
                p = {x * s.box.x, y * s.box.y, z * s.box.z};
                break;
            }
        }
        if (world) {
            p = toWorld.MultiplyPoint(p);
            // Normalized so that the object's scale does not change the start speed, though it
            // does move the start position.
            dir = toWorld.MultiplyVector(dir).normalized();
        }
        const float speed = Pick(s.startSpeed);
        const float life = Pick(s.startLifetime);
        const float size0 = Pick(s.startSize);
        const float rot = Pick(s.startRotation);
        // One draw serves all channels, so the colour lies on the line between the two ends.
        const Color c0 = Color::Lerp(s.startColor.min, s.startColor.max, Random01());
        px_.push_back(p.x);
        py_.push_back(p.y);
        pz_.push_back(p.z);
        vx_.push_back(dir.x * speed);
        vy_.push_back(dir.y * speed);
        vz_.push_back(dir.z * speed);
        age_.push_back(0);
        life_.push_back(life);
        size0_.push_back(size0);
        // Evaluated at age 0 here because Step moves particles before it emits, so a new one is
        // shown before its first update.
        size_.push_back(s.sizeOverLifetimeEnabled ? size0 * s.sizeOverLifetime.Evaluate(0) : size0);
        rot_.push_back(rot);
        color0_.push_back(c0);
        Color c = c0;
        if (s.colorOverLifetimeEnabled) {
            const Color g = s.colorOverLifetime.Evaluate(0);
            c = {c0.r * g.r, c0.g * g.g, c0.b * g.b, c0.a * g.a};
        }
        color_.push_back(c);
    }
}

void ParticleSystem::EmitBursts(float from, float to, bool inclusive) {
    for (const ParticleBurst& b : settings_.bursts) {
        for (int c = 0; c < b.cycles; ++c) {
            const float at = b.time + static_cast<float>(c) * b.interval;
            // Repeats at or past the end of the cycle do not fire: time 0.5, interval 0.3 and
            // duration 1 leave 0.5 and 0.8.
            if (at >= settings_.duration) break;
            // The window leaves out its start and includes its end, so a burst on the border of
            // two steps fires once. The inclusive form adds the start for the first window of a
            // cycle.
            if (!(inclusive ? at >= from : at > from) || at > to) continue;
            if (b.probability < 1 && Random01() >= b.probability) continue;
            Spawn(static_cast<int>(std::floor(Pick(b.count))));
        }
    }
}

void ParticleSystem::Step(float dt) {
    // The negated test turns away NaN as well as negative steps.
    if (!(dt >= 0) || !std::isfinite(dt)) return;
    const ParticleSystemSettings& s = settings_;

    // 1. Live particles.
    Vector3 g{0, -kGravity * s.gravityModifier * dt, 0};
    // Gravity points down in the world, so for local particles it is turned into the object's
    // space.
    if (s.simulationSpace == ParticleSimulationSpace::Local && transform() && s.gravityModifier != 0)
        g = transform()->rotation().Inverse() * g;
    // Backwards, because Kill fills the gap with the last particle, which has then already been
    // updated; going forwards would skip it.
    for (size_t i = px_.size(); i-- > 0;) {
        age_[i] += dt;
        if (age_[i] >= life_[i]) {
            Kill(i);
            continue;
        }
        vx_[i] += g.x;
        vy_[i] += g.y;
        vz_[i] += g.z;
        px_[i] += vx_[i] * dt;
        py_[i] += vy_[i] * dt;
        pz_[i] += vz_[i] * dt;
        // Age is not negative and is below the lifetime here, so the division is never by zero and
        // t stays below 1.
        const float t = age_[i] / life_[i];
        if (s.sizeOverLifetimeEnabled) size_[i] = size0_[i] * s.sizeOverLifetime.Evaluate(t);
        if (s.colorOverLifetimeEnabled) {
            const Color k = s.colorOverLifetime.Evaluate(t);
            const Color& c0 = color0_[i];
            color_[i] = {c0.r * k.r, c0.g * k.g, c0.b * k.b, c0.a * k.a};
        }
    }

    // 2. Emission.
    if (!emitting_) {
        if (px_.empty()) playing_ = false;
        return;
    }
    float e = dt;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // Only the time left over after the delay emits: 0.01 s of delay in a 0.03 s step leaves
        // 0.02 s.
        e = -delayLeft_;
        delayLeft_ = 0;
    }
    double from = time_, to = time_ + e;
    // Each pass covers one cycle's share of the step: at 0.9 of a 1 s loop, a 0.3 s step emits for
    // 0.9 to 1 and then for 0 to 0.2.
    for (int wraps = 0; wraps < 1000; ++wraps) {
        const double end = std::min(to, static_cast<double>(s.duration));
        emitCarry_ += Pick(s.rateOverTime) * std::max(end - from, 0.0);
        // Fractions carry over: 10 per second at 0.02 s adds 0.2 a step, one particle every fifth
        // step. The small tolerance keeps rounding from delaying a particle by a step.
        const double whole = std::floor(emitCarry_ + 1e-4);
        if (whole > 0) {
            emitCarry_ -= whole;
            // Capped before the cast, so that a huge rate cannot overflow the int.
            Spawn(static_cast<int>(std::min(whole, static_cast<double>(s.maxParticles))));
        }
        EmitBursts(static_cast<float>(from), static_cast<float>(end), fresh_);
        fresh_ = false;
        if (to < s.duration) {
            time_ = to;
            break;
        }
        if (!s.looping) {
            time_ = s.duration;
            emitting_ = false;
            break;
        }
        to -= s.duration;
        from = 0;
        fresh_ = true;
        time_ = to;
    }
    if (!emitting_ && px_.empty()) playing_ = false;
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    // An empty vector receives all particles; otherwise its size is the limit. It is never shrunk:
    // 10 slots with 4 alive keep 6 old entries, so callers must go by the returned count.
    const size_t n = out.empty() ? px_.size() : std::min(out.size(), px_.size());
    out.resize(std::max(out.size(), n));
    for (size_t i = 0; i < n; ++i) {
        Particle& p = out[i];
        p.position = {px_[i], py_[i], pz_[i]};
        p.velocity = {vx_[i], vy_[i], vz_[i]};
        p.startLifetime = life_[i];
        p.remainingLifetime = life_[i] - age_[i];
        p.startSize = size0_[i];
        p.size = size_[i];
        p.rotation = rot_[i];
        p.startColor = color0_[i];
        p.color = color_[i];
    }
    return static_cast<int>(n);
}

void ParticleSystem::Awake() {
    settings_.Sanitize();
    Reserve();
    if (!GetComponent<ParticleSystemRenderer>()) gameObject()->AddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::OnEnable() {
    AnimationSystem::Add(AnimationSystem::Stage::Particles, this);
    // Applies at every enable, not just the first; disabling has cleared and stopped the system,
    // so it starts afresh.
    if (settings_.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    AnimationSystem::Remove(AnimationSystem::Stage::Particles, this);
    Stop(false, ParticleStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::AnimationTick(float scaled, float unscaled) {
    if (!playing_ || paused_) return;
    // The speed scales the whole step, so ageing, delay and emission keep pace: speed 2 turns a
    // 0.02 s frame into 0.04 s.
    Step((settings_.useUnscaledTime ? unscaled : scaled) * settings_.simulationSpeed);
}

}  // namespace Engine
