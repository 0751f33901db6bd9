/*
 * Measures the screen, derives the two areas from it, then refreshes the panels and finally the
 * bars. Each change ends in TryUpdateMaskRect, which picks the area by the top-most panel, and
 * UpdateMask, which redraws only on a difference. Until Init has measured, the sides are zero and
 * the insets come out as zero. Panels may register before an adapter component exists, since the
 * list is static.
 */
#include "ui/ScreenAdapter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "ui/SafeAreaRect.h"

using namespace Engine;

namespace {

constexpr float kMaxRate = 2.2222223f;  // 20:9
constexpr float kMinRate = 1.3333334f;  // 4:3

void EnsureHooks() {
    // ResetStatics leaves this flag alone, so a reset does not add the hook a second time.
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Runtime::Get().AddFrameHook(FramePhase::Reset, [] { ScreenAdapter::ResetStatics(); });
}

bool ScreenIsLandscapeClass() {
    switch (Screen::orientation()) {
        case ScreenOrientation::LandscapeLeft:
        case ScreenOrientation::LandscapeRight: return true;
        case ScreenOrientation::Portrait:
        case ScreenOrientation::PortraitUpsideDown: return false;
        // For other values, such as auto-rotation, the shape decides; a square screen counts as
        // portrait.
        default: return Screen::width() > Screen::height();
    }
}

}  // namespace

void ScreenAdapter::ResetStatics() {
    instance = nullptr;
    MaskArea = ShowArea = lastMaskRect = Rect();
    safeUI.clear();
    safeUI.reserve(32);
    lastTick = nullptr;
    lastIsLand = currentIsLand = false;
    m_InitMax = m_InitMin = 0;
    m_clipUnsafe = false;
    inited_ = false;
    seenWidth_ = seenHeight_ = 0;
    seenSafe_ = Rect();
}

void ScreenAdapter::Awake() {
    EnsureHooks();
    // The first adapter stays. The second never becomes `instance`, so its own OnDestroy leaves
    // the first one registered.
    if (instance && instance.Get() != this) {
        Log::Error("commommask can only be one");
        Object::Destroy(this);
        return;
    }
    instance = this;
    // Bars set while there was no adapter were never drawn: the next update draws them.
    lastMaskRect = Rect(-1, -1, -1, -1);
}

void ScreenAdapter::OnDestroy() {
    // The unchecked pointer still matches when Get no longer returns the object being destroyed.
    if (instance.Get() == this || instance.Unchecked() == this) instance = nullptr;
}

void ScreenAdapter::LogInfo(const std::string& info) { Log::Info("[Screen Adapter] " + info); }

void ScreenAdapter::Measure() {
    // Long and short side, not width and height: 1080 x 2400 and 2400 x 1080 both give 2400 and
    // 1080.
    m_InitMax = std::max(Screen::width(), Screen::height());
    m_InitMin = std::min(Screen::width(), Screen::height());
    seenWidth_ = Screen::width();
    seenHeight_ = Screen::height();
    seenSafe_ = Screen::safeArea();
}

void ScreenAdapter::Init() {
    EnsureHooks();
    // Needed before the switch, because SetOrientation refreshes the panels and they compute their
    // insets from these sides.
    Measure();
    SetOrientation(static_cast<int>(ScreenOrientation::LandscapeLeft));
    // Turning to landscape may have turned the device: measure what it shows now.
    Measure();
    CaculateLandScapeMaskArea();
    // The orientation switch refreshed the panels with the areas as they were; give them the
    // areas just computed.
    RefreshExistUI();
    if (!inited_) {
        inited_ = true;
        // Separate from `inited_`, which a reset clears: the hook stays added, and FollowScreen
        // idles until the next Init.
        static bool following = false;
        if (!following) {
            following = true;
            Runtime::Get().AddFrameHook(FramePhase::Pump, [] { FollowScreen(); });
        }
    }
}

void ScreenAdapter::FollowScreen() {
    if (!inited_) return;
    if (Screen::width() == seenWidth_ && Screen::height() == seenHeight_ && Screen::safeArea() == seenSafe_) return;
    // Also stores the new size and safe area as seen, so one change causes one refresh.
    Measure();
    CaculateLandScapeMaskArea();
    RefreshExistUI();
}

void ScreenAdapter::SetOrientation(int orientation) {
    // Anything but 3 and 4 counts as portrait, 5 (auto) included.
    const bool land = orientation == 3 || orientation == 4;
    // `currentIsLand` starts false, so asking for portrait before any landscape switch changes
    // nothing.
    if (land == currentIsLand) return;
    // Turns the screen at once if it is in the other class. The allowed directions are then set
    // before auto-rotation is switched on, so it has only those to choose from.
    if (ScreenIsLandscapeClass() != land) Screen::SetOrientation(static_cast<ScreenOrientation>(orientation));
    Screen::SetAutorotateToPortrait(!land);
    Screen::SetAutorotateToPortraitUpsideDown(false);
    Screen::SetAutorotateToLandscapeLeft(land);
    Screen::SetAutorotateToLandscapeRight(land);
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    // Must precede the refresh: the panels and the bars both read it to map the axes.
    currentIsLand = land;
    RefreshExistUI();
}

Vector2 ScreenAdapter::GetLimitRange(float wrate, float hrate) {
    const float L = static_cast<float>(m_InitMax);
    const float S = static_cast<float>(m_InitMin);
    float x = 0, y = 0;
    const float e = L - S * wrate;
    // Too long: 2500 x 1000 at ratio 2 has 500 to spare, so x = 250 / 2500 = 0.1 at each end. An
    // excess of up to 2 pixels is ignored.
    if (e > 2) x = e * 0.5f / L;
    // Too square: 1200 x 1000 at ratio 4:3 may use 900 of the short side, so y = 50 / 1000 = 0.05
    // at each end.
    if (hrate > 0 && L / hrate < S) y = (S - L / hrate) * 0.5f / S;
    return {x, y};
}

Vector2 ScreenAdapter::GetSafeLimitRange(float wrate, float hrate) {
    Vector2 r = GetLimitRange(wrate, hrate);
    return {std::max(r.x, ShowArea.x), std::max(r.y, ShowArea.y)};
}

// The length left along the long side, in portrait too: 2400 with an inset of 0.05 gives 2160.
float ScreenAdapter::SafeWidth() { return (1 - 2 * ShowArea.x) * static_cast<float>(m_InitMax); }

float ScreenAdapter::SafeHeight() { return (1 - 2 * ShowArea.y) * static_cast<float>(m_InitMin); }

void ScreenAdapter::SetClipUnsafeAreaByGame(bool value) {
    if (value == m_clipUnsafe) return;
    m_clipUnsafe = value;
    TryUpdateMaskRect();
}

void ScreenAdapter::CaculateLandScapeMaskArea() {
    const float L = static_cast<float>(m_InitMax);
    // The cut-outs lie along the long axis whichever way the device is held: measure them
    // along the screen's long side, as fractions of it. A long side that the safe area spans
    // whole has none.
    const Rect sa = Screen::safeArea();
    const bool wide = Screen::width() >= Screen::height();
    const float s = wide ? sa.width : sa.height;
    const float nearEdge = wide ? sa.x : sa.y;
    float n = 0;
    // The larger of the two end gaps serves both ends, which keeps the area centred. With L =
    // 2400, a near gap of 100 and a safe length of 2240, the far gap is 60 and n = 100 / 2400 =
    // 0.042.
    if (L > 0 && std::fabs(L - s) > 0.01f) n = std::max(nearEdge, L - (s + nearEdge)) / L;
    const Vector2 xy = GetLimitRange(kMaxRate, kMinRate);
    MaskArea = Rect(xy.x, xy.y, 1 - xy.x, 1 - xy.y);
    // The notch and the aspect margin overlap, so the larger one counts, not their sum.
    const float m = std::max(xy.x, n);
    ShowArea = Rect(m, xy.y, 1 - m, 1 - xy.y);
}

void ScreenAdapter::RefreshExistUI() {
    // A copy: applying an area may enable or disable other panels.
    auto panels = safeUI;
    // From the highest order down.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (SafeAreaRect* p = it->Get()) p->ApplySafeArea();
    TryUpdateMaskRect();
}

void ScreenAdapter::AttachNeedMaskUI(SafeAreaRect* panel) {
    if (!panel) return;
    EnsureHooks();
    // Dead entries go first, because the scan below dereferences each one.
    std::erase_if(safeUI, [](const Ref<SafeAreaRect>& r) { return !r; });
    size_t at = 0;
    bool placed = false;
    for (size_t i = safeUI.size(); i-- > 0;) {
        // Searches from the top for the nearest lower order and inserts just above it, so the
        // panel lands below those of equal order: 3 into 1, 3, 5 goes to index 1.
        if (safeUI[i]->order < panel->order) {
            at = i + 1;
            placed = true;
            break;
        }
    }
    if (!placed) {
        auto equal = std::find_if(safeUI.begin(), safeUI.end(),
                                  [&](const Ref<SafeAreaRect>& r) { return r->order == panel->order; });
        // With no lower order, the panel goes right after the first equal one, or to the front if
        // there is none. Either way the list stays ascending.
        at = equal == safeUI.end() ? 0 : static_cast<size_t>(equal - safeUI.begin()) + 1;
    }
    safeUI.insert(safeUI.begin() + static_cast<std::ptrdiff_t>(at), Ref<SafeAreaRect>(panel));
    TryUpdateMaskRect();
}

void ScreenAdapter::DetachNeedMaskUI(SafeAreaRect* panel) {
    auto it = std::find_if(safeUI.begin(), safeUI.end(), [&](const Ref<SafeAreaRect>& r) { return r.Unchecked() == panel; });
    if (it == safeUI.end()) return;
    safeUI.erase(it);
    // Only the top-most panel decides the bars, so removing another one leaves them as they are.
    if (lastTick.Unchecked() == panel) TryUpdateMaskRect();
}

void ScreenAdapter::TryUpdateMaskRect() {
    std::erase_if(safeUI, [](const Ref<SafeAreaRect>& r) { return !r; });
    if (safeUI.empty()) {
        // With no panel registered the aspect limits alone apply, even if the game asked for
        // clipping.
        UpdateMask(MaskArea);
        return;
    }
    lastTick = safeUI.back();
    UpdateMask(lastTick->m_clipUnsafe || m_clipUnsafe ? ShowArea : MaskArea);
}

void ScreenAdapter::UpdateMask(Rect r) {
    // Orientation is compared too, since the same insets lie on other screen edges after a turn.
    if (r == lastMaskRect && currentIsLand == lastIsLand) return;
    lastMaskRect = r;
    lastIsLand = currentIsLand;
    if (currentIsLand) UpdateLandscapeMask(r);
    else UpdatePortraitMask(r);
}

void ScreenAdapter::ShowBar(RectTransform* bar, Vector2 size, Vector2 position) {
    if (!bar) return;
    bar->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    bar->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
    Vector3 p = bar->localPosition();
    // Keeps the bar's authored depth.
    bar->SetLocalPosition({position.x, position.y, p.z});
    bar->gameObject()->SetActive(true);
}

namespace {

void HideBars(ScreenAdapter* a) {
    for (RectTransform* bar : {a->top.Get(), a->bottom.Get(), a->left.Get(), a->right.Get()})
        if (bar) bar->gameObject()->SetActive(false);
}

}  // namespace

void ScreenAdapter::UpdateLandscapeMask(Rect r) {
    ScreenAdapter* a = instance.Get();
    if (!a) return;
    const float W = static_cast<float>(m_InitMax), H = static_cast<float>(m_InitMin);
    // All bars go off first, so one that the new area does not need stays hidden.
    HideBars(a);
    // Insets of 0.01 or less draw no bar. With x = 0.125 and W = 2400 the bar is 300 wide, at
    // -1200.
    if (r.x > 0.01f) ShowBar(a->left.Get(), {r.x * W, H}, {-std::ceil(W / 2), 0});
    if (r.width < 0.99f) ShowBar(a->right.Get(), {r.x * W, H}, {std::ceil(W / 2), 0});
    // Rounded up so that no thin line of the margin stays uncovered.
    if (r.y > 0.01f) ShowBar(a->bottom.Get(), {W, std::ceil(r.y * H)}, {0, -std::ceil(H / 2)});
    if (r.height < 0.99f) ShowBar(a->top.Get(), {W, std::ceil(r.y * H)}, {0, H / 2});
}

void ScreenAdapter::UpdatePortraitMask(Rect r) {
    ScreenAdapter* a = instance.Get();
    if (!a) return;
    const float W = static_cast<float>(m_InitMin), H = static_cast<float>(m_InitMax);
    HideBars(a);
    // The axes swap: the short-axis inset y now sizes the side bars, and x the top and bottom
    // ones. On 1080 x 2400 with x = 0.125 those are 300 high, at 1200 and -1200.
    if (r.y > 0.01f) ShowBar(a->left.Get(), {r.y * W, H}, {-std::ceil(W / 2), 0});
    if (r.height < 0.99f) ShowBar(a->right.Get(), {r.y * W, H}, {std::ceil(W / 2), 0});
    if (r.x > 0.01f) ShowBar(a->bottom.Get(), {W, std::ceil(r.x * H)}, {0, -std::ceil(H / 2)});
    if (r.width < 0.99f) ShowBar(a->top.Get(), {W, std::ceil(r.x * H)}, {0, H / 2});
}
