// Frame time as the frame loop sets it. Scaled time stops at timeScale 0; unscaled and real
// time go on.
#pragma once

namespace Engine {

struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    double time = 0;
    double unscaledTime = 0;
    double realtime = 0;
    long long frameCount = 0;
    float maximumDeltaTime = 1.f / 3.f;
    int maximumFixedSteps = 0;  // 0: follow the maximum allowed timestep (see Time)
    bool inFixed = false;
};

class Time {
public:
    static float deltaTime() { return s.deltaTime; }
    static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
    static float fixedDeltaTime() { return s.fixedDeltaTime; }
    static void SetFixedDeltaTime(float v) { s.fixedDeltaTime = v; }
    static float timeScale() { return s.timeScale; }
    // A scale that is not a finite number of 0 or more is refused with a warning and the old
    // scale stays: NaN would poison every scaled time, and a negative scale has no meaning.
    static void SetTimeScale(float v);
    static float time() { return static_cast<float>(s.time); }
    static double timeAsDouble() { return s.time; }
    static float unscaledTime() { return static_cast<float>(s.unscaledTime); }
    static float realtimeSinceStartup() { return static_cast<float>(s.realtime); }
    static double realtimeSinceStartupAsDouble() { return s.realtime; }
    static long long frameCount() { return s.frameCount; }
    // The longest frame that scaled time counts (a stall does not run hundreds of fixed steps).
    static float maximumDeltaTime() { return s.maximumDeltaTime; }
    static void SetMaximumDeltaTime(float v) { s.maximumDeltaTime = v; }
    // The most fixed steps one frame runs; scaled time beyond them is dropped, so a huge time
    // scale or a tiny fixed step cannot hold a frame for ever. By default (0) the steps of one
    // frame cover at most maximumDeltaTime of scaled time (the maximum allowed timestep) plus
    // the part of a step carried over, which at a time scale of 1 never drops anything; a
    // positive number sets the limit itself.
    static int maximumFixedSteps() { return s.maximumFixedSteps; }
    static void SetMaximumFixedSteps(int v) { s.maximumFixedSteps = v < 0 ? 0 : v; }
    // The limit in force: at least 1, and by default at most kFixedStepCeiling.
    static int FixedStepLimit();
    static constexpr int kFixedStepCeiling = 1000;
    // True inside the fixed-step phase (Time::deltaTime then reads the fixed step).
    static bool inFixedTimeStep() { return s.inFixed; }

private:
    friend class Runtime;
    static inline TimeState s;
};

}  // namespace Engine
