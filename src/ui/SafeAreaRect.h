// A panel that wants the usable area of the screen: while enabled it is registered with the
// screen adapter (ascending by `order`; the highest order is the top-most panel) and its anchors
// span the area the adapter allows for its own aspect limits. With `ClipUnSafeArea` the black
// bars leave out the display's unsafe region too while this is the top-most panel.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

class SafeAreaRect : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<SafeAreaRect>& b) {
        b.Field("order", &SafeAreaRect::order)
            .Field("m_clipUnsafe", &SafeAreaRect::m_clipUnsafe)
            .Field("m_operatorMaxRate", &SafeAreaRect::m_operatorMaxRate)
            .Field("m_opeartorMinRate", &SafeAreaRect::m_opeartorMinRate);
    }

    Engine::Ref<Engine::RectTransform> _rect;
    int order = 0;
    Engine::Ref<Engine::CanvasScaler> scaler;
    bool m_clipUnsafe = false;
    float m_operatorMaxRate = 20.f / 9.f;
    float m_opeartorMinRate = 4.f / 3.f;

    // Anchors from the adapter's safe limits for this panel's ratios, in the current orientation.
    void ApplySafeArea();

    float OperatorMaxRate() const { return m_operatorMaxRate; }
    void SetOperatorMaxRate(float v) { m_operatorMaxRate = v; }
    float OperatorMinRate() const { return m_opeartorMinRate; }
    void SetOperatorMinRate(float v) { m_opeartorMinRate = v; }
    bool ClipUnSafeArea() const { return m_clipUnsafe; }
    // A change updates the bars.
    void SetClipUnSafeArea(bool value);
    Engine::RectTransform* rectTransform();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
