/*
 * Checks three things: the order in which renderers and canvases draw for a camera, which graphics
 * each canvas collects, and where a skinned mesh puts its vertices. The sorting tests build a
 * scene with the fixture's helpers, ask DrawOrder for its items and compare their object names, so
 * an expected list reads from first drawn to last. The sorting layers are static state, set before
 * each test and emptied after it. The skinning test uses no sorting and works its positions out by
 * hand.
 */
#include "platform/anim/DrawOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Renderer.h"
#include "platform/anim/SortingLayer.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

class DrawOrderTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Layer values count from "Default", not from the front of the list: here Background is -1
        // and Effects is 1.
        SortingLayer::SetLayers({"Background", "Default", "Effects"});
    }
    void TearDown() override {
        // The list is static and would otherwise carry over into the next test.
        SortingLayer::SetLayers({});
        EngineTest::TearDown();
    }

    MeshRenderer* Sprite(const std::string& name, const std::string& layer, int order, float z = 0) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition({0, 0, z});
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSortingLayerName(layer);
        r->sortingOrder = order;
        return r;
    }
    // A null parent makes a root canvas. The camera may be null too, as for an overlay canvas or
    // one nested in another.
    Canvas* CanvasOn(const std::string& name, RenderMode mode, Camera* cam, int order, Transform* parent = nullptr) {
        auto* rt = RectTransform::Create(name, parent);
        auto* c = rt->gameObject()->AddComponent<Canvas>();
        c->renderMode = mode;
        c->worldCamera = cam;
        c->sortingOrder = order;
        return c;
    }
    static std::vector<std::string> Names(const std::vector<DrawItem>& items) {
        std::vector<std::string> out;
        // An item without a renderer is taken to hold a canvas, which is dereferenced unchecked.
        for (auto& i : items) out.push_back(i.renderer ? i.renderer->gameObject()->name() : i.canvas->gameObject()->name());
        return out;
    }
};

}  // namespace

TEST_F(DrawOrderTest, LayersThenOrdersThenDistanceThenHierarchy) {
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("Background"), -1);
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("Effects"), 1);
    // Taken before the reorder below, so the comparison shows that the id follows the name while
    // the value follows the position.
    const int effects = SortingLayer::NameToID("Effects");
    SortingLayer::SetLayers({"Effects", "Default"});
    EXPECT_EQ(SortingLayer::NameToID("Effects"), effects) << "a name keeps its id";
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(effects), -1);
    SortingLayer::SetLayers({"Background", "Default", "Effects"});

    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -10});
    // The layer outranks the order: -100 in Effects still draws last, and 50 in Background still
    // draws first.
    Sprite("glow", "Effects", -100);
    Sprite("sky", "Background", 50);
    Sprite("near", "Default", 3, 0);
    // Same layer and order as "near", but 15 from the camera instead of 10, so it draws earlier.
    Sprite("far", "Default", 3, 5);
    Sprite("first", "Default", 1);
    // Ties with "first" on layer, order and distance, which leaves the hierarchy to decide.
    Sprite("second", "Default", 1);
    // A camera canvas sorts among the renderers by the same rule.
    CanvasOn("hud", RenderMode::ScreenSpaceCamera, cam, 2);
    auto* hidden = Sprite("hidden", "Default", 0);
    // This is the object's culling layer, unrelated to the sorting layers; the camera's mask below
    // drops bit 5.
    hidden->gameObject()->layer = 5;
    cam->cullingMask = ~(1 << 5);
    Sprite("off", "Default", 0)->SetEnabled(false);

    EXPECT_EQ(Names(DrawOrder::ForCamera(*cam)),
              (std::vector<std::string>{"sky", "first", "second", "hud", "far", "near", "glow"}));
    EXPECT_TRUE(DrawOrder::Overlay().empty());
}

TEST_F(DrawOrderTest, NestedCanvasesThatOverrideSortingAreItemsOfTheirOwn) {
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    auto* board = CanvasOn("board", RenderMode::ScreenSpaceCamera, cam, 0);
    auto* bg = RectTransform::Create("bg", board->transform())->gameObject()->AddComponent<Image>();
    // A symbol whose overlay is lifted above the board, as reels lift a winning symbol.
    auto* symbol = RectTransform::Create("symbol", board->transform());
    auto* icon = RectTransform::Create("icon", symbol)->gameObject()->AddComponent<Image>();
    // It has no camera of its own, yet it is listed for the board's camera.
    auto* lifted = CanvasOn("lifted", RenderMode::ScreenSpaceCamera, nullptr, 10, symbol);
    lifted->overrideSorting = true;
    auto* glow = RectTransform::Create("glow", lifted->transform())->gameObject()->AddComponent<Image>();
    // Without an override its 99 counts for nothing, and its frame is drawn as part of the board.
    auto* plain = CanvasOn("plain", RenderMode::ScreenSpaceCamera, nullptr, 99, symbol);
    auto* frame = RectTransform::Create("frame", plain->transform())->gameObject()->AddComponent<Image>();
    // A renderer between the two canvases' orders draws between them.
    auto* fx = Sprite("fx", "Default", 5);
    fx->transform()->SetParent(symbol, false);
    auto* top = CanvasOn("top", RenderMode::ScreenSpaceOverlay, nullptr, -5);
    auto* topImage = RectTransform::Create("topImage", top->transform())->gameObject()->AddComponent<Image>();

    EXPECT_EQ(Names(DrawOrder::ForCamera(*cam)), (std::vector<std::string>{"board", "fx", "lifted"}));
    // Graphics come in hierarchy order, leaving out the subtree of the overriding canvas.
    EXPECT_EQ(DrawOrder::GraphicsOf(*board), (std::vector<Graphic*>{bg, icon, frame}));
    EXPECT_EQ(DrawOrder::GraphicsOf(*lifted), (std::vector<Graphic*>{glow}));
    EXPECT_EQ(Names(DrawOrder::Overlay()), (std::vector<std::string>{"top"}));
    EXPECT_EQ(DrawOrder::GraphicsOf(*top), (std::vector<Graphic*>{topImage}));

    // Without its override the lifted canvas draws inside the board again.
    lifted->overrideSorting = false;
    EXPECT_EQ(DrawOrder::GraphicsOf(*board), (std::vector<Graphic*>{bg, icon, glow, frame}));
}

TEST_F(DrawOrderTest, SkinnedMeshFollowsItsWeightedBones) {
    // Two bones: one at the origin, one 10 to the right turned a quarter. A vertex at (10, 1)
    // bound half to each.
    auto* root = GameObject::Create("rig");
    auto* a = GameObject::Create("a", root->transform())->transform();
    auto* b = GameObject::Create("b", root->transform())->transform();
    b->SetLocalPosition({10, 0, 0});
    auto* smr = root->AddComponent<SkinnedMeshRenderer>();
    auto mesh = Mesh::Create();
    mesh->vertices = {{10, 1, 0}, {0, 2, 0}};
    // Must be taken before b is turned: a bind pose that included the turn would cancel it in the
    // bake.
    mesh->bindposes = {a->worldToLocalMatrix(), b->worldToLocalMatrix()};
    BoneWeight half;
    half.boneIndex = {0, 1, 0, 0};
    // Weights add up to 1; the unused places have weight 0, so their bone index has no effect.
    half.weight = {0.5f, 0.5f, 0, 0};
    BoneWeight onlyB;
    onlyB.boneIndex = {1, 0, 0, 0};
    onlyB.weight = {1, 0, 0, 0};
    mesh->boneWeights = {half, onlyB};
    smr->sharedMesh = mesh;
    smr->bones = {a, b};

    b->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    root->transform()->SetPosition({100, 0, 0});  // the renderer's own space moves with the rig
    Mesh baked;
    smr->BakeMesh(baked);
    ASSERT_EQ(baked.vertices.size(), 2u);
    // Bone b turns (10, 1) about (10, 0) to (9, 0); half of that and half of (10, 1).
    EXPECT_NEAR(baked.vertices[0].x, 9.5f, 1e-4f);
    // Half of 0 plus half of 1; x is likewise 4.5 + 5, without the rig's 100.
    EXPECT_NEAR(baked.vertices[0].y, 0.5f, 1e-4f);
    // (0, 2) is (-10, 2) from b, turned to (-2, -10), so (8, -10).
    EXPECT_NEAR(baked.vertices[1].x, 8, 1e-4f);
    EXPECT_NEAR(baked.vertices[1].y, -10, 1e-4f);
}
