// One cell of a single-reel board: an icon, a background, a size multiplier (how many unit
// cells tall the symbol is) and at most one animated overlay at a time.
//
//   AddChild(child, layer)   attaches `child` as the overlay (unless one is attached): under
//                            this cell at its origin, unscaled; hides the icon; finds the
//                            overlay's skeletal view (on it, else the first below it). A
//                            `layer` other than 0 gives the overlay a nested canvas (its own,
//                            or one added) that overrides sorting with order `layer`; layer 0
//                            destroys, at the end of the frame, a canvas the overlay brought
//   RemoveChild()            shows the icon again and destroys the overlay at once
//   PlayRigAnimation(name)   empties the tracks, then plays `name` looping on track 1
//   PauseRigAniamtion()      empties tracks 0 … the skeleton's animation count, no mix
//
// A multiplier of 1 is where a new cell starts (an authored board sets its own).
#pragma once

#include <memory>
#include <string>

#include "platform/anim/SkeletonView.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/media/Material.h"
#include "platform/media/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Tovela {

class Symbol : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("skelecionGraphic", &Symbol::skelecionGraphic)
            .Field("rect", &Symbol::rect)
            .Field("symbolMultpl", &Symbol::symbolMultpl)
            .Field("icon", &Symbol::icon)
            .Field("bg", &Symbol::bg)
            .Field("symbolId", &Symbol::symbolId)
            .Field("child", &Symbol::child);
    }

    Engine::Ref<Engine::SkeletonView> skelecionGraphic;
    Engine::Ref<Engine::RectTransform> rect;
    int symbolMultpl = 1;
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::GameObject> bg;
    std::string symbolId;
    Engine::Ref<Engine::GameObject> child;

    // The rectangle keeps its width and becomes `symbolMultpl` × `yParam` high; `xParam` is
    // not used.
    void SetHight(float xParam, float yParam);
    Engine::Vector3 LocalPosition() const;
    // The icon shows `sprite` at the sprite's own size.
    void SetImage(std::shared_ptr<Engine::Sprite> sprite);
    void SetBlur(std::shared_ptr<Engine::Material> material);
    bool ChildIsNull() const { return !child; }
    void AddChild(Engine::GameObject* overlay, int layer);
    void RemoveChild();
    void PlayRigAnimation(const std::string& name);
    void PauseRigAniamtion();
    void SetChildLayer() {}
    void SetBgShowState(bool isShow);
    // A direct child of this cell by name; unknown names do nothing.
    void ShowChild(const std::string& childName);
    void HideChild(const std::string& childName);

private:
    void SetChildActive(const std::string& childName, bool active);
    bool Needs(bool present, const char* field, const char* what) const;
};

}  // namespace Tovela
