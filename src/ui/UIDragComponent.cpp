#include "ui/UIDragComponent.h"

using namespace Engine;

void UIDragComponent::Start() { rectTransform = dynamic_cast<RectTransform*>(transform()); }

void UIDragComponent::OnDrag(PointerEventData& eventData) {
    // A drag may arrive in the frame the component was added, before its first frame.
    if (!rectTransform) rectTransform = dynamic_cast<RectTransform*>(transform());
    if (RectTransform* rt = rectTransform.Get()) rt->SetAnchoredPosition(rt->anchoredPosition() + eventData.delta);
}
