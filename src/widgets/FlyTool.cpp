#include "widgets/FlyTool.h"

#include "platform/engine/Transform.h"
#include "platform/tween/Tweener.h"
#include "widgets/FlyToolStatic.h"

namespace Tovela {

using Engine::Transform;
using Engine::Vector3;

void FlyTool::FlyPos(Vector3 startPos, Vector3 tarPos, float time, Callback oncomplate) {
    tween = FlyToolStatic::FlyPos(transform(), startPos, tarPos, time, ease, std::move(oncomplate));
}

void FlyTool::FlyLocalPos(Vector3 startPos, Vector3 tarPos, float time, Callback oncomplate) {
    tween = FlyToolStatic::FlyLocalPos(transform(), startPos, tarPos, time, ease, std::move(oncomplate));
}

void FlyTool::FlyTF(Transform* start, Transform* tar, float time, Callback oncomplate) {
    tween = FlyToolStatic::FlyTF(transform(), start, tar, time, ease, std::move(oncomplate));
}

void FlyTool::FlyTFRandom(Transform* start, Transform* tar, float time, Callback oncomplate) {
    tween = FlyToolStatic::FlyTFRandom(transform(), start, tar, time, ease, std::move(oncomplate));
}

void FlyTool::CancelFly() {
    // Forgotten before the kill, so that nothing the kill sets off can see it still remembered.
    auto flight = std::move(tween);
    tween = nullptr;
    if (flight) flight->Kill(false);
}

void FlyTool::CompleteFly() {
    // The callback may start the next flight on this tool; that one must survive the kill.
    auto flight = std::move(tween);
    tween = nullptr;
    if (!flight || !flight->IsActive()) return;
    flight->Complete(true);
    flight->Kill(false);
}

void FlyTool::OnDisable() { CancelFly(); }

}  // namespace Tovela
