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
    bool inFixed = false;
};

class Time {
public:
    static float deltaTime() { return s.deltaTime; }
    static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
    static float fixedDeltaTime() { return s.fixedDeltaTime; }
    static void SetFixedDeltaTime(float v) { s.fixedDeltaTime = v; }
    static float timeScale() { return s.timeScale; }
    static void SetTimeScale(float v) { s.timeScale = v < 0 ? 0 : v; }
    static float time() { return static_cast<float>(s.time); }
    static double timeAsDouble() { return s.time; }
    static float unscaledTime() { return static_cast<float>(s.unscaledTime); }
    static float realtimeSinceStartup() { return static_cast<float>(s.realtime); }
    static double realtimeSinceStartupAsDouble() { return s.realtime; }
    static long long frameCount() { return s.frameCount; }
    // The longest frame that scaled time counts (a stall does not run hundreds of fixed steps).
    static float maximumDeltaTime() { return s.maximumDeltaTime; }
    static void SetMaximumDeltaTime(float v) { s.maximumDeltaTime = v; }
    // True inside the fixed-step phase (Time::deltaTime then reads the fixed step).
    static bool inFixedTimeStep() { return s.inFixed; }

private:
    friend class Runtime;
    static inline TimeState s;
};

}  // namespace Engine
