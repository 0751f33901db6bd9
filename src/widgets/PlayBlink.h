// Makes its scene object blink: the local scale toggles between one and zero every
// `timeInterval` seconds, `blinkCount` hides in all, through a repeating timed call of this
// component. With `endShow` the last hide is undone in the same step, so the object ends
// visible (and with `blinkCount` 1 it is never drawn hidden); without it the object ends
// hidden. With the defaults: visible 0.4 s, hidden 0.4 s, visible, hidden, visible, and at 2.0 s
// it ends visible.
//
// `Play` restarts the cycle from the beginning (and plays the animator's state "show" when the
// object has an animator); disabling the component hides the object and stops the cycle.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class PlayBlink : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<PlayBlink>& b) {
        b.Field("timeInterval", &PlayBlink::timeInterval)
            .Field("blinkCount", &PlayBlink::blinkCount)
            .Field("curBlickCount", &PlayBlink::curBlickCount)
            .Field("endShow", &PlayBlink::endShow)
            .Field("one", &PlayBlink::one)
            .Field("animator", &PlayBlink::animator);
    }

    float timeInterval = 0.4f;  // seconds per visible or hidden phase
    int blinkCount = 3;         // hides in one cycle
    int curBlickCount = 0;      // hides so far
    bool endShow = true;        // leave the object visible at the end
    bool one = true;            // the next toggle shows (true) or hides (false)
    Engine::Ref<Engine::Animator> animator;

    void Play();
    // The repeating step of the cycle.
    void ChangeScale();

    void Start() override;
    void OnDisable() override;

private:
    void StopRepeating();
    int repeating_ = 0;  // the id of the pending repeating step, 0 when none
    bool lookedForAnimator_ = false;
};

}  // namespace Tovela
