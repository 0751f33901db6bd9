// The cost of running tweens, beside hand-written loops doing the same work in the same run:
//
//   1. 10,000 running tweens of mixed kinds (local moves, scales, rotations, image colours,
//      anchored positions, floats through a getter and a setter): time per frame, against one
//      loop that eases and writes the same values to the same objects; and the heap
//      allocations made per frame once they run (counted by this program's operator new).
//   2. 100,000 short tweens created, run and finished within one second of frames, against
//      the same number of plain records allocated, eased and freed.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/tween/EaseManager.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {
std::atomic<long long> allocations{0};
}

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

constexpr int kTweens = 10000;
constexpr int kFrames = 200;
constexpr float kLong = 1000;  // no tween ends while measured
constexpr Ease kEase = Ease::InOutQuad;

struct Targets {
    std::vector<Transform*> transforms;
    std::vector<RectTransform*> rects;
    std::vector<Image*> images;
    std::vector<float> floats;
};

Targets Make() {
    Targets t;
    t.floats.assign(kTweens, 0.f);
    for (int i = 0; i < kTweens; ++i) {
        switch (i % 6) {
            case 0:
            case 1:
            case 2: t.transforms.push_back(GameObject::Create("t")->transform()); break;
            case 3: {
                auto* rect = RectTransform::Create("r");
                t.rects.push_back(rect);
                t.images.push_back(rect->gameObject()->AddComponent<Image>());
                break;
            }
            case 4: t.rects.push_back(RectTransform::Create("a")); break;
            default: break;  // a float
        }
    }
    return t;
}

// Starts one tween per slot, of six kinds in turn.
void StartTweens(Targets& t) {
    size_t tr = 0, rect = 0, img = 0;
    for (int i = 0; i < kTweens; ++i) {
        switch (i % 6) {
            case 0: TweenShortcuts::DOLocalMove(t.transforms[tr++], {100, 50, 0}, kLong)->SetEase(kEase); break;
            case 1: TweenShortcuts::DOScale(t.transforms[tr++], 3, kLong)->SetEase(kEase); break;
            case 2: TweenShortcuts::DOLocalRotate(t.transforms[tr++], {0, 0, 170}, kLong)->SetEase(kEase); break;
            case 3:
                TweenShortcuts::DOColor(t.images[img++], Color(0, 0, 1, 0.5f), kLong)->SetEase(kEase);
                ++rect;
                break;
            case 4: TweenShortcuts::DOAnchorPos(t.rects[rect++], {40, 80}, kLong)->SetEase(kEase); break;
            default: {
                float* f = &t.floats[static_cast<size_t>(i)];
                Tweens::To([f] { return *f; }, [f](float v) { *f = v; }, 10.f, kLong)->SetEase(kEase);
                break;
            }
        }
    }
}

// The peer: the same eases and writes, by hand, on the same objects.
// Each object keeps its own elapsed time and is eased on its own, as each tween is.
struct Hand {
    Targets* t;
    std::vector<double> elapsed = std::vector<double>(kTweens, 0.0);
    void Frame(float dt) {
        size_t tr = 0, rect = 0, img = 0;
        for (int i = 0; i < kTweens; ++i) {
            double& time = elapsed[static_cast<size_t>(i)];
            time += dt;
            const float e = EaseManager::Evaluate(kEase, static_cast<float>(time), kLong);
            switch (i % 6) {
                case 0: t->transforms[tr++]->SetLocalPosition(Vector3(100, 50, 0) * e); break;
                case 1: t->transforms[tr++]->SetLocalScale(Vector3::one() + Vector3(2, 2, 2) * e); break;
                case 2: t->transforms[tr++]->SetLocalRotation(Quaternion::Euler(0, 0, 170 * e)); break;
                case 3: {
                    Color from = Color::white(), to(0, 0, 1, 0.5f);
                    t->images[img++]->color = from + (to - from) * e;
                    ++rect;
                    break;
                }
                case 4: t->rects[rect++]->SetAnchoredPosition(Vector2(40, 80) * e); break;
                default: t->floats[static_cast<size_t>(i)] = 10 * e; break;
            }
        }
    }
};

}  // namespace

int main() {
    auto& rt = Runtime::Get();
    rt.UseSteppedClock(1.0 / 60.0);

    // Each figure is the best of a few rounds, taken in turns, so that other work on the
    // machine weighs on both sides alike.
    constexpr int kRounds = 5;
    constexpr int kPerRound = kFrames / kRounds;
    auto best = [](double a, double b) { return a < b ? a : b; };

    Targets targets = Make();
    rt.Step();
    double empty = 1e9;
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = Clock::now();
        for (int f = 0; f < kPerRound; ++f) rt.Step();
        empty = best(empty, Seconds(t0) / kPerRound);
    }

    StartTweens(targets);
    for (int f = 0; f < 3; ++f) rt.Step();  // start values read, lists settled
    Hand hand{&targets};
    double withTweens = 1e9, handFrame = 1e9;
    long long allocated = 0;
    for (int r = 0; r < kRounds; ++r) {
        const long long before = allocations.load();
        auto t0 = Clock::now();
        for (int f = 0; f < kPerRound; ++f) rt.Step();
        withTweens = best(withTweens, Seconds(t0) / kPerRound);
        allocated += allocations.load() - before;
        t0 = Clock::now();
        for (int f = 0; f < kPerRound; ++f) hand.Frame(1.f / 60);
        handFrame = best(handFrame, Seconds(t0) / kPerRound);
    }
    const long long perFrame = allocated / kFrames;
    const int running = Tweens::TotalPlayingTweens();
    Tweens::KillAll();
    rt.Step();

    const double tweenCost = withTweens - empty;
    std::printf("tweens: %d running (mixed kinds), %d frames\n", running, kFrames);
    std::printf("  tween phase per frame         %10.1f us\n", tweenCost * 1e6);
    std::printf("  peer: hand-written loop       %10.1f us\n", handFrame * 1e6);
    std::printf("  ratio tweens / peer           %10.2fx (bar: 3x)\n", handFrame > 0 ? tweenCost / handFrame : 0.0);
    std::printf("  heap allocations per frame    %10lld (bar: 0)\n", perFrame);

    // 100,000 short tweens within one second of frames.
    constexpr int kShort = 100000;
    std::vector<float> values(kShort, 0.f);
    rt.Step();
    auto t0 = Clock::now();
    for (int i = 0; i < kShort; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.25f + 0.5f * static_cast<float>(i % 100) / 100)
            ->SetEase(kEase);
    }
    const double created = Seconds(t0);
    int frames = 0;
    while (Tweens::TotalActiveTweens() > 0 && frames < 60) {
        rt.Step();
        ++frames;
    }
    const double shortTotal = Seconds(t0);
    bool allDone = Tweens::TotalActiveTweens() == 0;
    for (float v : values) allDone = allDone && v == 1.f;

    struct Plain {
        float* value;
        float duration, elapsed = 0;
    };
    t0 = Clock::now();
    std::vector<std::unique_ptr<Plain>> plain;
    plain.reserve(kShort);
    for (int i = 0; i < kShort; ++i)
        plain.push_back(std::make_unique<Plain>(Plain{&values[static_cast<size_t>(i)], 0.25f + 0.5f * static_cast<float>(i % 100) / 100}));
    for (int f = 0; f < frames; ++f)
        for (auto& p : plain)
            if (p && (p->elapsed += 1.f / 60) >= 0) {
                *p->value = EaseManager::Evaluate(kEase, p->elapsed, p->duration);
                if (p->elapsed >= p->duration) p.reset();
            }
    const double plainTotal = Seconds(t0);
    std::printf("short tweens: %d created, run and finished in %d frames of 1/60 s (%s)\n", kShort, frames,
                allDone ? "all at their end values" : "NOT all finished");
    std::printf("  creating                      %10.1f ms\n", created * 1e3);
    std::printf("  creating, running, finishing  %10.1f ms\n", shortTotal * 1e3);
    std::printf("  peer: plain records by hand   %10.1f ms\n", plainTotal * 1e3);
    std::printf("  ratio tweens / peer           %10.2fx\n", plainTotal > 0 ? shortTotal / plainTotal : 0.0);
    rt.Reset();
    return 0;
}
