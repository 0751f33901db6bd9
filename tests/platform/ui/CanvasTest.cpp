/*
 * Checks how a canvas derives its scale factor, rect and world corners from the screen or from a
 * camera, how nested canvases get their sorting order, and how a camera maps world points to the
 * screen and back. Where a test sets no resolution, its numbers rest on a screen of 1080 x 1920.
 * World corners are indexed from the bottom left: 1 is top left, 2 top right and 3 bottom right.
 */
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/UiTestScene.h"

using namespace Engine;

namespace {

class CanvasTest : public Tovela::Test::UiTest {};

// Compares each axis with an absolute tolerance. A failure is reported at these lines and not at
// the caller, so looping tests add a SCOPED_TRACE to tell which pass failed.
void ExpectNear(Vector3 got, Vector3 want, float eps = 1e-2f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace

TEST_F(CanvasTest, ScalerChoosesTheFactorAndTheCanvasCoversTheScreen) {
    struct Case {
        const char* what;
        Vector2 screen, reference;
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float factor;
    };
    // For 2160 x 1920 the ratios to the reference are 2 in width and 1 in height. Match 0 takes
    // the first and 1 the second; 0.5 gives 2^0.5 * 1^0.5 = 1.414, not the plain average 1.5. For
    // 2160 x 960 the ratios are 2 and 0.5: Expand takes the smaller, Shrink the larger.
    const Case cases[] = {
        {"reference screen", {1080, 1920}, {1080, 1920}, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 1},
        {"twice as wide, match width", {2160, 1920}, {1080, 1920}, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 2},
        {"twice as wide, match height", {2160, 1920}, {1080, 1920}, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1},
        {"twice as wide, halfway in log space", {2160, 1920}, {1080, 1920},
         CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.f)},
        {"landscape phone against portrait reference", {2400, 1080}, {1080, 1920},
         CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 2400.f / 1080},
        {"expand", {2160, 960}, {1080, 1920}, CanvasScaler::ScreenMatchMode::Expand, 0, 0.5f},
        {"shrink", {2160, 960}, {1080, 1920}, CanvasScaler::ScreenMatchMode::Shrink, 0, 2},
    };
    // One canvas and scaler serve all rows, so every row sets all the inputs. No frame runs before
    // the factor is read, so it has to be current right after the setters.
    Canvas* canvas = OverlayCanvas();
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::SetResolution(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
        scaler->SetReferenceResolution(c.reference);
        scaler->SetScreenMatchMode(c.mode);
        scaler->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4f);
        RectTransform* rt = canvas->rectTransform();
        // The rect is in canvas units: 2160 x 1920 pixels at factor 2 make it 1080 x 960.
        EXPECT_NEAR(rt->rect().width, c.screen.x / c.factor, 1e-2f);
        EXPECT_NEAR(rt->rect().height, c.screen.y / c.factor, 1e-2f);
        // Overlay world space is the screen in pixels.
        auto corners = rt->GetWorldCorners();
        ExpectNear(corners[0], {0, 0, 0});
        ExpectNear(corners[2], {c.screen.x, c.screen.y, 0});
    }
}

TEST_F(CanvasTest, FollowsAScreenChangeAtTheNextFrame) {
    Canvas* canvas = OverlayCanvas();
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    // A full-screen panel with a button pinned to its top edge.
    auto* panel = RectTransform::Create("panel", canvas->transform());
    // Anchors on opposite corners with a zero size delta tie the panel's size to the canvas, so it
    // grows with it.
    panel->SetAnchorMin({0, 0});
    panel->SetAnchorMax({1, 1});
    panel->SetSizeDelta({0, 0});
    Image* top = Box(panel, "top", {0, 0, 100, 50});
    // With anchor and pivot both at the top left, a zero position puts the button's top left
    // corner on the panel's.
    top->rectTransform()->SetAnchorMin({0, 1});
    top->rectTransform()->SetAnchorMax({0, 1});
    top->rectTransform()->SetPivot({0, 1});
    top->rectTransform()->SetAnchoredPosition({0, 0});

    Screen::SetResolution(2160, 3840);
    Frames(1);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    ExpectNear(top->rectTransform()->GetWorldCorners()[1], {0, 3840, 0});
    // At factor 2 the 100 x 50 button is 200 x 100 pixels, so its lower edge is at 3840 - 100 =
    // 3740.
    ExpectNear(top->rectTransform()->GetWorldCorners()[3], {200, 3740, 0});
}

TEST_F(CanvasTest, NestedCanvasesSortInTheirParentsOrderUnlessOverriding) {
    Canvas* root = OverlayCanvas("root", 3);
    auto* nested = RectTransform::Create("nested", root->transform())->gameObject()->AddComponent<Canvas>();
    nested->sortingOrder = 10;
    EXPECT_TRUE(root->isRootCanvas());
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root);
    // The nested canvas keeps its 10 but reports the root's 3 until overrideSorting is set.
    EXPECT_EQ(nested->effectiveSortingOrder(), 3);
    nested->overrideSorting = true;
    EXPECT_EQ(nested->effectiveSortingOrder(), 10);
}

TEST_F(CanvasTest, CameraCanvasFillsTheCameraView) {
    // The visible area depends on the distance only in perspective, so both projections are needed
    // to check how the canvas is sized.
    for (bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        auto* camObject = GameObject::Create("UICamera");
        // Away from the origin, so a canvas that did not follow the camera would miss the screen
        // corners.
        camObject->transform()->SetPosition({5, -3, -50});
        auto* cam = camObject->AddComponent<Camera>();
        cam->orthographic = ortho;
        cam->orthographicSize = 9.6f;
        Canvas* canvas = OverlayCanvas();
        canvas->renderMode = RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = cam;
        canvas->planeDistance = 20;
        // Brings the canvas up to date with the values just assigned, without running a frame.
        Canvas::ForceUpdateCanvases();

        auto corners = canvas->rectTransform()->GetWorldCorners();
        // The z of a screen point is its depth from the camera, here the plane distance of 20.
        ExpectNear(cam->WorldToScreenPoint(corners[0]), {0, 0, 20});
        ExpectNear(cam->WorldToScreenPoint(corners[2]), {1080, 1920, 20});
        // A box at a known canvas position is hit where it is seen.
        Image* box = Box(canvas, "box", {100, 200, 50, 50});
        EXPECT_EQ(canvas->eventCamera(), cam);
        // The box spans x 100 to 150 and y 200 to 250, so x = 160 is 10 pixels past its right
        // edge.
        EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box->rectTransform(), {120, 220}, cam));
        EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box->rectTransform(), {160, 220}, cam));
        Vector2 local;
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box->rectTransform(), {110, 240}, cam, local));
        // Local coordinates start at the box's lower left corner: 110 - 100 = 10 and 240 - 200 =
        // 40.
        EXPECT_NEAR(local.x, 10, 1e-2f);
        EXPECT_NEAR(local.y, 40, 1e-2f);
        // Destroyed at once, so the second projection starts without this canvas and camera.
        Object::DestroyImmediate(canvas->gameObject());
        Object::DestroyImmediate(camObject);
    }
}

TEST_F(CanvasTest, CameraConvertsBetweenWorldAndScreen) {
    auto* go = GameObject::Create("cam");
    go->transform()->SetPosition({0, 0, -10});
    go->transform()->SetEulerAngles({0, 0, 90});
    auto* cam = go->AddComponent<Camera>();
    EXPECT_NEAR(cam->aspect(), 1080.f / 1920, 1e-6f);
    cam->orthographic = true;
    // Half the view is 5 units high and 5 * 1080 / 1920 = 2.8125 wide. One unit to the camera's
    // right is therefore 540 / 2.8125 = 192 pixels, which puts the point at x = 732, y = 960, with
    // depth 10.
    cam->orthographicSize = 5;
    // Rolled a quarter turn anticlockwise: the camera's right is world +y.
    ExpectNear(cam->WorldToScreenPoint({0, 1, 0}), {540 + 540 / (5 * 1080.f / 1920), 960, 10}, 1e-1f);
    for (bool ortho : {true, false}) {
        cam->orthographic = ortho;
        // All three points are in front of the camera at z = -10, at depths 13, 30 and 10.5.
        for (Vector3 p : {Vector3(1, 2, 3), Vector3(-4, 0.5f, 20), Vector3(0, 0, 0.5f)}) {
            // Keeps the depth in z, without which the way back to a single world point would be
            // undefined.
            const Vector3 s = cam->WorldToScreenPoint(p);
            ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f);
            const Ray ray = cam->ScreenPointToRay(s);
            // The ray passes through the point.
            const Vector3 toPoint = p - ray.origin;
            // The cross product is zero when both vectors lie on one line, whatever the length of
            // the direction.
            ExpectNear(Vector3::Cross(toPoint, ray.direction), {0, 0, 0}, 1e-3f);
        }
    }
    // Until here the aspect came from the screen; an explicit value replaces it.
    cam->SetAspect(2);
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
}
