#include "platform/anim/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

class ParticleSystemTest : public Tovela::Test::EngineTest {
protected:
    // A system that emits straight up from one point at 2 units per second, 4 per second,
    // each living 1 s: every quarter-second step adds exactly one particle.
    ParticleSystem* Fountain(const std::string& name = "Fountain", Transform* parent = nullptr) {
        auto* ps = GameObject::Create(name, parent)->AddComponent<ParticleSystem>();
        ParticleSystemSettings s;
        s.duration = 1;
        s.looping = false;
        s.startLifetime = 1;
        s.startSpeed = 2;
        s.rateOverTime = 4;
        s.shape = ParticleShapeType::Box;
        s.box = {0, 0, 0};
        s.playOnAwake = false;
        s.randomSeed = 7;
        ps->SetSettings(s);
        // It played on waking with the default settings; start from a stopped system.
        ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
        return ps;
    }
    static std::vector<float> Heights(const ParticleSystem& ps) {
        std::vector<ParticleSystem::Particle> out;
        ps.GetParticles(out);
        std::vector<float> ys;
        for (auto& p : out) ys.push_back(p.position.y);
        std::sort(ys.begin(), ys.end());
        return ys;
    }
};

}  // namespace

TEST_F(ParticleSystemTest, EmitsMovesAndAgesOutOnTheStep) {
    auto* ps = Fountain();
    ASSERT_NE(ps->particleRenderer(), nullptr);
    EXPECT_TRUE(ps->isStopped());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    for (int i = 0; i < 4; ++i) ps->Step(0.25f);
    // One per step, each 0.5 higher than the next newer one; emission ends at the duration.
    EXPECT_EQ(Heights(*ps), (std::vector<float>{0, 0.5f, 1, 1.5f}));
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "live particles keep a finished system playing";
    EXPECT_FLOAT_EQ(ps->time(), 1);
    ps->Step(0.25f);
    EXPECT_EQ(Heights(*ps), (std::vector<float>{0.5f, 1, 1.5f})) << "the first one reached its lifetime";
    for (int i = 0; i < 3; ++i) ps->Step(0.25f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());

    // The frame clock drives playing systems in the animation phase: 1/60 s frames, 4 per second.
    ps->Play();
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(ParticleSystemTest, OneSeedGivesTheSameParticlesEveryTime) {
    auto make = [&](uint32_t seed) {
        auto* ps = Fountain("Ring");
        ParticleSystemSettings s = ps->settings();
        s.shape = ParticleShapeType::Circle;
        s.radius = 3;
        s.radiusThickness = 0;  // on the edge
        s.startSpeed = {1, 4};
        s.startSize = {0.1f, 0.5f};
        s.rateOverTime = 40;
        s.randomSeed = seed;
        ps->SetSettings(s);
        ps->Play();
        for (int i = 0; i < 4; ++i) ps->Step(0.25f);
        std::vector<ParticleSystem::Particle> out;
        ps->GetParticles(out);
        return out;
    };
    auto a = make(42), b = make(42), c = make(43);
    ASSERT_EQ(a.size(), 40u);
    ASSERT_EQ(b.size(), 40u);
    int same = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].startSize, b[i].startSize);
        same += a[i].position == c[i].position;
        // Edge emission flies outwards: position and velocity point the same way.
        const Vector3 p = a[i].position, v = a[i].velocity;
        const float age = a[i].startLifetime - a[i].remainingLifetime;
        EXPECT_NEAR((p - v * age).magnitude(), 3, 1e-3f);
        EXPECT_NEAR(Vector3::Dot(p.normalized(), v.normalized()), 1, 1e-4f);
        EXPECT_GE(v.magnitude(), 1 - 1e-4f);
        EXPECT_LE(v.magnitude(), 4 + 1e-4f);
    }
    EXPECT_LT(same, 3) << "another seed gives other particles";
}

TEST_F(ParticleSystemTest, BurstsCyclesLoopsAndMaxParticles) {
    auto* ps = Fountain();
    ParticleSystemSettings s = ps->settings();
    s.rateOverTime = 0;
    s.startLifetime = 100;
    s.duration = 0.5f;
    s.looping = true;
    s.bursts = {ParticleBurst{0, 10, 3, 0.1f, 1}, ParticleBurst{0.25f, 5, 1, 0.01f, 0}};
    s.maxParticles = 45;
    ps->SetSettings(s);
    ps->Play();
    const struct {
        float step;
        int count;
    } steps[] = {
        {0.05f, 10},   // the burst at 0 fires as the system starts
        {0.1f, 20},    // its second cycle at 0.1
        {0.1f, 30},    // and the third at 0.2; the 0.25 burst never happens (probability 0)
        {0.2f, 30},
        {0.1f, 40},    // at 0.55 the system has wrapped and bursts at 0 again
        {0.5f, 45},    // no more than maxParticles
    };
    for (auto& st : steps) {
        ps->Step(st.step);
        EXPECT_EQ(ps->particleCount(), st.count) << "after a step of " << st.step;
    }
}

TEST_F(ParticleSystemTest, StopPauseClearAndSimulateWithChildren) {
    auto* parent = Fountain("Parent");
    auto* child = Fountain("Child", parent->transform());
    parent->Play();
    EXPECT_TRUE(child->isPlaying()) << "Play goes to the children";
    parent->Simulate(0.5f);
    // Simulate steps in fixed steps from time 0 and pauses.
    EXPECT_TRUE(parent->isPaused());
    EXPECT_TRUE(child->isPaused());
    const int simulated = parent->particleCount();
    EXPECT_GE(simulated, 1);
    Frames(10);
    EXPECT_EQ(parent->particleCount(), simulated) << "paused systems do not move";
    parent->Play();
    EXPECT_TRUE(parent->isPlaying());

    // Stop emitting: the live particles age out, then the system is stopped.
    parent->Stop(true, ParticleStopBehavior::StopEmitting);
    EXPECT_FALSE(child->isEmitting());
    EXPECT_TRUE(parent->isPlaying());
    Frames(70);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_TRUE(parent->isStopped());

    // Stop and clear: stopped and empty at once, children too; Play starts over from time 0.
    parent->Play();
    Frames(30);
    EXPECT_GT(child->particleCount(), 0);
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_TRUE(child->isStopped());
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_TRUE(child->isStopped()) << "without children only this one";
    EXPECT_FLOAT_EQ(parent->time(), 0);

    parent->Clear(false);
    EXPECT_TRUE(parent->isPlaying()) << "Clear removes particles only";

    // Deactivating stops and clears; reactivating plays a system that plays on awake.
    auto* effect = GameObject::Create("Effect")->AddComponent<ParticleSystem>();
    EXPECT_TRUE(effect->isPlaying());
    Frames(30);
    EXPECT_GT(effect->particleCount(), 0);
    effect->gameObject()->SetActive(false);
    EXPECT_EQ(effect->particleCount(), 0);
    effect->gameObject()->SetActive(true);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_FLOAT_EQ(effect->time(), 0);
}

TEST_F(ParticleSystemTest, GravitySpacesAndOverLifetimeCurves) {
    auto* ps = Fountain();
    ParticleSystemSettings s = ps->settings();
    s.startSpeed = 0;
    s.gravityModifier = 1;
    s.startColor = {Color(1, 0.5f, 0, 1), Color(1, 0.5f, 0, 1)};
    s.colorOverLifetimeEnabled = true;
    s.colorOverLifetime = Gradient({}, {{1, 0}, {0, 1}});
    s.sizeOverLifetimeEnabled = true;
    s.sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
    ps->SetSettings(s);
    // Turned a quarter: world down is local -x, so a local-space particle falls along local -x.
    ps->transform()->SetLocalEulerAngles({0, 0, 90});
    ps->Emit(1);
    ps->Step(0.5f);
    std::vector<ParticleSystem::Particle> out;
    ASSERT_EQ(ps->GetParticles(out), 1);
    EXPECT_NEAR(out[0].velocity.x, -9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(out[0].velocity.y, 0, 1e-4f);
    EXPECT_NEAR(out[0].color.a, 0.5f, 1e-5f);
    EXPECT_NEAR(out[0].color.g, 0.5f, 1e-5f);
    EXPECT_NEAR(out[0].size, 0.5f, 1e-5f);

    // World space: particles keep their world place when the system moves afterwards.
    s.simulationSpace = ParticleSimulationSpace::World;
    s.gravityModifier = 0;
    ps->SetSettings(s);
    ps->Clear();
    ps->transform()->SetPosition({10, 0, 0});
    ps->Emit(1);
    ps->transform()->SetPosition({50, 0, 0});
    ps->Step(0.1f);
    ASSERT_EQ(ps->GetParticles(out), 1);
    EXPECT_NEAR(out[0].position.x, 10, 1e-4f);
}

TEST_F(ParticleSystemTest, SettingsTravelAsJsonAndBadFieldsAreNamed) {
    auto* ps = Fountain();
    ParticleSystemSettings s = ps->settings();
    s.bursts = {ParticleBurst{0.1f, {2, 5}, 2, 0.05f, 0.5f}};
    s.startColor = {Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f)};
    s.colorOverLifetimeEnabled = true;
    s.colorOverLifetime = Gradient({{Color(1, 1, 1), 0}, {Color(1, 0, 0), 1}}, {{1, 0}, {0, 1}});
    s.sizeOverLifetimeEnabled = true;
    s.sizeOverLifetime = AnimationCurve{Keyframe(0, 1, 0, INFINITY), Keyframe(1, 0.25f)};
    s.simulationSpace = ParticleSimulationSpace::World;
    s.randomSeed = 4000000000u;
    ps->SetSettings(s);
    auto back = ParticleSystemSettings::FromJson(ps->settings().ToJson(), "copy");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), ps->settings());

    // Instantiating copies the settings whole.
    auto* copy = Object::Instantiate(ps->gameObject())->GetComponent<ParticleSystem>();
    EXPECT_EQ(copy->settings(), ps->settings());

    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"format": 1, "startLifetime": [2, 1]})", "p.json: startLifetime: has its minimum above its maximum"},
        {R"({"format": 1, "startSpeed": "fast"})", "p.json: startSpeed: is a string, not a list"},
        {R"({"format": 1, "duration": 0})", "p.json: duration: is 0, outside 0.05 to 100000"},
        {R"({"format": 1, "shape": {"type": "sphere"}})", "p.json: shape.type: is \"sphere\", not one of"},
        {R"({"format": 1, "bursts": [{"time": 0, "cycle": 2}]})", "p.json: bursts[0].cycle: is not a field here"},
        {R"({"format": 1, "maxParticles": 1000000})", "p.json: maxParticles: is 1000000, outside 0 to 100000"},
        {R"({"format": 1, "colorOverLifetime": {"alphas": [[0, 2]]}})", "p.json: colorOverLifetime.alphas[0][1]: is 2, outside 0 to 1"},
        {R"({"format": 1, "sizeOverLifetime": {"keys": [[1, 1], [0, 0]]}})", "p.json: sizeOverLifetime.keys[1][0]: is not after"},
        {R"({"format": 1, "seed": -1})", "p.json: seed: is not a whole number from 0 to 4294967295"},
    };
    for (auto& c : cases) {
        auto r = ParticleSystemSettings::FromJson(c.json, "p.json");
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}
