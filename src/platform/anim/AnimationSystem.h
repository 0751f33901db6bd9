// The engine's animation phase: once per frame, after frame tasks and timed calls and before
// LateUpdate (so script changes of the frame are seen, and LateUpdate sees the new pose),
// every enabled animation component moves on, in stages:
//
//   1. animators         apply their clips (they may drive skeletal views)
//   2. skeletal views    advance their own state or follow their animator, pose, rebuild meshes
//   3. particle systems  emit and simulate
//
// Inside a stage, components tick in the order they were enabled. A component disabled or
// destroyed during the phase is skipped from then on; one enabled during it ticks from the next
// frame. The phase walks plain lists and allocates nothing in steady state.
#pragma once

namespace Engine {

class Object;

class AnimationSystem {
public:
    enum class Stage { Animators = 0, Skeletons = 1, Particles = 2 };

    class Client {
    public:
        virtual ~Client() = default;
        // `scaled` and `unscaled` are this frame's deltaTime and unscaledDeltaTime.
        virtual void AnimationTick(float scaled, float unscaled) = 0;
        // The component itself, kept alive while it ticks (a callback may destroy it).
        virtual Object& animationObject() = 0;
    };

    static void Add(Stage stage, Client* client);
    static void Remove(Stage stage, Client* client);
    // Runs one phase now (the frame hook calls this).
    static void Tick(float scaled, float unscaled);
};

}  // namespace Engine
