// The cost of one frame with many ticking components and many suspended frame tasks, printed
// per component and per task, beside a plain loop of virtual calls over the same count (the
// floor any per-frame dispatch pays). The peer's hook is defined in another translation unit,
// as every component's is, so that the compiler cannot inline it into the loop.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Task.h"
#include "engine/PlainTicker.h"

using namespace Engine;

namespace {

class Ticker : public Behaviour {
public:
    long long ticks = 0;
    void Update() override { ++ticks; }
};

struct Never {
    bool IsDone() const { return false; }
};

Task Sleeper(std::shared_ptr<Never> op) { co_await op; }

// The same loop with the call inlined: what the compiler makes of a virtual call whose only
// target it can see. Printed beside the peer so that the two are not mistaken for each other.
struct InlinedTicker {
    virtual ~InlinedTicker() = default;
    virtual void Update() { ++ticks; }
    long long ticks = 0;
};

double SecondsPerFrame(int frames) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) Runtime::Get().Step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

}  // namespace

int main() {
    constexpr int kCount = 10000;
    constexpr int kFrames = 200;
    auto& rt = Runtime::Get();
    rt.UseSteppedClock(1.0 / 60.0);

    double empty = SecondsPerFrame(kFrames);

    for (int i = 0; i < kCount; ++i) GameObject::Create("T")->AddComponent<Ticker>();
    rt.Step();  // Start for all
    double withTickers = SecondsPerFrame(kFrames);

    auto host = GameObject::Create("Host")->AddComponent<Ticker>();
    auto never = std::make_shared<Never>();
    for (int i = 0; i < kCount; ++i) host->StartTask(Sleeper(never));
    double withTasks = SecondsPerFrame(kFrames);

    std::vector<std::unique_ptr<PlainTicker>> plain;
    for (int i = 0; i < kCount; ++i) plain.push_back(MakePlainTicker());
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f)
        for (auto& p : plain) p->Update();
    double plainFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kFrames;

    std::vector<std::unique_ptr<InlinedTicker>> inlined;
    for (int i = 0; i < kCount; ++i) inlined.push_back(std::make_unique<InlinedTicker>());
    t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f)
        for (auto& p : inlined) p->Update();
    double inlinedFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kFrames;

    double perComponent = (withTickers - empty) / kCount;
    double perTask = (withTasks - withTickers) / kCount;
    double perPlain = plainFrame / kCount;
    std::printf("engine frame: %d ticking components, %d suspended tasks\n", kCount, kCount);
    std::printf("  empty frame                 %10.2f us\n", empty * 1e6);
    std::printf("  per ticking component       %10.1f ns (Update + Start/Fixed/Late checks)\n", perComponent * 1e9);
    std::printf("  per suspended task          %10.1f ns (one readiness check per frame)\n", perTask * 1e9);
    std::printf("  peer: plain virtual call    %10.1f ns\n", perPlain * 1e9);
    std::printf("  ratio component / peer      %10.1fx\n", perPlain > 0 ? perComponent / perPlain : 0.0);
    std::printf("  (inlined increment, no call %10.1f ns, ratio %.1fx)\n", inlinedFrame / kCount * 1e9,
                inlinedFrame > 0 ? perComponent / (inlinedFrame / kCount) : 0.0);
    std::printf("  full frame                  %10.2f us\n", withTasks * 1e6);
    rt.Reset();
    return 0;
}
