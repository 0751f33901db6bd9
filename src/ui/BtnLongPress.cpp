/*
 * Tells long presses from clicks by timing the hold in Update. The pointer handlers share isDown,
 * which runs the timing, and isPress, which makes the next click be swallowed.
 */
#include "ui/BtnLongPress.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Tovela {

using namespace Engine;

void BtnLongPress::Start() { btn = GetComponent<Button>(); }

bool BtnLongPress::Disabled() const {
    const Button* b = btn.Get();
    return b && !b->IsInteractable();
}

void BtnLongPress::Update() {
    if (Disabled() || !isDown) return;
    downTime += Time::deltaTime();
    if (downTime <= pressDurationTime) return;
    isPress = true;
    timer -= Time::deltaTime();
    if (timer > 0) return;
    // Clearing isDown stops the timing, so onPress fires once per hold, while isPress stays set
    // for OnPointerClick.
    isDown = false;
    timer = 0.1f;
    onPress.Invoke();
}

void BtnLongPress::OnPointerDown(PointerEventData&) {
    isDown = true;
    downTime = 0;
}

void BtnLongPress::OnPointerUp(PointerEventData&) {
    if (isDown) {
        // Released before onPress fired: not a long press after all.
        isPress = false;
        // The countdown may be partly used, so it is refilled for the next press.
        timer = 0.1f;
    }
    isDown = false;
    onClickUp.Invoke();
}

void BtnLongPress::OnPointerExit(PointerEventData&) {
    isDown = false;
    isPress = false;
    timer = 0.1f;
}

void BtnLongPress::OnPointerClick(PointerEventData&) {
    if (Disabled()) return;
    if (isPress) {
        isPress = false;
        return;
    }
    onClick.Invoke();
}

}  // namespace Tovela
