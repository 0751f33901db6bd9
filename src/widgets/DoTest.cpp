/*
 * Launches one flight between positions read once, so moving `start` or `target` afterwards does
 * not redirect it.
 */
#include "widgets/DoTest.h"

#include "platform/engine/Log.h"

void DoTest::Fly() {
    if (!flyItem || !start || !target) {
        Engine::Log::Error("DoTest '" + name() + "': flyItem, start and target must all be set; nothing flies");
        return;
    }
    const Engine::Vector3 from = start->position();
    flyItem->transform()->SetPosition(from);
    flyItem->FlyPos(from, target->position(), time);
}
