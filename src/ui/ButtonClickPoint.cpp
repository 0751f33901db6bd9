/*
 * On a click, calls copies of the two callbacks, so either may reassign its own field while
 * running.
 */
#include "ui/ButtonClickPoint.h"

namespace Tovela {

void ButtonClickPoint::OnPointerClick(Engine::PointerEventData& eventData) {
    if (auto fn = OnPointClick) fn(eventData.pressPosition);
    if (auto fn = OnPointClickWordlPosition) fn(eventData.pointerPressRaycast.worldPosition);
}

}  // namespace Tovela
