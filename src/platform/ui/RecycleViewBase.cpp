/*
 * Ties a recycling view to the ScrollRect on its own object and runs the pool its items pass
 * through. UpdateView, supplied by the derived class, is reached from the scroll event and from
 * LateUpdate, in both cases only once inited and not while an update is running. TakeItem hands
 * items out and Recycle takes them back, with pool_ keyed by template name.
 */
#include "platform/ui/RecycleViewBase.h"

#include "platform/engine/Log.h"

namespace Engine {

void RecycleViewBase::Awake() {
    scroll_ = GetComponent<ScrollRect>();
    ListenToScroll();
}

// Can be called again at no cost: a nonzero scrollListener_ means it is already registered. The
// callback holds a Ref and checks it, so it does nothing once the view is gone.
void RecycleViewBase::ListenToScroll() {
    ScrollRect* s = scroll_.Get();
    if (!s || scrollListener_) return;
    Ref<RecycleViewBase> self(this);
    scrollListener_ = s->onValueChanged.Add([self](Vector2) {
        if (RecycleViewBase* v = self.Get(); v && v->inited_ && !v->updating_) v->UpdateView();
    });
}

void RecycleViewBase::OnDestroy() {
    if (ScrollRect* s = scroll_.Get()) s->onValueChanged.Remove(scrollListener_);
}

void RecycleViewBase::LateUpdate() {
    if (inited_ && !updating_) UpdateView();
}

RectTransform* RecycleViewBase::content() const {
    ScrollRect* s = scroll_.Get();
    return s ? s->content.Get() : nullptr;
}

RectTransform* RecycleViewBase::viewport() const {
    ScrollRect* s = scroll_.Get();
    return s ? s->viewRect() : nullptr;
}

int RecycleViewBase::pooledCount() const {
    int n = 0;
    for (auto& [name, list] : pool_)
        for (auto& r : list) n += r ? 1 : 0;
    return n;
}

float RecycleViewBase::ViewLength(int axis) const {
    RectTransform* v = viewport();
    if (!v) return 0;
    return axis == 0 ? v->rect().width : v->rect().height;
}

float RecycleViewBase::ScrollOffset(int axis, bool fromEnd) const {
    RectTransform* c = content();
    if (!c) return 0;
    const Vector2 p = c->anchoredPosition();
    // Scrolling down moves the content up (+y); scrolling right moves it left (-x).
    if (axis == 1) return fromEnd ? -p.y : p.y;
    return fromEnd ? p.x : -p.x;
}

void RecycleViewBase::SetScrollOffset(int axis, bool fromEnd, float offset) {
    RectTransform* c = content();
    if (!c) return;
    Vector2 p = c->anchoredPosition();
    if (axis == 1) p.y = fromEnd ? -offset : offset;
    else p.x = fromEnd ? offset : -offset;
    c->SetAnchoredPosition(p);
}

// Tries the pool first, passing over entries whose object is gone, then instantiates the template.
// ItemId is given per instance, so a reused item keeps its id. If two templates share a name, the
// later one is used.
RecycleItemBase* RecycleViewBase::TakeItem(const std::string& prefabName, RecycleItemBase* (*attach)(GameObject*)) {
    auto& pooled = pool_[prefabName];
    while (!pooled.empty()) {
        Ref<RecycleItemBase> r = pooled.back();
        pooled.pop_back();
        if (RecycleItemBase* item = r.Get()) {
            item->gameObject()->SetActive(true);
            return item;
        }
    }
    GameObject* prefab = nullptr;
    for (auto& p : itemPrefabs)
        if (p && p->name() == prefabName) prefab = p.Get();
    RectTransform* parent = content();
    if (!prefab || !parent) {
        Log::Error("recycling view '" + gameObject()->name() + "': no item template named '" + prefabName + "'");
        return nullptr;
    }
    GameObject* go = Object::Instantiate(prefab, parent);
    if (!go) return nullptr;
    go->SetName(prefabName);
    RectTransform::Ensure(go);
    go->SetActive(true);
    RecycleItemBase* item = attach(go);
    // Recycle files the item under this name, so it must be set before the item is handed out.
    item->ItemPrefabName = prefabName;
    item->ItemId = nextId_++;
    ++created_;
    return item;
}

// The item stays under the content, inactive. Callers must also drop it from their own records, as
// the pool may give it out for another index.
void RecycleViewBase::Recycle(RecycleItemBase* item) {
    if (!item || item->IsDestroyed()) return;
    item->ItemIndex = -1;
    item->gameObject()->SetActive(false);
    pool_[item->ItemPrefabName].emplace_back(item);
}

}  // namespace Engine
