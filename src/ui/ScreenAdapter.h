// The central screen adapter: it limits the part of the screen the UI may use to aspect ratios
// between 4:3 and 20:9, keeps registered panels (SafeAreaRect) out of the display's unsafe
// region when they ask, covers the unused margins with four black bars, and switches the app
// between landscape and portrait.
//
// Areas are inset rectangles in normalised screen units: x is the inset at each end of the long
// axis, y the inset at each end of the short axis, and width = 1 - x, height = 1 - y are the far
// edges. `MaskArea` is what the aspect limits allow; `ShowArea` also leaves out the larger
// cut-out along the long axis (a notch).
//
// The state is static, one per process (an engine reset clears it); the component carries the
// four bars. The scripts call Init, the orientation switch and the helpers; nothing native does.
// Once Init has measured the screen the adapter follows it: when the screen's size or safe area
// changes (the device turned, the player was given another shape), it measures again and
// refreshes the panels and bars at the start of the next frame.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/RectTransform.h"

class SafeAreaRect;

class ScreenAdapter : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<ScreenAdapter>& b) {
        b.Field("top", &ScreenAdapter::top)
            .Field("bottom", &ScreenAdapter::bottom)
            .Field("left", &ScreenAdapter::left)
            .Field("right", &ScreenAdapter::right);
    }

    // The four black bars (authored).
    Engine::Ref<Engine::RectTransform> top, bottom, left, right;

    // ---- static state ----
    static inline Engine::Ref<ScreenAdapter> instance;
    static inline Engine::Rect MaskArea;
    static inline Engine::Rect ShowArea;
    // Registered panels, ascending by order.
    static inline std::vector<Engine::Ref<SafeAreaRect>> safeUI;
    static inline Engine::Ref<SafeAreaRect> lastTick;
    static inline Engine::Rect lastMaskRect;
    static inline bool lastIsLand = false;
    static inline bool currentIsLand = false;
    static inline int m_InitMax = 0;
    static inline int m_InitMin = 0;
    static inline bool m_clipUnsafe = false;

    // Measures the screen, switches to landscape left and computes the areas.
    static void Init();
    // The engine's numbering: portrait 1, upside down 2, landscape left 3, right 4, auto 5.
    static void SetOrientation(int orientation);
    static bool IsLandscape() { return currentIsLand; }
    // Insets (x on the long axis, y on the short one) that bring the screen within the ratios.
    static Engine::Vector2 GetLimitRange(float wrate, float hrate);
    // The same, never less than ShowArea's.
    static Engine::Vector2 GetSafeLimitRange(float wrate, float hrate);
    static float SafeWidth();
    static float SafeHeight();
    static bool ClipUnsafeAreaByGame() { return m_clipUnsafe; }
    static void SetClipUnsafeAreaByGame(bool value);

    static void AttachNeedMaskUI(SafeAreaRect* panel);
    static void DetachNeedMaskUI(SafeAreaRect* panel);
    static void RefreshExistUI();
    static void TryUpdateMaskRect();
    static void CaculateLandScapeMaskArea();
    static void UpdateMask(Engine::Rect r);
    static void UpdateLandscapeMask(Engine::Rect r);
    static void UpdatePortraitMask(Engine::Rect r);
    static void LogInfo(const std::string& info);

    // Clears the static state (an engine reset does it).
    static void ResetStatics();

    void Awake() override;
    void OnDestroy() override;

private:
    // Called each frame once Init has run: measures again when the screen changed.
    static void FollowScreen();
    static void Measure();
    static void ShowBar(Engine::RectTransform* bar, Engine::Vector2 size, Engine::Vector2 position);

    static inline bool inited_ = false;
    static inline int seenWidth_ = 0, seenHeight_ = 0;
    static inline Engine::Rect seenSafe_;
};
