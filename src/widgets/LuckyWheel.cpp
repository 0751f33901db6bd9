/*
 * Spins a wheel node through a small state machine that FixedUpdate advances. SwitchStart resets
 * the clock and arms a timer for the stop-ready state; FixedUpdate ramps the speed up, waits for
 * that state, then eases the wheel to the stored end angle. The speeds and times must be set
 * before SwitchStart, which hands `_minTime` to its timer.
 */
#include "widgets/LuckyWheel.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"

using namespace Engine;

float LuckyWheel::NormalizeEndAngle(float angle) { return -720.f - std::fmod(std::fabs(angle), 360.f); }

void LuckyWheel::Init(int velocity, int noneVelocity, float accelerateTime, float minTime) {
    _velocity = velocity;
    _noneVelocity = noneVelocity;
    _accelerateTime = accelerateTime;
    _minTime = minTime;
}

void LuckyWheel::SwitchStart(float endAngle, Callback onFinish) {
    _state = State::Start;
    _time = 0;
    SetEndAngle(endAngle);
    _onFinish = std::move(onFinish);
    // Drops a timer left from an earlier spin, so the pending stop-ready is timed from this start.
    CancelInvoke();
    Invoke([this] { SwitchStopReady(); }, _minTime);
}

void LuckyWheel::SwitchStop() {
    _state = State::Stop;
    CancelInvoke();
    _time = 0;
    SetAngle(_endAngle);
    Finish();
}

void LuckyWheel::SwitchNone() {
    _state = State::None;
    CancelInvoke();
}

float LuckyWheel::Angle() const { return node ? node->eulerAngles().z : 0.f; }

void LuckyWheel::SetAngle(float angle) {
    if (node) node->SetEulerAngles({0, 0, angle});
}

void LuckyWheel::Turn(float clockwiseDegrees) {
    if (node) node->Rotate({0, 0, -clockwiseDegrees});
}

float LuckyWheel::GetCurClockwiseAngle() const { return std::fmod(Angle() - 360.f, 360.f); }

void LuckyWheel::Finish() {
    // The callback may start the next spin; that spin's callback must survive.
    Callback cb = std::move(_onFinish);
    _onFinish = nullptr;
    if (cb) cb();
}

void LuckyWheel::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    switch (_state) {
        case State::Stop: return;
        case State::None: Turn(static_cast<float>(_noneVelocity) * dt); return;
        case State::End:
            _time += dt;
            _tempAngle = Mathf::Lerp(_tempAngle, _endAngle, 2 * dt);
            SetAngle(_tempAngle);
            if (std::fabs(_tempAngle - _endAngle) <= 1) {
                // Set before Finish: the callback may call SwitchStart, and a later write would
                // stop the new spin.
                _state = State::Stop;
                Finish();
            }
            return;
        case State::Start:
        case State::StopReady:
            _time += dt;
            // Half a second into a 2 s ramp the factor is 0.25, so velocity 300 turns at 75
            // degrees per second.
            _factor = std::min(_time / _accelerateTime, 1.f);
            Turn(_factor * static_cast<float>(_velocity) * dt);
            break;
    }
    if (_state == State::StopReady && _time > _minTime) {
        _state = State::End;
        // A z angle of 270 becomes −90; with the end angle −810 the wheel still has 720 degrees to
        // travel.
        _tempAngle = GetCurClockwiseAngle();
    }
}
