// The animated overlay of a Zeus symbol: a skeletal view, a multiplier label (`times`) and a fly
// tool that carries the label away. On creation it finds the label (the first rich-text label
// on it or below it) and the fly tool (the first FlyTool on it or below it).
//
//   PlayRigAnimation(name)   plays `name` looping on track 1 (tracks are not emptied first);
//                            without a skeletal view it logs "skelecionGraphic == null"
//   PauseRigAniamtion()      empties every track from 0 up to and including the number of
//                            animations the skeleton has, with no mix
//   SetTimes(content)        the label's text
//   FlyPos(tarPos, time, cb) flies the fly tool from where it is to `tarPos`; on arrival the
//                            label goes back to its local origin with an empty text, then `cb`
#pragma once

#include <functional>
#include <string>

#include "platform/anim/SkeletonView.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/RichLabel.h"
#include "widgets/FlyTool.h"

namespace Tovela {

class SkelecionGraphicUtil : public Engine::Behaviour {
public:
    using Callback = std::function<void()>;

    template <class B>
    static void Reflect(B& b) {
        b.Field("skelecionGraphic", &SkelecionGraphicUtil::skelecionGraphic)
            .Field("times", &SkelecionGraphicUtil::times)
            .Field("flyTool", &SkelecionGraphicUtil::flyTool);
    }

    Engine::Ref<Engine::SkeletonView> skelecionGraphic;
    Engine::Ref<Engine::RichLabel> times;
    Engine::Ref<FlyTool> flyTool;

    void PlayRigAnimation(const std::string& name);
    void PauseRigAniamtion();
    void SetTimes(const std::string& content);
    void FlyPos(Engine::Vector3 tarPos, float time, Callback oncomplate);

    void Awake() override;

    // Sets the empty animation, with no mix, on tracks 0 … the skeleton's animation count (both
    // ends included): what pausing an overlay means for both symbol families.
    static void EmptyTracks(Engine::SkeletonView& view);
};

}  // namespace Tovela
