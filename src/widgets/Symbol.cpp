/*
 * Runs one board cell, where the icon and a single animated overlay take turns: attaching the
 * overlay hides the icon and removing it shows the icon again. AddChild also looks up the
 * overlay's skeletal view, and the animation calls act on that view, returning quietly while there
 * is none. The size, image and material setters log an error and change nothing when their target
 * is unset.
 */
#include "widgets/Symbol.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "widgets/SkelecionGraphicUtil.h"

namespace Tovela {

bool Symbol::Needs(bool present, const char* field, const char* what) const {
    if (!present) Engine::Log::Error("Symbol '" + name() + "': " + what + " needs " + field + "; nothing changes");
    return present;
}

void Symbol::SetHight(float /*xParam*/, float yParam) {
    if (!Needs(static_cast<bool>(rect), "rect", "SetHight")) return;
    rect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, static_cast<float>(symbolMultpl) * yParam);
}

Engine::Vector3 Symbol::LocalPosition() const { return transform()->localPosition(); }

void Symbol::SetImage(std::shared_ptr<Engine::Sprite> sprite) {
    if (!Needs(static_cast<bool>(icon), "icon", "SetImage")) return;
    icon->sprite = std::move(sprite);
    // The sprite must be assigned first, since the native size is taken from it.
    icon->SetNativeSize();
}

void Symbol::SetBlur(std::shared_ptr<Engine::Material> material) {
    if (!Needs(static_cast<bool>(icon), "icon", "SetBlur")) return;
    icon->material = std::move(material);
}

void Symbol::AddChild(Engine::GameObject* overlay, int layer) {
    // An occupied cell returns before the null check, so a second overlay is ignored without a log
    // entry. Call RemoveChild first to swap overlays.
    if (child) return;
    if (!overlay) {
        Engine::Log::Error("Symbol '" + name() + "': AddChild needs an overlay; nothing is attached");
        return;
    }
    child = overlay;
    overlay->transform()->SetParent(transform(), true);
    // Position and scale are reset after parenting because they are relative to the new parent.
    overlay->transform()->SetLocalPosition({0, 0, 0});
    overlay->transform()->SetLocalScale({1, 1, 1});
    if (icon) icon->gameObject()->SetActive(false);

    Engine::SkeletonView* view = overlay->GetComponent<Engine::SkeletonView>();
    skelecionGraphic = view ? view : overlay->GetComponentInChildren<Engine::SkeletonView>(true);

    Engine::Canvas* canvas = overlay->GetComponentInChildren<Engine::Canvas>(true);
    if (layer != 0) {
        if (!canvas) canvas = overlay->AddComponent<Engine::Canvas>();
        canvas->overrideSorting = true;
        canvas->sortingOrder = layer;
    } else if (canvas) {
        Engine::Object::Destroy(canvas);
    }
}

void Symbol::RemoveChild() {
    if (icon) icon->gameObject()->SetActive(true);
    skelecionGraphic = nullptr;
    if (Engine::GameObject* overlay = child.Get()) {
        // The reference is emptied before the destruction, so code that runs during it already
        // finds ChildIsNull true.
        child = nullptr;
        Engine::Object::DestroyImmediate(overlay);
    }
}

void Symbol::PauseRigAniamtion() {
    if (skelecionGraphic) SkelecionGraphicUtil::EmptyTracks(*skelecionGraphic);
}

void Symbol::PlayRigAnimation(const std::string& name) {
    if (!skelecionGraphic) return;
    // Emptying the tracks first keeps an earlier animation on another track from playing along
    // with the new one on track 1.
    PauseRigAniamtion();
    if (Engine::SkeletonPlayer* player = skelecionGraphic->player()) player->SetAnimation(1, name, true);
}

void Symbol::SetBgShowState(bool isShow) {
    if (bg) bg->SetActive(isShow);
}

void Symbol::SetChildActive(const std::string& childName, bool active) {
    Engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        Engine::Transform* c = t->GetChild(i);
        if (c->name() == childName) {
            c->gameObject()->SetActive(active);
            // The first match ends the search, so a later child of the same name keeps its state.
            return;
        }
    }
}

void Symbol::ShowChild(const std::string& childName) { SetChildActive(childName, true); }
void Symbol::HideChild(const std::string& childName) { SetChildActive(childName, false); }

}  // namespace Tovela
