// The per-frame cost of the animation phase: 200 animators, 200 skeletons of 30 bones mixing
// two animations, and 50 particle systems of 500 particles. Each figure is printed beside a
// plain loop that does the same arithmetic on plain arrays in the same run (the floor any
// implementation pays), with the ratio, and the heap allocations counted during the measured
// frames (there should be none).
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonView.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"

namespace {

// Counts calls of the replaced operator new below, from whatever code in the program makes them.
std::atomic<long long> g_allocations{0};

}  // namespace

// Replacing the global operator new brings the engine's own allocations into the count. A request
// for zero bytes becomes one byte, because malloc(0) may return null while operator new must not.
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete have to hand it to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Engine;

namespace {

// 300 frames of 1/60 s are five simulated seconds, so the one-second clips wrap several times
// while being measured.
constexpr int kFrames = 300;
constexpr float kDt = 1.f / 60;

// Runs the callable 30 times unmeasured, then kFrames times against the clock, and returns the
// mean. A total of 30000 us over 300 frames gives 100 us. Pass null for allocations when the count
// is not wanted.
template <class F>
double MicrosPerFrame(F frame, long long* allocations) {
    for (int i = 0; i < 30; ++i) frame();  // warm up: buffers reach their size
    // The counter is read before the clock starts and again after it stops, so reading it adds
    // nothing to the time.
    const long long before = g_allocations.load();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) frame();
    auto t1 = std::chrono::steady_clock::now();
    if (allocations) *allocations = g_allocations.load() - before;
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / kFrames;
}

// A ratio above 1 means the engine took longer than the plain loop: 150 us against 100 us prints
// 1.50x. A peer time of zero prints 0 instead of dividing by it.
void Report(const char* what, double ours, double peer, long long allocations) {
    std::printf("  %-44s %9.1f us/frame   peer %9.1f us   ratio %5.2fx   heap allocations %lld\n", what, ours, peer,
                peer > 0 ? ours / peer : 0.0, allocations);
}

// ---------- animators ----------

struct PlainTransform {
    Vector3 position, scale{1, 1, 1};
    Quaternion rotation;
};

void BenchAnimators() {
    constexpr int kCount = 200;
    auto clip = AnimationClip::Create();
    clip->SetName("pulse");
    // The clip is one second long and the run is longer, so it has to loop to keep all three
    // curves working.
    clip->wrapMode = AnimationWrapMode::Loop;
    // The first and last keys hold the same value, so the position and scale curves do not jump
    // when the clip wraps.
    AnimationCurve x{Keyframe(0, 0, 0, 0), Keyframe(0.5f, 10, 0, 0), Keyframe(1, 0, 0, 0)};
    AnimationCurve s{Keyframe(0, 1, 0, 0), Keyframe(0.5f, 1.5f, 0, 0), Keyframe(1, 1, 0, 0)};
    AnimationCurve r = AnimationCurve::Linear(0, 0, 1, 360);
    clip->SetCurve("", "Transform", "localPosition.x", x);
    clip->SetCurve("", "Transform", "localScale.y", s);
    clip->SetCurve("", "Transform", "localEulerAngles.z", r);
    // The callback returns the one clip whatever name is asked for, so no content has to be
    // loaded.
    auto ctl = RuntimeAnimatorController::FromJson(R"({"format": 1, "layers": [{"name": "Base", "states": [{"name": "pulse", "clip": "pulse"}]}]})",
                                                   "bench", [&](const std::string&) { return clip; });
    std::vector<Animator*> animators;
    for (int i = 0; i < kCount; ++i) {
        auto* a = GameObject::Create("a" + std::to_string(i))->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(ctl.value());
        // The starting points are spread over the clip: animator 50 of 200 starts at 0.25, so the
        // animators do not all sample the same moment.
        a->Play("pulse", 0, static_cast<float>(i) / kCount);
        animators.push_back(a);
    }
    long long allocations = 0;
    // One Tick advances the whole animation phase, not just these objects, so objects left from
    // another benchmark would be timed too.
    double ours = MicrosPerFrame([&] { AnimationSystem::Tick(kDt, kDt); }, &allocations);

    // Peer: the same curves evaluated and written into plain transforms, with the same wrap.
    std::vector<PlainTransform> plain(kCount);
    std::vector<double> times(kCount);
    double peer = MicrosPerFrame([&] {
        for (int i = 0; i < kCount; ++i) {
            times[i] += kDt;
            // The fmod does the work of the loop mode: an accumulated 1.5 s samples the curves at
            // 0.5.
            const float t = static_cast<float>(std::fmod(times[i], 1.0));
            PlainTransform& p = plain[i];
            p.position.x = x.Evaluate(t);
            p.scale.y = s.Evaluate(t);
            p.rotation = Quaternion::Euler(0, 0, r.Evaluate(t));
        }
    }, nullptr);
    Report("200 animators, 3 curves each", ours, peer, allocations);
    // Removed before the next benchmark, whose Tick would otherwise still advance them.
    for (auto* a : animators) Object::DestroyImmediate(a->gameObject());
}

// ---------- skeletons ----------

std::string SkeletonJson(int bones) {
    // Builds the skeleton as text. The parent of bone i is (i - 1) / 2, which makes a binary tree:
    // bones 1 and 2 hang on 0, bones 3 and 4 on 1. A parent thus comes before its children.
    std::string j = R"({"format": 1, "bones": [{"name": "b0"})";
    for (int i = 1; i < bones; ++i)
        j += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string((i - 1) / 2) +
             R"(", "position": [10, 0], "angle": 5})";
    j += R"(], "slots": [)";
    // One slot per bone, each showing an 8 by 4 region; the peer's quad corners at 4 and 2 either
    // side of the centre match that size.
    for (int i = 0; i < bones; ++i)
        j += std::string(i ? ", " : "") + R"({"name": "s)" + std::to_string(i) + R"(", "bone": "b)" + std::to_string(i) +
             R"(", "show": "r", "regions": {"r": {"sprite": "x", "size": [8, 4]}}})";
    j += R"(], "animations": [)";
    for (int a = 0; a < 2; ++a) {
        j += std::string(a ? ", " : "") + R"({"name": "anim)" + std::to_string(a) + R"(", "duration": 1, "channels": [)";
        for (int i = 0; i < bones; ++i) {
            // The two animations swing to opposite sides, +20 and -20 degrees at half time, so
            // they give the mixer different angles to blend.
            const int sign = a ? -1 : 1;
            j += std::string(i ? ", " : "") + R"({"bone": "b)" + std::to_string(i) + R"(", "property": "angle", "keys": [[0, 0], [0.5, )" +
                 std::to_string(20 * sign) + R"(], [1, 0]]}, {"bone": "b)" + std::to_string(i) +
                 R"(", "property": "position", "keys": [[0, 10, 0], [1, 12, 2]]})";
        }
        j += "]}";
    }
    return j + "]}";
}

// The first row is the bone's local pose; the second is its world transform, a 2 by 2 matrix with
// the world position in wx and wy.
struct PlainBone {
    float x, y, angle, sx = 1, sy = 1;
    float a, b, c, d, wx, wy;
};

// Expects ascending key times and a time not before the first. With keys at 0, 0.5, 1 and values
// 0, 20, 0, time 0.75 picks the second span, f is 0.5 and the result is 10.
float Sample3(const float* t, const float* v, float time) {
    // Three keys: the same search and interpolation the runtime does.
    int i = time < t[1] ? 0 : 1;
    if (time >= t[2]) return v[2];
    const float f = (time - t[i]) / (t[i + 1] - t[i]);
    return v[i] + (v[i + 1] - v[i]) * f;
}

// Times skeletons that sample two animations, blend them and build their meshes, then the same
// steps written out over arrays. The peer's constants repeat what SkeletonJson writes, so a change
// to one side needs the same change on the other or the ratio loses its meaning.
void BenchSkeletons() {
    constexpr int kCount = 200, kBones = 30;
    auto data = SkeletonData::FromJson(SkeletonJson(kBones), "bench", nullptr).value();
    std::vector<SkeletonView*> views;
    for (int i = 0; i < kCount; ++i) {
        auto* v = GameObject::Create("s" + std::to_string(i))->AddComponent<SkeletonView>();
        v->SetSkeletonData(data);
        v->player()->SetAnimation(0, "anim0", true);
        // Starting times run from 0 to 0.9 s in ten steps, so the skeletons are at different
        // points of the first animation.
        v->player()->Update(0.1f * static_cast<float>(i % 10));
        // The second animation takes over so slowly that the two mix in every measured frame.
        v->player()->SetAnimation(0, "anim1", true)->mixDuration = 1e9f;
        views.push_back(v);
    }
    long long allocations = 0;
    double ours = MicrosPerFrame([&] { AnimationSystem::Tick(kDt, kDt); }, &allocations);

    // Peer: per bone the setup pose, both animations sampled (angle and position), the blend,
    // the world transform, and one quad (corners, uvs, colours, indices) into plain arrays.
    const float kt[3] = {0, 0.5f, 1};
    const float angle0[3] = {0, 20, 0}, angle1[3] = {0, -20, 0};
    const float px[2] = {10, 12}, py[2] = {0, 2}, pt[2] = {0, 1};
    // The working memory of one skeleton: from and to take the two sampled poses, bones the
    // blended pose and its world transform, and the rest is the mesh.
    struct Plain {
        std::vector<PlainBone> bones, from, to;
        std::vector<Vector3> verts;
        std::vector<Vector2> uvs;
        std::vector<Color> colors;
        std::vector<int> indices;
        double time = 0, mix = 0;
    };
    std::vector<Plain> plain(kCount);
    // Sized ahead for 30 quads, 120 vertices and 180 indices, so the measured frames do not grow
    // the arrays.
    for (auto& p : plain) {
        p.bones.resize(kBones);
        p.from.resize(kBones);
        p.to.resize(kBones);
        p.verts.reserve(kBones * 4);
        p.uvs.reserve(kBones * 4);
        p.colors.reserve(kBones * 4);
        p.indices.reserve(kBones * 6);
    }
    double peer = MicrosPerFrame([&] {
        for (Plain& p : plain) {
            p.time += kDt;
            p.mix += kDt;
            const float t = static_cast<float>(std::fmod(p.time, 1.0));
            // The weight stays tiny, about 5.5e-9 after 330 frames, matching the huge mixDuration
            // above. The blend is still computed in full, and that is the cost being compared.
            const float m = static_cast<float>(p.mix / 1e9);
            for (int i = 0; i < kBones; ++i) {
                PlainBone& b = p.bones[i];
                b.x = i ? 10.f : 0.f, b.y = 0, b.angle = i ? 5.f : 0.f, b.sx = 1, b.sy = 1;  // setup
                PlainBone& f = p.from[i];
                PlainBone& g = p.to[i];
                // Both poses start from the setup pose, so the scale, which has no keys here,
                // still has a value to blend.
                f = b;
                g = b;
                f.angle = Sample3(kt, angle0, t);
                g.angle = Sample3(kt, angle1, t);
                // Both animations share the same position keys, so one result serves both: at t =
                // 0.5, x is 11.
                f.x = g.x = px[0] + (px[1] - px[0]) * (t - pt[0]) / (pt[1] - pt[0]);
                f.y = g.y = py[0] + (py[1] - py[0]) * (t - pt[0]) / (pt[1] - pt[0]);
                // Blends along the shorter way round: a difference of 350 would become -10. With
                // these keys the difference stays between -40 and 0, so only the test is paid for.
                float d = g.angle - f.angle;
                if (d > 180 || d < -180) d = std::remainder(d, 360.f);
                b.x = f.x + (g.x - f.x) * m;
                b.y = f.y + (g.y - f.y) * m;
                b.angle = f.angle + d * m;
                b.sx = f.sx + (g.sx - f.sx) * m;
                b.sy = f.sy + (g.sy - f.sy) * m;
            }
            // Clearing keeps the capacity, so refilling the mesh needs no new memory.
            p.verts.clear();
            p.uvs.clear();
            p.colors.clear();
            p.indices.clear();
            for (int i = 0; i < kBones; ++i) {
                PlainBone& b = p.bones[i];
                const float r = b.angle * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
                // The local matrix, rotation times scale. At 90 degrees and scale 1 it is about 0,
                // -1, 1, 0.
                const float la = cs * b.sx, lb = -sn * b.sy, lc = sn * b.sx, ld = cs * b.sy;
                if (i == 0) {
                    b.a = la, b.b = lb, b.c = lc, b.d = ld, b.wx = b.x, b.wy = b.y;
                } else {
                    // The parent's index is lower than the child's, so its world transform has
                    // already been computed in this frame.
                    const PlainBone& q = p.bones[(i - 1) / 2];
                    b.a = q.a * la + q.b * lc, b.b = q.a * lb + q.b * ld;
                    b.c = q.c * la + q.d * lc, b.d = q.c * lb + q.d * ld;
                    // The child's local position is turned and scaled by the parent's matrix
                    // before the parent's world position is added.
                    b.wx = q.a * b.x + q.b * b.y + q.wx, b.wy = q.c * b.x + q.d * b.y + q.wy;
                }
            }
            for (int i = 0; i < kBones; ++i) {
                const PlainBone& b = p.bones[i];
                const Vector2 corners[4] = {{-4, -2}, {4, -2}, {4, 2}, {-4, 2}};
                const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                const int base = static_cast<int>(p.verts.size());
                for (int k = 0; k < 4; ++k) {
                    const Vector2 c = corners[k];
                    p.verts.push_back({b.a * c.x + b.b * c.y + b.wx, b.c * c.x + b.d * c.y + b.wy, 0});
                    p.uvs.push_back(uv[k]);
                    p.colors.push_back(Color::white());
                }
                // Two triangles share the diagonal of each quad. For bone 2 the base is 8, giving
                // 8, 9, 10 and 10, 11, 8.
                for (int k : {0, 1, 2, 2, 3, 0}) p.indices.push_back(base + k);
            }
        }
    }, nullptr);
    Report("200 skeletons of 30 bones, two animations mixing", ours, peer, allocations);
    for (auto* v : views) Object::DestroyImmediate(v->gameObject());
}

// ---------- particles ----------

void BenchParticles() {
    constexpr int kCount = 50, kMax = 500;
    ParticleSystemSettings s;
    s.duration = 1;
    s.looping = true;
    s.startLifetime = 1;
    s.startSpeed = {1, 3};
    s.startSize = {0.5f, 1};
    // 500 particles a second that live one second settle at about 500 alive, which is also the
    // cap.
    s.rateOverTime = kMax;
    s.maxParticles = kMax;
    s.gravityModifier = 0.5f;
    s.shape = ParticleShapeType::Circle;
    s.sizeOverLifetimeEnabled = true;
    s.sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
    s.colorOverLifetimeEnabled = true;
    s.colorOverLifetime = Gradient({{Color(1, 1, 1), 0}, {Color(1, 0.5f, 0), 1}}, {{1, 0}, {0, 1}});
    s.playOnAwake = false;
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < kCount; ++i) {
        auto* ps = GameObject::Create("p" + std::to_string(i))->AddComponent<ParticleSystem>();
        // The settings object is reused with a new seed for each system. The peer later reads the
        // size and colour curves from it, so it must outlive this loop.
        s.randomSeed = static_cast<uint32_t>(i);
        ps->SetSettings(s);
        ps->Play();
        ps->Step(1.f);  // full: 500 live particles
        systems.push_back(ps);
    }
    long long allocations = 0;
    double ours = MicrosPerFrame([&] { AnimationSystem::Tick(kDt, kDt); }, &allocations);
    // Counted after the measured frames, so the report names what was really alive and not the
    // configured maximum.
    int alive = 0;
    for (auto* ps : systems) alive += ps->particleCount();

    // Peer: the same per-particle arithmetic on plain arrays, ageing out and emitting as many.
    struct Plain {
        // One particle is the same index in all ten arrays, so adding or removing one has to touch
        // every array.
        std::vector<float> px, py, vx, vy, age, life, size0, size;
        std::vector<Color> c0, c;
        // Holds the fraction of a particle still owed from earlier frames.
        double carry = 0;
        uint64_t rng = 1;
    };
    std::vector<Plain> plain(kCount);
    // A splitmix64 step. The top 24 bits of the result are divided by 2 to the 24th, which a float
    // holds exactly, so the value is at least 0 and below 1.
    auto rnd = [](uint64_t& st) {
        uint64_t z = (st += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<float>((z ^ (z >> 31)) >> 40) * (1.0f / 16777216.0f);
    };
    // Room for the maximum is reserved up front; the emission loop stops at kMax, so push_back
    // does not reallocate.
    for (auto& p : plain)
        for (auto* v : {&p.px, &p.py, &p.vx, &p.vy, &p.age, &p.life, &p.size0, &p.size}) v->reserve(kMax);
    for (auto& p : plain) {
        p.c0.reserve(kMax);
        p.c.reserve(kMax);
    }
    auto peerFrame = [&] {
        for (Plain& p : plain) {
            // Half gravity, as gravityModifier asks, already multiplied by the frame time: about
            // -0.082 units per second each frame.
            const float g = -9.81f * 0.5f * kDt;
            // Walks backwards because a dead particle is replaced by the last one. That one has a
            // higher index and was already advanced this frame, so it is neither skipped nor
            // advanced twice. An empty set ends the loop at once.
            for (size_t i = p.px.size(); i-- > 0;) {
                p.age[i] += kDt;
                if (p.age[i] >= p.life[i]) {
                    const size_t last = p.px.size() - 1;
                    for (auto* v : {&p.px, &p.py, &p.vx, &p.vy, &p.age, &p.life, &p.size0, &p.size}) {
                        (*v)[i] = (*v)[last];
                        v->pop_back();
                    }
                    p.c0[i] = p.c0[last];
                    p.c0.pop_back();
                    p.c[i] = p.c[last];
                    p.c.pop_back();
                    continue;
                }
                // The velocity changes before the position, so this frame's gravity already counts
                // in this frame's move.
                p.vy[i] += g;
                p.px[i] += p.vx[i] * kDt;
                p.py[i] += p.vy[i] * kDt;
                const float t = p.age[i] / p.life[i];
                // Scaled from the starting size, not the current one, or the shrinking would
                // compound. Halfway through its life a particle that began at 0.8 measures 0.4.
                p.size[i] = p.size0[i] * s.sizeOverLifetime.Evaluate(t);
                const Color k = s.colorOverLifetime.Evaluate(t);
                p.c[i] = {p.c0[i].r * k.r, p.c0[i].g * k.g, p.c0[i].b * k.b, p.c0[i].a * k.a};
            }
            // 500 a second is about 8.33 a frame. The carried fraction turns that into 8, 8 and
            // then 9 particles.
            p.carry += kMax * kDt;
            const int n = static_cast<int>(std::floor(p.carry));
            p.carry -= n;
            // Particles over the cap are dropped, not owed, since carry has already been reduced
            // by n.
            for (int k = 0; k < n && p.px.size() < kMax; ++k) {
                const float th = rnd(p.rng) * 6.2831853f;
                // The square root spreads the points evenly over the disc's area; a plain random
                // radius would crowd them at the centre.
                const float r = std::sqrt(1 - rnd(p.rng));
                const float speed = 1 + 2 * rnd(p.rng);
                p.px.push_back(std::cos(th) * r);
                p.py.push_back(std::sin(th) * r);
                // The velocity uses the same angle as the position, so particles fly outwards, at
                // a speed from 1 up to 3 as in startSpeed.
                p.vx.push_back(std::cos(th) * speed);
                p.vy.push_back(std::sin(th) * speed);
                p.age.push_back(0);
                p.life.push_back(1);
                const float s0 = 0.5f + 0.5f * rnd(p.rng);
                p.size0.push_back(s0);
                p.size.push_back(s0);
                p.c0.push_back(Color::white());
                p.c.push_back(Color::white());
            }
        }
    };
    // Sixty frames make one second, a full particle lifetime, so particles are being replaced as
    // well as moved once timing starts.
    for (int i = 0; i < 60; ++i) peerFrame();  // full, as the systems are
    double peer = MicrosPerFrame(peerFrame, nullptr);
    // The temporary string lives until Report returns, so the pointer taken from it stays valid
    // for the call.
    Report(("50 particle systems (" + std::to_string(alive / kCount) + " particles each)").c_str(), ours, peer, allocations);
    for (auto* ps : systems) Object::DestroyImmediate(ps->gameObject());
}

}  // namespace

// Runs the three benchmarks one after another. Each creates its own objects and destroys them
// before it returns, which keeps the shared Tick of the next one to its own load.
int main() {
    Runtime::Get().UseSteppedClock(kDt);
    std::printf("animation phase, %d frames of 1/60 s each\n", kFrames);
    BenchAnimators();
    BenchSkeletons();
    BenchParticles();
    Runtime::Get().Reset();
    return 0;
}
