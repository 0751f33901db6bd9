#include "widgets/PlayBlink.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Tovela {

using Engine::Vector3;

void PlayBlink::Start() {
    if (lookedForAnimator_) return;
    lookedForAnimator_ = true;
    animator = GetComponent<Engine::Animator>();
}

void PlayBlink::Play() {
    gameObject()->SetActive(true);
    StopRepeating();
    curBlickCount = 0;
    transform()->SetLocalScale(Vector3::one());
    one = true;
    // A Play before the first frame (an object activated by this very call) still finds the
    // animator: the lookup of the first frame is done now.
    Start();
    if (animator) animator->Play("show", 0, 0.f);
    repeating_ = InvokeRepeating([this] { ChangeScale(); }, 0.f, timeInterval);
}

void PlayBlink::ChangeScale() {
    if (one) {
        one = false;
        transform()->SetLocalScale(Vector3::one());
        return;
    }
    one = true;
    transform()->SetLocalScale(Vector3::zero());
    curBlickCount += 1;
    if (curBlickCount < blinkCount) return;
    if (endShow) transform()->SetLocalScale(Vector3::one());
    StopRepeating();
}

void PlayBlink::OnDisable() {
    transform()->SetLocalScale(Vector3::zero());
    StopRepeating();
}

void PlayBlink::StopRepeating() {
    if (repeating_) CancelInvoke(repeating_);
    repeating_ = 0;
}

}  // namespace Tovela
