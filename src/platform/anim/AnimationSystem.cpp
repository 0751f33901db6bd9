/*
 * Ticks the registered animation clients stage by stage. Add hooks Tick into the frame loop on
 * first use and appends to a stage's list. Remove only blanks the entry, and Tick drops the blanks
 * once it has walked that stage.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"

namespace Engine {

namespace {

struct Lists {
    std::vector<AnimationSystem::Client*> stage[3];
    bool holes[3] = {false, false, false};
    bool hooked = false;
};

Lists& State() {
    static Lists l;
    return l;
}

}  // namespace

void AnimationSystem::Add(Stage stage, Client* client) {
    Lists& l = State();
    if (!l.hooked) {
        // The frame loop keeps hooks across Reset, so one registration serves the process.
        l.hooked = true;
        Runtime::Get().AddFrameHook(FramePhase::AfterTasks, [] { Tick(Time::deltaTime(), Time::unscaledDeltaTime()); });
    }
    l.stage[static_cast<int>(stage)].push_back(client);
}

void AnimationSystem::Remove(Stage stage, Client* client) {
    Lists& l = State();
    const int s = static_cast<int>(stage);
    // Erasing here would shift the entries under a walk that Tick may be making.
    for (auto& c : l.stage[s])
        if (c == client) {
            c = nullptr;
            l.holes[s] = true;
        }
}

void AnimationSystem::Tick(float scaled, float unscaled) {
    Lists& l = State();
    for (int s = 0; s < 3; ++s) {
        auto& list = l.stage[s];
        // Entries added to this stage during the walk lie past count and wait for the next Tick.
        // The index stays good when push_back moves the storage.
        const size_t count = list.size();
        for (size_t i = 0; i < count; ++i)
            if (Client* c = list[i]) {
                auto keep = c->animationObject().shared_from_this();
                c->AnimationTick(scaled, unscaled);
            }
        if (l.holes[s]) {
            std::erase(list, nullptr);
            l.holes[s] = false;
        }
    }
}

}  // namespace Engine
