// A demonstration flight set up in a scene: `flyItem` flies from `start` to `target` in
// `time` seconds, eased by its own curve, without a callback.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "widgets/FlyToolAnimationCurve.h"

class DoTest : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("flyItem", &DoTest::flyItem).Field("start", &DoTest::start).Field("target", &DoTest::target).Field("time", &DoTest::time);
    }

    Engine::Ref<Tovela::FlyToolAnimationCurve> flyItem;
    Engine::Ref<Engine::Transform> start;
    Engine::Ref<Engine::Transform> target;
    float time = 0;

    // Logs an error and flies nothing when one of the three references is none.
    void Fly();
};
