/*
 * Registers the panel with the adapter while it is enabled and turns the adapter's insets into
 * anchors. The adapter calls ApplySafeArea again whenever it refreshes its panels.
 */
#include "ui/SafeAreaRect.h"

#include "platform/engine/GameObject.h"
#include "ui/ScreenAdapter.h"

using namespace Engine;

void SafeAreaRect::Awake() { scaler = GetComponent<CanvasScaler>(); }

void SafeAreaRect::OnEnable() {
    ScreenAdapter::AttachNeedMaskUI(this);
    ApplySafeArea();
}

void SafeAreaRect::OnDisable() { ScreenAdapter::DetachNeedMaskUI(this); }

RectTransform* SafeAreaRect::rectTransform() {
    // Looked up on first use, so the adapter can call in before anything else has set it.
    if (!_rect) _rect = dynamic_cast<RectTransform*>(transform());
    return _rect.Get();
}

void SafeAreaRect::ApplySafeArea() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vector2 xy = ScreenAdapter::GetSafeLimitRange(m_operatorMaxRate, m_opeartorMinRate);
    if (ScreenAdapter::IsLandscape()) {
        rt->SetAnchorMin({xy.x, xy.y});
        rt->SetAnchorMax({1 - xy.x, 1 - xy.y});
    } else {
        // The x inset belongs to the long axis, which is vertical in portrait: insets (0.1, 0)
        // give anchors from (0, 0.1) to (1, 0.9).
        rt->SetAnchorMin({xy.y, xy.x});
        rt->SetAnchorMax({1 - xy.y, 1 - xy.x});
    }
}

void SafeAreaRect::SetClipUnSafeArea(bool value) {
    if (value == m_clipUnsafe) return;
    m_clipUnsafe = value;
    ScreenAdapter::TryUpdateMaskRect();
}
