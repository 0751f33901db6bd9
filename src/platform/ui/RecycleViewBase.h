// The common part of the recycling scroll views (list, grid, staggered grid): it sits beside a
// ScrollRect, keeps items alive only for the indices in view plus `cacheMargin` pixels on each
// side, and pools the items that leave, by template, for the next index that needs one.
//
// Items are made from `itemPrefabs` (templates or inactive objects, named by their object's
// name) as children of the scroll rect's content. The scripts' item provider asks for one with
// NewListViewItem(name), fills it for the index and returns it. The view places items itself;
// the content's size follows the items' total.
//
// The view updates when the scroll rect moves and in LateUpdate (after the scroll rect's own
// movement when it comes later), so what is alive matches the content's position by the end of
// every frame.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/RecycleItemBase.h"
#include "platform/ui/ScrollRect.h"

namespace Engine {

class RecycleViewBase : public Behaviour {
public:
    static void Reflect(TypeBuilder<RecycleViewBase>& b) {
        b.Field("itemPrefabs", &RecycleViewBase::itemPrefabs).Field("cacheMargin", &RecycleViewBase::cacheMargin);
    }

    std::vector<Ref<GameObject>> itemPrefabs;
    // Pixels beyond each end of the viewport whose items are kept alive.
    float cacheMargin = 100;

    ScrollRect* scrollRect() const { return scroll_.Get(); }
    RectTransform* content() const;
    RectTransform* viewport() const;
    bool isInited() const { return inited_; }
    // Instances made so far (alive or pooled), for tests and benchmarks.
    int createdCount() const { return created_; }
    int pooledCount() const;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

protected:
    // An item made from the template of that name (from the pool when one waits there), active
    // under the content; null (and an error line) for an unknown name.
    RecycleItemBase* TakeItem(const std::string& prefabName, RecycleItemBase* (*attach)(GameObject*));
    template <class T>
    T* Take(const std::string& prefabName) {
        return static_cast<T*>(TakeItem(prefabName, [](GameObject* go) -> RecycleItemBase* {
            T* t = go->GetComponent<T>();
            return t ? t : go->AddComponent<T>();
        }));
    }
    void Recycle(RecycleItemBase* item);
    // Where the content is scrolled to along `axis`, in pixels from its start edge (top or left;
    // bottom or right when `fromEnd`), and back.
    float ScrollOffset(int axis, bool fromEnd) const;
    void SetScrollOffset(int axis, bool fromEnd, float offset);
    float ViewLength(int axis) const;
    void MarkInited() { inited_ = true; }
    void ListenToScroll();

    virtual void UpdateView() = 0;

    bool updating_ = false;  // guards against re-entry through the scroll rect's events

private:
    Ref<ScrollRect> scroll_;
    int scrollListener_ = 0;
    bool inited_ = false;
    int created_ = 0;
    int nextId_ = 0;
    std::map<std::string, std::vector<Ref<RecycleItemBase>>> pool_;
};

}  // namespace Engine
