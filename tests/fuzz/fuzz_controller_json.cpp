// Feeds arbitrary bytes to the animator controller reader (and the clip reader), then runs what
// was accepted on an object: every parameter set, every state played and cross-faded, time
// moved on in short, zero and very long steps. Nothing may crash; a refused document must say
// why.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<Engine::AnimationClip> clip = [] {
        Engine::Log::ClearSinks();
        auto c = Engine::AnimationClip::Create();
        c->SetName("clip");
        c->wrapMode = Engine::AnimationWrapMode::PingPong;
        c->SetCurve("", "Transform", "localPosition.x", Engine::AnimationCurve::Linear(0, 0, 1, 10));
        c->SetCurve("child", "GameObject", "active", Engine::AnimationCurve::Constant(0, 1, 1));
        c->AddEvent({0.5f, "Missing", "x", 0, 0});
        return c;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes as a clip: a clip document that reads must sample without trouble.
    if (auto own = Engine::AnimationClip::FromJson(text, "fuzz"); own) {
        auto* target = Engine::GameObject::Create("clip-target");
        own.value()->SampleAnimation(target, 0.3f);
        own.value()->SampleAnimation(target, 1e9f);
        Engine::Object::DestroyImmediate(target);
    } else if (own.error().empty()) {
        std::abort();
    }

    auto r = Engine::RuntimeAnimatorController::FromJson(text, "fuzz",
                                                         [](const std::string& name) { return name.size() % 2 ? clip : nullptr; });
    if (!r) {
        if (r.error().empty()) std::abort();
        return 0;
    }
    auto controller = r.value();
    auto* go = Engine::GameObject::Create("fuzz");
    Engine::GameObject::Create("child", go->transform());
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetRuntimeAnimatorController(controller);
    const float steps[] = {0.016f, 0, 0.5f, 3, 1e5f};
    for (const auto& p : controller->parameters) {
        animator->SetTrigger(p.name);
        animator->SetBool(p.name, true);
        animator->SetFloat(p.name, 3);
        animator->SetInteger(p.name, 7);
        animator->Update(0.1f);
    }
    for (int layer = 0; layer < animator->layerCount(); ++layer) {
        animator->SetLayerWeight(layer, 0.5f);
        for (const auto& s : controller->layers[static_cast<size_t>(layer)].states) {
            animator->Play(s.name, layer, 0.25f);
            for (float dt : steps) animator->Update(dt);
            animator->CrossFade(s.name, 0.3f, layer);
            animator->Update(0.1f);
            (void)animator->GetCurrentAnimatorStateInfo(layer).normalizedTime;
            (void)animator->GetNextAnimatorStateInfo(layer).length;
        }
    }
    Engine::Object::DestroyImmediate(go);
    return 0;
}
