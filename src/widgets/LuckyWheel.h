// The lucky wheel: idles, spins up, and comes to rest at an angle decided elsewhere after a
// minimum spin time, then calls back once. It is driven by the fixed-step tick.
//
// Angles are rotations of `node` about the view axis (z), in degrees. The wheel always turns
// clockwise on screen, a negative rotation. Writing `EndAngle` = a stores
// −720 − (|a| mod 360): the wheel rests turned clockwise by |a| mod 360 from its rest
// orientation (90, −90 and 450 all rest at the same place), after travelling clockwise more than
// one and less than three turns from where it starts to slow down.
//
// States: None (idle spin at `_noneVelocity`) → SwitchStart → Start (a linear ramp to
// `_velocity` over `_accelerateTime`) → after `_minTime` → StopReady → End (each step closes
// 2 × dt of the angle left, about 4 % at 0.02 s) → within one degree → Stop, callback.
// SwitchStop from any state snaps exactly to the end angle and calls back; SwitchNone returns
// to the idle spin without calling back and cancels the pending stop-ready, so an idle wheel
// never starts to slow down by itself. A spin's callback is called at most once.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"

class LuckyWheel : public Engine::Behaviour {
public:
    enum class State { None = 0, Start = 1, StopReady = 2, End = 3, Stop = 4 };
    using Callback = std::function<void()>;

    template <class B>
    static void Reflect(B& b) {
        using W = LuckyWheel;
        b.Field("node", &W::node)
            .Field("_velocity", &W::_velocity)
            .Field("_noneVelocity", &W::_noneVelocity)
            .Field("_accelerateTime", &W::_accelerateTime)
            .Field("_minTime", &W::_minTime)
            .Field("_state", &W::_state)
            .Field("_tempAngle", &W::_tempAngle)
            .Field("_time", &W::_time)
            .Field("_factor", &W::_factor)
            .Field("_endAngle", &W::_endAngle);
    }
    // The stored form of an end angle: a value in (−1080, −720].
    static float NormalizeEndAngle(float angle);

    Engine::Ref<Engine::Transform> node;
    int _velocity = 0;
    int _noneVelocity = 0;
    float _accelerateTime = 0;
    float _minTime = 0;
    Callback _onFinish;
    State _state = State::None;
    float _tempAngle = 0;
    float _time = 0;
    float _factor = 0;
    float _endAngle = 0;

    void Init(int velocity, int noneVelocity, float accelerateTime, float minTime);
    void SwitchStart(float endAngle, Callback onFinish);
    void SwitchStopReady() { _state = State::StopReady; }
    void SwitchStop();
    void SwitchNone();
    float EndAngle() const { return _endAngle; }
    void SetEndAngle(float angle) { _endAngle = NormalizeEndAngle(angle); }
    // The wheel's rotation as a clockwise turn, in (−360, 0].
    float GetCurClockwiseAngle() const;

    void FixedUpdate() override;

private:
    float Angle() const;
    void SetAngle(float angle);
    void Turn(float clockwiseDegrees);
    void Finish();
};
