/*
 * Builds small scenes of images, canvases, cameras and renderers, draws them in software into a
 * 200 x 300 frame and probes single pixels whose colours can be worked out by hand. Scene
 * rectangles are measured from the bottom-left while frame rows count from the top, so a height y
 * lands at row 300 - y. Several tests change an object and draw again to show that only the
 * intended pixels react. The renderer's statistics describe the latest draw, so they are read
 * right after it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "RenderTestScene.h"
#include "platform/anim/Renderer.h"
#include "platform/media/Sprite.h"
#include "platform/render/Png.h"
#include "platform/ui/Camera.h"
#include "platform/ui/CanvasGroup.h"

using namespace Engine;
using Tovela::Test::Near;

namespace {

class ImageRender : public Tovela::Test::RenderTest {
protected:
    // A picture of w x h with a `border`-pixel frame of `edge` around a `middle` colour.
    static std::shared_ptr<Sprite> Framed(int w, int h, int border, Color edge, Color middle) {
        auto tex = Texture2D::Create(w, h, TextureFormat::RGBA32, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // With 20 pixels and a border of 4, columns 0 to 3 and 16 to 19 are edge. A border
                // of 0 makes no pixel an edge, so the whole picture takes the middle colour.
                const bool onEdge = x < border || y < border || x >= w - border || y >= h - border;
                tex->SetPixel(x, y, onEdge ? edge : middle);
            }
        tex->Apply();
        auto sprite = Sprite::Create(tex);
        // The slicing border equals the painted frame on all four sides, so slicing cuts exactly
        // where the colours change.
        sprite->SetBorder({static_cast<float>(border), static_cast<float>(border), static_cast<float>(border),
                           static_cast<float>(border)});
        return sprite;
    }
};

// All are opaque because Near compares alpha as well, and a finished frame is expected to be
// opaque even where nothing was drawn.
const Rgba8 kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

}  // namespace

TEST_F(ImageRender, NothingOnScreenIsBlackAndTheCameraClearsItsViewport) {
    Frame empty = Draw();
    // The size is asserted first because the probes below address the frame's first and last
    // pixel.
    ASSERT_EQ(empty.width, 200);
    ASSERT_EQ(empty.height, 300);
    EXPECT_TRUE(Near(empty, 0, 0, kBlack));
    EXPECT_TRUE(Near(empty, 199, 299, kBlack));

    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->backgroundColor = Color(0, 0, 1, 0);
    // Viewport rectangles start at the bottom: y 0.5 to 1 is height 150 to 300, which is rows 0 to
    // 150. The probes at rows 140 and 160 straddle that edge.
    camera->rect = Rect(0, 0.5f, 1, 0.5f);  // the upper half
    Frame f = Draw();
    EXPECT_TRUE(Near(f, 100, 10, kBlue));    // alpha 0 still clears opaque
    EXPECT_TRUE(Near(f, 100, 140, kBlue));
    EXPECT_TRUE(Near(f, 100, 160, kBlack));  // the bar the viewport leaves
    EXPECT_EQ(renderer_.lastStats().cameras, 1);
}

TEST_F(ImageRender, SolidImagesLandOnTheirRectanglesWithTintAndGroupAlpha) {
    Canvas* canvas = OverlayCanvas();
    Image* red = Box(canvas, "Red", {10, 20, 50, 40});  // x 10..60, y 20..60 from the bottom
    red->color = Color(1, 0, 0, 1);
    Image* half = Box(canvas, "Half", {100, 100, 50, 50});
    half->color = Color(1, 1, 1, 0.5f);
    Image* grouped = Box(canvas, "Grouped", {100, 200, 50, 50});
    grouped->color = Color(0, 1, 0, 1);
    grouped->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.25f;
    Frame f = Draw();

    // Rows count from the top: bottom y 20..60 is rows 240..280.
    EXPECT_TRUE(Near(f, 11, 279, kRed));
    // Column 59 is the last one inside, since the box ends at x 60, and row 241 is just below its
    // top edge at row 240.
    EXPECT_TRUE(Near(f, 59, 241, kRed));
    EXPECT_TRUE(Near(f, 9, 260, kBlack));
    EXPECT_TRUE(Near(f, 61, 260, kBlack));
    EXPECT_TRUE(Near(f, 30, 238, kBlack));
    // Height 100 to 150 is rows 150 to 200. White at alpha 0.5 over black gives 0.5 * 255, about
    // 128, and the result stays opaque.
    EXPECT_TRUE(Near(f, 125, 175, {128, 128, 128, 255}));
    // The group's alpha scales the image's own: 0.25 * 255 is about 64 of green over black.
    EXPECT_TRUE(Near(f, 125, 75, {0, 64, 0, 255}));
    EXPECT_EQ(renderer_.lastStats().graphics, 3);
}

TEST_F(ImageRender, SpritesAreStretchedTintedAndSlicedByTheirBorder) {
    Canvas* canvas = OverlayCanvas();
    // 20 x 20 with a 4-pixel red frame around green.
    auto sprite = Framed(20, 20, 4, Color(1, 0, 0), Color(0, 1, 0));
    Image* simple = Box(canvas, "Simple", {0, 0, 100, 100});
    simple->sprite = sprite;
    Image* sliced = Box(canvas, "Sliced", {100, 0, 100, 100});
    sliced->sprite = sprite;
    sliced->type = Image::Type::Sliced;
    sliced->SetNativeSize();
    // Set after the native size, which would otherwise replace the 100 x 100 that the probes count
    // on.
    sliced->rectTransform()->SetSizeDelta({100, 100});
    Image* tinted = Box(canvas, "Tinted", {0, 150, 40, 40});
    // A plain white sprite, so the drawn pixel equals the tint itself.
    tinted->sprite = Framed(8, 8, 0, Color(1, 1, 1), Color(1, 1, 1));
    tinted->color = Color(1, 0.5f, 0, 1);
    Frame f = Draw();

    // Stretched five times: the frame is 20 pixels wide.
    EXPECT_TRUE(Near(f, 10, 250, kRed, 8));
    EXPECT_TRUE(Near(f, 30, 250, kGreen, 8));
    EXPECT_TRUE(Near(f, 50, 250, kGreen));
    // Sliced: the frame keeps its 4 pixels, the middle fills the rest.
    EXPECT_TRUE(Near(f, 102, 250, kRed));
    // This pixel tells slicing from stretching: a stretched frame would still be red up to column
    // 120.
    EXPECT_TRUE(Near(f, 110, 250, kGreen));
    EXPECT_TRUE(Near(f, 150, 202, kRed));
    EXPECT_TRUE(Near(f, 150, 210, kGreen));
    EXPECT_TRUE(Near(f, 197, 298, kRed));
    // The tint multiplies each channel.
    EXPECT_TRUE(Near(f, 20, 130, {255, 128, 0, 255}));
}

TEST_F(ImageRender, NestedCanvasesDrawInTheirParentsOrderUnlessTheyOverrideSorting) {
    Canvas* low = OverlayCanvas("Low", 0);
    Canvas* high = OverlayCanvas("High", 5);
    // The high canvas gets its box first, so if creation order decided, the red box would cover
    // it.
    Image* highBox = Box(high, "HighBox", {0, 0, 100, 100});
    highBox->color = Color(0, 0, 1);
    Image* lowBox = Box(low, "LowBox", {0, 0, 100, 100});
    lowBox->color = Color(1, 0, 0);
    // A nested canvas inside the low one with a box at the same place.
    Image* nestedBox = Box(lowBox, "Nested", {0, 0, 50, 50});
    nestedBox->color = Color(0, 1, 0);
    auto* nested = nestedBox->gameObject()->AddComponent<Canvas>();
    Frame f = Draw();
    // Column 25 at height 25 lies inside all three boxes, so the colour shows which one is on top.
    EXPECT_TRUE(Near(f, 25, 275, kBlue));  // low canvas and its nested one are beneath

    // The order of 10 counts only together with this flag; it then competes with the top-level
    // canvases' 0 and 5.
    nested->overrideSorting = true;
    nested->sortingOrder = 10;
    f = Draw();
    EXPECT_TRUE(Near(f, 25, 275, kGreen));  // lifted above the high canvas
    // Outside the 50 x 50 nested box the high canvas still wins: only the nested canvas was
    // lifted, not its parent.
    EXPECT_TRUE(Near(f, 75, 225, kBlue));
    EXPECT_EQ(renderer_.lastStats().canvasItems, 3);
}

TEST_F(ImageRender, PngFilesHoldStraightColour) {
    Canvas* canvas = OverlayCanvas();
    // The box covers the whole screen, so every pixel of the file is alike and the read-back does
    // not depend on which row comes first.
    Box(canvas, "Half", {0, 0, 200, 300})->color = Color(1, 0, 0, 0.5f);
    Frame f = Draw();
    const std::string path = ::testing::TempDir() + "/render_test.png";
    ASSERT_TRUE(WritePng(f, path).ok());
    auto tex = Texture2D::Create();
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(tex->LoadImage(bytes));
    EXPECT_EQ(tex->width(), 200);
    EXPECT_NEAR(tex->GetPixel(5, 5).r, 0.5f, 0.01f);  // half red over black
    EXPECT_NEAR(tex->GetPixel(5, 5).a, 1.f, 0.01f);
    EXPECT_FALSE(WritePng(f, ::testing::TempDir() + "/no/such/dir/x.png").ok());
    // The path was writable a moment ago, so this failure can only come from the empty frame.
    EXPECT_FALSE(WritePng(Frame(), path).ok());
}

TEST_F(ImageRender, FilledImagesShowTheirAmountFromTheirOrigin) {
    // A 100 x 100 white image at frame columns 0..100, rows 200..300; probes in its quarters.
    const struct {
        const char* name;
        Image::FillMethod method;
        // The meaning depends on the method: 1 is the right for a horizontal fill but the top for
        // a vertical one, and a full radial fill counts 0 as the bottom and 2 as the top.
        int origin;
        float amount;
        bool clockwise;
        // Whether each quarter is expected to be lit. A clockwise quarter turn from the bottom
        // sweeps towards the left and lights only the lower left; three quarters from the top
        // leave only the upper left dark.
        bool lowerLeft, lowerRight, upperLeft, upperRight;
    } cases[] = {
        {"horizontal half from the left", Image::FillMethod::Horizontal, 0, 0.5f, true, true, false, true, false},
        {"horizontal half from the right", Image::FillMethod::Horizontal, 1, 0.5f, true, false, true, false, true},
        {"vertical half from the top", Image::FillMethod::Vertical, 1, 0.5f, true, false, false, true, true},
        {"radial quarter from the bottom, clockwise", Image::FillMethod::Radial360, 0, 0.25f, true, true, false, false, false},
        {"radial quarter from the bottom, counter-clockwise", Image::FillMethod::Radial360, 0, 0.25f, false, false, true, false, false},
        {"radial three quarters from the top", Image::FillMethod::Radial360, 2, 0.75f, true, true, true, false, true},
        {"radial 180 half from the bottom", Image::FillMethod::Radial180, 0, 0.5f, true, true, false, true, false},
        {"nothing", Image::FillMethod::Radial90, 0, 0.f, true, false, false, false, false},
    };
    Canvas* canvas = OverlayCanvas();
    Image* image = Box(canvas, "Fill", {0, 0, 100, 100});
    image->sprite = Framed(8, 8, 0, Color(1, 1, 1), Color(1, 1, 1));
    image->type = Image::Type::Filled;
    // One image serves all cases, so every fill field is set in each round and nothing carries
    // over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(c.amount);
        Frame f = Draw();
        // The picture is white on black, so half brightness separates filled from empty. The
        // probes stay 30 pixels away from the centre lines where these fills end, so a softened
        // edge cannot reach them.
        auto lit = [&](int x, int y) { return f.At(x, y).r > 128; };
        EXPECT_EQ(lit(20, 280), c.lowerLeft);
        EXPECT_EQ(lit(80, 280), c.lowerRight);
        EXPECT_EQ(lit(20, 220), c.upperLeft);
        EXPECT_EQ(lit(80, 220), c.upperRight);
    }
}

TEST_F(ImageRender, RenderersDrawThroughTheirCameraInSortingOrder) {
    // An orthographic camera seeing 2 x 3 units: world (x, y) is frame column (x + 1) * 100 and
    // row (1.5 - y) * 100.
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->orthographic = true;
    // This is half the visible height: 3 units over 300 rows make 100 pixels per unit, and 200
    // columns then show 2 units.
    camera->orthographicSize = 1.5f;
    camera->transform()->SetPosition({0, 0, -10});
    camera->backgroundColor = Color(0, 0, 1);

    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPositions({{-0.5f, 1, 0}, {0.5f, 1, 0}});
    // At 100 pixels per unit the line is 20 pixels thick around row 50, so it covers rows 40 to 60
    // and columns 50 to 150.
    line->startWidth = line->endWidth = 0.2f;
    line->startColor = line->endColor = Color(1, 0, 0);

    // A textured quad over the line's middle, beneath it by sorting order.
    auto tex = Texture2D::Create(4, 4, TextureFormat::RGBA32, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, Color(0, 1, 0));
    tex->Apply();
    auto mesh = Mesh::Create();
    // In the frame the quad covers columns 80 to 120 and rows 0 to 100, so it crosses the line and
    // also reaches below it.
    mesh->vertices = {{-0.2f, 0.5f, 0}, {0.2f, 0.5f, 0}, {0.2f, 1.5f, 0}, {-0.2f, 1.5f, 0}};
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    mesh->subMeshes = {{0, 6, tex}};
    auto* quad = GameObject::Create("Quad");
    quad->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto* quadRenderer = quad->AddComponent<MeshRenderer>();
    quadRenderer->sortingOrder = -1;

    Frame f = Draw();
    EXPECT_TRUE(Near(f, 60, 50, kRed));   // the line
    EXPECT_TRUE(Near(f, 100, 50, kRed));  // above the quad
    // Row 80 is below the line but still on the quad, which proves that the quad is drawn and
    // merely covered at row 50.
    EXPECT_TRUE(Near(f, 100, 80, kGreen));
    EXPECT_TRUE(Near(f, 60, 80, kBlue));  // the camera's clear colour
    EXPECT_EQ(renderer_.lastStats().renderers, 2);

    quadRenderer->sortingOrder = 1;
    f = Draw();
    EXPECT_TRUE(Near(f, 100, 50, kGreen));
    // Left of the quad the line is untouched, so the new order changes only the overlap.
    EXPECT_TRUE(Near(f, 60, 50, kRed));

    // Vertex colours tint the texture: a skeleton fading out.
    mesh->colors.assign(4, Color(1, 1, 1, 0.5f));
    f = Draw();
    // Half green over the blue clear colour gives about 128 of each. The line does not reach row
    // 80, so it adds no red.
    EXPECT_TRUE(Near(f, 100, 80, {0, 128, 128, 255}));
}

TEST_F(ImageRender, ACameraCanvasFillsItsCamerasViewport) {
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    // In the frame this is columns 100 to 200 over the full height.
    camera->rect = Rect(0.5f, 0, 0.5f, 1);  // the right half of the screen
    camera->backgroundColor = Color(0, 0, 1);
    Canvas* canvas = OverlayCanvas();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    // Stretched over the whole canvas, with a red square in its lower-left corner.
    auto* rt = RectTransform::Create("Back", canvas->transform());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    // With anchors at opposite corners the size is added to the parent's, so zero means exactly as
    // large as the canvas.
    rt->SetSizeDelta({0, 0});
    rt->gameObject()->AddComponent<Image>()->color = Color(0, 1, 0);
    Box(canvas, "Corner", {0, 0, 20, 20})->color = Color(1, 0, 0);
    Frame f = Draw();
    EXPECT_TRUE(Near(f, 50, 150, kBlack));  // no camera there
    EXPECT_TRUE(Near(f, 150, 150, kGreen));
    // The canvas starts at the viewport's corner, not the screen's, so the 20-pixel square lies at
    // columns 100 to 120 and rows 280 to 300. It was created after the green image and draws over
    // it.
    EXPECT_TRUE(Near(f, 105, 295, kRed));
    EXPECT_TRUE(Near(f, 125, 295, kGreen));
}
