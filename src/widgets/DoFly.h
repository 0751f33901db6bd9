// Runs the demonstration flights of a scene: every DoTest of `dotest`, in order.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "widgets/DoTest.h"

class DoFly : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) { b.Field("dotest", &DoFly::dotest); }

    std::vector<Engine::Ref<DoTest>> dotest;

    // Entries that are none are skipped.
    void DoFlyTest();
};
