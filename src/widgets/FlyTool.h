// Flies its own scene object from a start to a target with an ease number (FlyToolStatic has
// the four flight shapes and what happens at the end). Only the newest flight is remembered in
// `tween`; a new flight does not stop one still running.
//
//   CancelFly()    kills the remembered flight where it is: no snap, no callback
//   CompleteFly()  runs the remembered flight's completion now (snap, callback), then kills it
//   disabling      kills the remembered flight like CancelFly
//
// Both stops act only on a flight still running: one that already completed is not completed
// (and called back) a second time.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace Tovela {

class FlyTool : public Engine::Behaviour {
public:
    using Callback = std::function<void()>;

    template <class B>
    static void Reflect(B& b) { b.Field("ease", &FlyTool::ease); }

    Engine::Ease ease = Engine::Ease::InOutCirc;
    std::shared_ptr<Engine::Tween> tween;

    void FlyPos(Engine::Vector3 startPos, Engine::Vector3 tarPos, float time, Callback oncomplate = {});
    void FlyLocalPos(Engine::Vector3 startPos, Engine::Vector3 tarPos, float time, Callback oncomplate = {});
    void FlyTF(Engine::Transform* start, Engine::Transform* tar, float time, Callback oncomplate = {});
    void FlyTFRandom(Engine::Transform* start, Engine::Transform* tar, float time, Callback oncomplate = {});
    void CancelFly();
    void CompleteFly();

    void OnDisable() override;
};

}  // namespace Tovela
