// The slot reels on the stepped clock: the grid the creators build, the timing copy, the
// stacked layout and spin step of single reels, the named parts and curves and their duplicate
// rule, index rules, and overlays with their skeletons and draw-order canvases.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetsFixture.h"
#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonView.h"
#include "platform/media/Shader.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "widgets/CommonSlotReelCurveConfig.h"
#include "widgets/CommonSlotSymbol.h"
#include "widgets/CommonSlotSymbolList.h"
#include "widgets/SkelecionGraphicUtil.h"
#include "widgets/SlotCommonCreator.h"
#include "widgets/SlotReelConfig.h"
#include "widgets/SlotReelMgr.h"
#include "widgets/Symbol.h"
#include "widgets/ZeusReel.h"
#include "widgets/ZeusReelCreator.h"
#include "widgets/ZeusSymbol.h"

using namespace Engine;
using Tovela::Test::Near;

namespace Tovela {
namespace {

// Creates a sized RectTransform on a new object; a null parent makes it a root.
RectTransform* Box(const std::string& name, Transform* parent, Vector2 size) {
    auto* r = RectTransform::Create(name, parent);
    r->SetSizeDelta(size);
    return r;
}

// A skeleton with three animations, and an overlay object showing it.
std::shared_ptr<SkeletonData> ThreeAnimations() {
    // The pause test depends on there being three animations here: the count decides which tracks
    // are emptied.
    auto r = SkeletonData::FromJson(R"({"format": 1, "bones": [{"name": "root"}],
        "animations": [{"name": "idle", "duration": 1}, {"name": "win", "duration": 1}, {"name": "big", "duration": 1}]})",
                                    "win.skeleton.json", nullptr);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.value();
}

// A track is empty when it has no entry or when its entry has no clip. Both count, because pausing
// can leave an entry without a clip behind.
bool TrackEmpty(SkeletonView& view, int track) {
    auto entry = view.player()->GetCurrent(track);
    return !entry || entry->clip() == nullptr;
}

// Gives an empty string for an empty track, so a caller can compare names without checking for an
// entry first.
std::string TrackAnimation(SkeletonView& view, int track) {
    auto entry = view.player()->GetCurrent(track);
    return entry && entry->clip() ? entry->animationName() : "";
}

class ReelsTest : public Test::WidgetsTest {};

// ---- grid build ----

struct Board {
    // Handles to the objects MakeBoard creates, filled in by it so that the tests can inspect the
    // scene afterwards.
    GameObject* root;
    RectTransform* reels;
    GameObject* templates;
};

// A board root with the reel parent, and the two templates elsewhere (inactive).
template <class Creator, class Reel, class Cell>
Creator* MakeBoard(Board& b, Vector2 reelSize, Vector2 cellSize) {
    b.root = Box("Board", nullptr, {800, 600})->gameObject();
    b.reels = Box("Reels", b.root->transform(), {800, 600});
    b.templates = GameObject::Create("Templates");
    auto* reel = Box("ReelTemplate", b.templates->transform(), reelSize)->gameObject();
    // Switched off before the component is added, so that the template does not run the creation
    // meant for its copies.
    reel->SetActive(false);
    auto* cell = Box("SymbolTemplate", b.templates->transform(), cellSize)->gameObject();
    cell->SetActive(false);
    auto* creator = b.root->AddComponent<Creator>();
    // The creator is given the components on the templates, not their objects.
    creator->reelTemplate = reel->AddComponent<Reel>();
    creator->symbolTemplate = cell->AddComponent<Cell>();
    creator->ReelParent = b.reels;
    // 3 by 4 differs from the defaults of 6 and 5, so a grid built from the defaults would fail.
    creator->reelCount = 3;
    creator->reelItemCount = 4;
    return creator;
}

// Runs the same checks on both widget families, since their creators have to produce the same
// grid.
TEST_F(ReelsTest, CreateLaysOutNamedReelsLeftToRightAndCellsBottomToTopWithTheNewestDrawnBeneath) {
    const float W = 120, H = 80;
    // The reel type is passed as a std::type_identity tag, which lets a generic lambda name the
    // type without needing a reel object.
    auto check = [&](const Board& b, auto reelType, const std::string& family) {
        using Reel = typename decltype(reelType)::type;
        SCOPED_TRACE(family);
        Transform* reels = b.reels;
        ASSERT_EQ(reels->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            Transform* reel = reels->GetChild(i);
            EXPECT_EQ(reel->name(), "Reel_" + std::to_string(i + 1));
            EXPECT_TRUE(reel->gameObject()->activeSelf());
            // The steps are 0, 120 and 240. They come from the width of the reel template; the
            // cells are 100 wide, so a layout using their width would stand out.
            EXPECT_EQ(reel->localPosition(), Vector3(W * i, 0, 0));
            ASSERT_EQ(reel->childCount(), 4);
            // Child order runs against the numbering: child 0 is Symbol_4 and child 3 is Symbol_1.
            // Earlier siblings are drawn first, so the cell created last lies beneath the others.
            for (int c = 0; c < 4; ++c) EXPECT_EQ(reel->GetChild(c)->name(), "Symbol_" + std::to_string(4 - c)) << "child order 4, 3, 2, 1";
            auto* list = reel->gameObject()->GetComponent<Reel>();
            ASSERT_EQ(list->list.size(), 4u);
            for (int j = 0; j < 4; ++j) {
                // The list runs the other way from the children: list[0] is Symbol_1 at y = 0 and
                // list[3] is Symbol_4 at 240.
                Transform* cell = list->list[j]->transform();
                EXPECT_EQ(cell->name(), "Symbol_" + std::to_string(j + 1));
                EXPECT_EQ(cell->localPosition(), Vector3(0, H * j, 0));
                EXPECT_TRUE(cell->gameObject()->activeInHierarchy());
            }
        }
        // The template itself is the creator's "Reel_1", at its origin, still inactive.
        Transform* tmpl = b.root->transform()->Find("Reel_1");
        // Searched from the board's root, whose child this is; the visible reel of the same name
        // sits one level lower, under Reels.
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(tmpl->localPosition(), Vector3(0, 0, 0));
        EXPECT_FALSE(tmpl->gameObject()->activeSelf());
        // Templates held two objects before Create; the reel template has moved from there to the
        // board.
        EXPECT_EQ(b.templates->transform()->childCount(), 1) << "only the symbol template stays where it was";
    };

    Board common;
    auto* c = MakeBoard<SlotCommonCreator, CommonSlotSymbolList, CommonSlotSymbol>(common, {W, 500}, {100, H});
    ASSERT_TRUE(c->Create().ok());
    check(common, std::type_identity<CommonSlotSymbolList>{}, "common");
    // Cells ran their creation: each knows its object's id.
    auto* first = common.reels->GetChild(0)->GetChild(3)->gameObject();
    // Child 3 is the last sibling and so the first cell, Symbol_1.
    EXPECT_EQ(first->GetComponent<CommonSlotSymbol>()->GetId(), first->GetInstanceID());

    // The second family starts after a reset; nothing held in common is used from here on.
    Runtime::Get().Reset();
    Board zeus;
    auto* z = MakeBoard<ZeusReelCreator, ZeusReel, ZeusSymbol>(zeus, {W, 500}, {100, H});
    ASSERT_TRUE(z->Create().ok());
    check(zeus, std::type_identity<ZeusReel>{}, "zeus");
    // Every Zeus reel and cell knows its creator, and the reel hands it on again on its first frame.
    auto* reel = zeus.reels->GetChild(2)->gameObject()->GetComponent<ZeusReel>();
    EXPECT_EQ(reel->creator.Get(), z);
    for (auto& cell : reel->list) EXPECT_EQ(cell->creator.Get(), z);
    // Clearing one link after Create separates the two sources: if it is set again after a frame,
    // the reel itself has passed it on.
    reel->list[1]->creator = nullptr;
    Frames(1);
    EXPECT_EQ(reel->list[1]->creator.Get(), z);
}

// Create reports a missing template through its result. The reel template is present here, so the
// message has to name the right one of the two.
TEST_F(ReelsTest, CreateWithoutATemplateBuildsNothingAndSaysWhich) {
    Board b;
    auto* c = MakeBoard<SlotCommonCreator, CommonSlotSymbolList, CommonSlotSymbol>(b, {120, 500}, {100, 80});
    c->symbolTemplate = nullptr;
    auto made = c->Create();
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error(), "SlotCommonCreator 'Board': Create needs symbolTemplate; nothing is built");
    // The check must come before any building, so that a failure leaves no half-made reels behind.
    EXPECT_EQ(b.reels->childCount(), 0);
}

TEST_F(ReelsTest, CopyCurveTakesTheSharedTimingAndCurvesOnly) {
    auto* zeus = GameObject::Create("Zeus")->AddComponent<ZeusReelCreator>();
    auto* common = GameObject::Create("Common")->AddComponent<SlotCommonCreator>();
    common->creator = zeus;
    // One curve rises and the other falls, so a swap shows: the fast disappear curve must give 1
    // at time 0, where the rising one gives 0.
    const AnimationCurve show = AnimationCurve::Linear(0, 0, 1, 1), gone = AnimationCurve::Linear(0, 1, 1, 0);
    zeus->showCurve = show;
    zeus->disappearCurve = gone;
    zeus->showwFastCurve = show;
    zeus->disappearFastCurve = gone;
    // The 13 timing fields that both creators share. The array of copied values further down lists
    // them in the same order, and a field added to one must be added to the other at the same
    // place.
    float* shared[] = {&zeus->reelTimeInterval, &zeus->reelDisappearTimeInterval, &zeus->waitDisappearReelTime,
                       &zeus->waitFastDisappearReelTime, &zeus->showSymbolTimeInterval, &zeus->disappearSymbolTimeInterval,
                       &zeus->showTimeLength, &zeus->disappearTimeLength, &zeus->showFastTimeLength,
                       &zeus->disappearFastTimeLength, &zeus->waitForBoomEffect, &zeus->showBoomEffectTimeLength,
                       &zeus->reelStopWaitShowPaytable};
    // Gives the fields the values 10 to 22, all different, so that a value copied into the wrong
    // field is noticed and the failing index tells which.
    for (size_t i = 0; i < std::size(shared); ++i) *shared[i] = 10.f + static_cast<float>(i);
    // These are set away from the defaults as well, to prove that CopyCurve leaves them alone.
    zeus->reelCount = 9;
    zeus->reelItemCount = 9;
    zeus->reelWidth = 9;
    zeus->ReelParent = zeus->transform();

    ASSERT_TRUE(common->CopyCurve().ok());
    // Read back by index against 10 + i, so the order has to follow the shared array above.
    const float copied[] = {common->reelTimeInterval, common->reelDisappearTimeInterval, common->waitDisappearReelTime,
                            common->waitFastDisappearReelTime, common->showSymbolTimeInterval,
                            common->disappearSymbolTimeInterval, common->showTimeLength, common->disappearTimeLength,
                            common->showFastTimeLength, common->disappearFastTimeLength, common->waitForBoomEffect,
                            common->showBoomEffectTimeLength, common->reelStopWaitShowPaytable};
    for (size_t i = 0; i < std::size(copied); ++i) EXPECT_EQ(copied[i], 10.f + static_cast<float>(i)) << "timing value " << i;
    EXPECT_EQ(common->showCurve.length(), 2);
    EXPECT_EQ(common->disappearFastCurve.Evaluate(0), 1);
    EXPECT_EQ(common->showwFastCurve.Evaluate(1), 1);
    // Counts, width, parent, templates and the common family's own five keep their values.
    EXPECT_EQ(common->reelCount, 6);
    EXPECT_EQ(common->reelItemCount, 5);
    EXPECT_EQ(common->reelWidth, 0);
    EXPECT_EQ(common->ReelParent, nullptr);
    EXPECT_EQ(common->StableToClearTime, 1.0f);
    EXPECT_EQ(common->ClearToFiLLTime, 1.0f);
    EXPECT_EQ(common->afterClearSameSymbolInTime, 1.0f);
    EXPECT_EQ(common->afterClearSameSymbolInCurve.length(), 0);
    EXPECT_EQ(common->freespinFinishToResultPanel, 1.0f);

    common->creator = nullptr;
    // Without a source creator there is nothing to copy from, and the call reports an error
    // instead of quietly succeeding.
    EXPECT_FALSE(common->CopyCurve().ok());
}

// ---- single reels: stacked layout and spin step ----

struct SingleReel {
    // A reel and the shared settings it reads, returned together so that a test can detach or
    // change either.
    SlotReelConfig* reel;
    SlotReelMgr* mgr;
};

// Builds a reel with one cell per multiplier under a board that holds the shared settings. unit is
// the height of a cell with multiplier 1.
SingleReel MakeSingleReel(const std::vector<int>& multipliers, float unit) {
    auto* board = GameObject::Create("Board");
    auto* mgr = board->AddComponent<SlotReelMgr>();
    mgr->symbolHeight = unit;
    mgr->symbolWidth = 77;
    mgr->startSpeed = 0.5f;
    mgr->loopSpeed = 0.2f;
    mgr->endSpeed = 0.3f;
    // The curves end at times 1, 2, 3 and 4, the last being the reel's own end curve. The time of
    // the second key therefore tells which curve a field holds.
    mgr->startCurve = AnimationCurve::Linear(0, 0, 1, 1);
    mgr->loopCurve = AnimationCurve::Linear(0, 0, 2, 1);
    mgr->wild3Curve = AnimationCurve::Linear(0, 0, 3, 1);
    auto* reel = Box("ReelA", board->transform(), {77, 500})->gameObject()->AddComponent<SlotReelConfig>();
    reel->reelMgr = mgr;
    reel->endCurve = AnimationCurve::Linear(0, 0, 4, 1);
    for (size_t i = 0; i < multipliers.size(); ++i) {
        // The cells start with a height of 1, so the heights checked after Init can only come from
        // Init.
        auto* cellRect = Box("Cell" + std::to_string(i), reel->transform(), {77, 1});
        auto* cell = cellRect->gameObject()->AddComponent<Symbol>();
        cell->rect = cellRect;
        cell->symbolMultpl = multipliers[i];
        // The order of this list is the stacking order, from the bottom up.
        reel->symbls.emplace_back(cell);
    }
    return {reel, mgr};
}

// The cell at index n / 2 sits at y = 0 and a cell's height is its multiplier times the unit.
// Going up, a cell starts where the one below it ends; going down, a cell lies its own height
// below its upper neighbour.
TEST_F(ReelsTest, InitStacksCellsAroundTheMiddleOneByTheirMultipliers) {
    struct Row {
        std::vector<int> multipliers;
        float unit;
        std::vector<float> y, height;
    };
    // Row one traced: the middle is index 2 at 0. Above it come 0 + 100 = 100 and then 200. Below
    // it, index 1 is 200 high and so lies at -200, and index 0 lies at -200 - 100 = -300.
    const std::vector<Row> rows = {
        {{1, 2, 1, 1, 1}, 100, {-300, -200, 0, 100, 200}, {100, 200, 100, 100, 100}},
        // m = 2 of four: two cells below the middle one and one above.
        {{1, 1, 1, 1}, 50, {-100, -50, 0, 50}, {50, 50, 50, 50}},
        {{2, 1, 3}, 10, {-20, 0, 10}, {20, 10, 30}},
        {{3}, 40, {0}, {120}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.multipliers));
        auto s = MakeSingleReel(r.multipliers, r.unit);
        ASSERT_TRUE(s.reel->Init().ok());
        for (size_t i = 0; i < r.y.size(); ++i) {
            Symbol& cell = *s.reel->symbls[i];
            EXPECT_EQ(cell.LocalPosition(), Vector3(0, r.y[i], 0)) << "cell " << i;
            // A cell's y depends on the heights of its neighbours, so one wrong height also shifts
            // the cells beyond it.
            EXPECT_FLOAT_EQ(cell.rect->rect().height, r.height[i]) << "cell " << i;
            EXPECT_FLOAT_EQ(cell.rect->rect().width, 77) << "cell " << i;
        }
    }
    // What Init copies from the shared settings; the reel's own end curve stays.
    auto s = MakeSingleReel({1, 1}, 64);
    ASSERT_TRUE(s.reel->Init().ok());
    EXPECT_EQ(s.reel->symbolHeight, 64);
    EXPECT_EQ(s.reel->symbolWidth, 77);
    EXPECT_EQ(s.reel->startSpeed, 0.5f);
    EXPECT_EQ(s.reel->loopSpeed, 0.2f);
    EXPECT_EQ(s.reel->endSpeed, 0.3f);
    // The second key at time 2 identifies the manager's loop curve.
    EXPECT_EQ(s.reel->loopCurve[1].time, 2);
    EXPECT_EQ(s.reel->wild3Curve[1].time, 3);
    // The manager is given no end curve here, so the 4 is the one set directly on the reel.
    EXPECT_EQ(s.reel->endCurve[1].time, 4);
}

// The distance is the height of cell 1, here 2 * 100 = 200, even though the other cells are 100
// high. A move of 100 would mean the wrong cell was measured.
TEST_F(ReelsTest, PlayMovesTheReelDownByItsSecondCellFromWhereItIs) {
    auto s = MakeSingleReel({1, 2, 1}, 100);
    ASSERT_TRUE(s.reel->Init().ok());
    // Starting at 40 instead of 0 shows that the move is relative: it ends at -160, not at -200.
    s.reel->transform()->SetLocalPosition({0, 40, 0});
    ASSERT_TRUE(s.reel->Play().ok());
    Frames(15);  // half of startSpeed, on the linear start curve
    // 15 of 30 frames at linear ease is half the way: 40 - 100 = -60.
    EXPECT_NEAR(s.reel->transform()->localPosition().y, 40 - 100, 1e-3f);
    Frames(20);
    EXPECT_FLOAT_EQ(s.reel->transform()->localPosition().y, 40 - 200);
}

// Init needs one cell and Play needs two, because Play reads the height of the second. The errors
// come back as a Status carrying the reel's name.
TEST_F(ReelsTest, InitAndPlayOnReelsTooShortAreErrorsNamingTheReel) {
    struct Row {
        const char* name;
        std::vector<int> multipliers;
        bool withMgr;
        std::function<Status(SlotReelConfig&)> call;
        std::string error;
    };
    const std::vector<Row> rows = {
        {"Init on an empty reel", {}, true, [](SlotReelConfig& r) { return r.Init(); },
         "SlotReelConfig 'ReelA': Init needs at least 1 symbol(s) and the reel holds 0: out of range"},
        {"Play on an empty reel", {}, true, [](SlotReelConfig& r) { return r.Play(); },
         "SlotReelConfig 'ReelA': Play needs at least 2 symbol(s) and the reel holds 0: out of range"},
        {"Play on one cell", {1}, true, [](SlotReelConfig& r) { return r.Play(); },
         "SlotReelConfig 'ReelA': Play needs at least 2 symbol(s) and the reel holds 1: out of range"},
        {"Init without settings", {1, 1}, false, [](SlotReelConfig& r) { return r.Init(); },
         "SlotReelConfig 'ReelA': Init needs reelMgr"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = MakeSingleReel(r.multipliers, 100);
        // The helper always attaches the settings, so this row takes them away afterwards.
        if (!r.withMgr) s.reel->reelMgr = nullptr;
        auto status = r.call(*s.reel);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), r.error);
        // A spin lasts 30 frames, so 40 would reveal one started in spite of the error.
        Frames(40);
        EXPECT_EQ(s.reel->transform()->localPosition(), Vector3(0, 0, 0));
    }
    // A cell that is none is named too, rather than read.
    auto s = MakeSingleReel({1, 1, 1}, 100);
    // An empty slot in the middle of the list: the message has to give its index, so that the slot
    // can be found in the content.
    s.reel->symbls[1] = nullptr;
    EXPECT_EQ(s.reel->Init().error(), "SlotReelConfig 'ReelA': Init: symbls[1] is none");
}

// ---- named parts and curves ----

struct Cell {
    // The cell component and the parts it is expected to hand out by name.
    CommonSlotSymbol* symbol;
    Image* icon;
    Image* frame;
    GameObject* rig;
    RichLabel* win;
    Text* old;
};

// An inactive cell with its parts and the four arrays; activating it runs its creation.
Cell MakeCell(const std::vector<std::string>& imageNames = {"icon", "frame"},
              const std::vector<std::string>& txtNames = {"win"}) {
    auto* go = Box("Cell", nullptr, {100, 80})->gameObject();
    // The object must be inactive before the component is added. Otherwise creation would run at
    // once and register the arrays while they are still empty.
    go->SetActive(false);
    Cell c{};
    c.symbol = go->AddComponent<CommonSlotSymbol>();
    c.icon = GameObject::Create("Icon", go->transform())->AddComponent<Image>();
    c.frame = GameObject::Create("Frame", go->transform())->AddComponent<Image>();
    c.rig = GameObject::Create("Rig", go->transform());
    c.win = GameObject::Create("Win", go->transform())->AddComponent<RichLabel>();
    c.old = GameObject::Create("Old", go->transform())->AddComponent<Text>();
    // Pairs image names with parts by position, so imageNames can hold at most three. The third
    // slot repeats the icon; a test passing icon, icon, frame thus ties the last name to the icon.
    Image* images[] = {c.icon, c.frame, c.icon};
    for (size_t i = 0; i < imageNames.size(); ++i) c.symbol->imagesConfig.push_back({imageNames[i], images[i]});
    c.symbol->sceneObjectsConfig.push_back({"rig", c.rig});
    // The names given here all point to the same label, so a duplicate is a matter of the name,
    // not of the part behind it.
    for (const auto& n : txtNames) c.symbol->txtsConfig.push_back({n, c.win});
    // Filled on every call, which lets a test see whether registration got as far as the last
    // array.
    c.symbol->textsOldConfig.push_back({"old", c.old});
    return c;
}

TEST_F(ReelsTest, ACellRegistersItsPartsByNameOnCreation) {
    Cell c = MakeCell();
    EXPECT_EQ(c.symbol->GetImage("icon"), nullptr) << "nothing is registered before creation";
    c.symbol->gameObject()->SetActive(true);
    EXPECT_EQ(c.symbol->GetImage("icon"), c.icon);
    EXPECT_EQ(c.symbol->GetImage("frame"), c.frame);
    EXPECT_EQ(c.symbol->GetSceneObject("rig"), c.rig);
    EXPECT_EQ(c.symbol->GetTransform("rig"), c.rig->transform());
    EXPECT_EQ(c.symbol->GetTxt("win"), c.win);
    EXPECT_EQ(c.symbol->GetTextOld("old"), c.old);
    // Icon is the name of the object, while the registered name is icon: lookups go by the
    // configured name and mind the case. An unknown name gives none rather than an error.
    for (const char* unknown : {"", "Icon", "nope"}) {
        EXPECT_EQ(c.symbol->GetImage(unknown), nullptr);
        EXPECT_EQ(c.symbol->GetTransform(unknown), nullptr);
        EXPECT_EQ(c.symbol->GetTxt(unknown), nullptr);
        EXPECT_EQ(c.symbol->GetTextOld(unknown), nullptr);
    }
    EXPECT_EQ(c.symbol->GetId(), c.symbol->gameObject()->GetInstanceID());
    c.symbol->SetReelIndex(3);
    EXPECT_EQ(c.symbol->GetReelIndex(), 3);
}

// The arrays are registered in the order images, scene objects, rich labels, old texts. A
// duplicate ends the whole run, not just its own array, so a clash among the images also costs the
// cell its rig and labels.
TEST_F(ReelsTest, ADuplicateNameStopsTheRegistrationThereWithALineNamingObjectArrayAndName) {
    struct Row {
        const char* name;
        std::vector<std::string> images, txts;
        std::string line;
        bool frame, rig, win, old;  // which lookups answer
    };
    // In the first row entry 1 repeats icon, so frame and the three later arrays are lost. In the
    // second the clash comes in the third array: images, rig and the first win are in place, and
    // only old is missing.
    const std::vector<Row> rows = {
        {"in the images", {"icon", "icon", "frame"}, {"win"},
         "CommonSlotSymbol 'Cell': the name \"icon\" is used twice in imagesConfig (entry 1); it and the entries after it "
         "are not registered",
         false, false, false, false},
        {"in the rich-text labels", {"icon", "frame"}, {"win", "win"},
         "CommonSlotSymbol 'Cell': the name \"win\" is used twice in txtsConfig (entry 1); it and the entries after it "
         "are not registered",
         true, true, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Opened for each row, before the cell is activated, so that it holds the lines of this
        // registration alone.
        Log::Capture log;
        Cell c = MakeCell(r.images, r.txts);
        c.symbol->gameObject()->SetActive(true);
        // Comparing the full list of errors also proves that one duplicate gives one line.
        EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{r.line});
        EXPECT_EQ(c.symbol->GetImage("icon"), c.icon) << "entries before the duplicate stay";
        EXPECT_EQ(c.symbol->GetImage("frame") != nullptr, r.frame);
        EXPECT_EQ(c.symbol->GetSceneObject("rig") != nullptr, r.rig);
        EXPECT_EQ(c.symbol->GetTxt("win") != nullptr, r.win);
        EXPECT_EQ(c.symbol->GetTextOld("old") != nullptr, r.old);
    }

    Log::Capture log;
    auto* root = GameObject::Create("Board");
    root->SetActive(false);
    auto* config = root->AddComponent<CommonSlotReelCurveConfig>();
    // The curves end at 1, 2, 3 and 4, so the value at time 1 tells which entry answered: 1 for
    // the first spin, 3 for the repeated one.
    config->curveConfig = {{"spin", AnimationCurve::Linear(0, 0, 1, 1)},
                           {"stop", AnimationCurve::Linear(0, 0, 1, 2)},
                           {"spin", AnimationCurve::Linear(0, 0, 1, 3)},
                           {"bounce", AnimationCurve::Linear(0, 0, 1, 4)}};
    // Activation triggers the registration, so the list had to be complete before this.
    root->SetActive(true);
    EXPECT_EQ(log->Texts(LogLevel::Error),
              std::vector<std::string>{"CommonSlotReelCurveConfig 'Board': the name \"spin\" is used twice in curveConfig "
                                       "(entry 2); it and the entries after it are not registered"});
    EXPECT_EQ(config->GetAnimationCurve("spin")->Evaluate(1), 1) << "the first entry of the name stays";
    EXPECT_EQ(config->GetAnimationCurve("stop")->Evaluate(1), 2);
    // This name is not a duplicate, but it comes after one and is therefore left out.
    EXPECT_FALSE(config->GetAnimationCurve("bounce"));
}

// Reading or removing past the end is allowed and has no effect, so loops may overrun. A negative
// index is an error in both calls.
TEST_F(ReelsTest, IndexesAtOrBeyondTheCountAnswerNoneAndNegativeOnesAreErrorsNamingTheReel) {
    auto* reel = GameObject::Create("Reel_7")->AddComponent<CommonSlotSymbolList>();
    std::vector<CommonSlotSymbol*> cells;
    for (int i = 0; i < 3; ++i) {
        cells.push_back(GameObject::Create("Symbol_" + std::to_string(i + 1))->AddComponent<CommonSlotSymbol>());
        reel->Add(cells.back());
    }
    struct Row {
        int index;
        bool ok;
        CommonSlotSymbol* item;
    };
    // With three cells the edge is index 3: 2 is the last cell, 3 already answers none.
    const std::vector<Row> rows = {{0, true, cells[0]}, {2, true, cells[2]}, {3, true, nullptr}, {99, true, nullptr},
                                   {-1, false, nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        auto item = reel->GetItem(r.index);
        // Fatal on purpose, because the lines below read the value or the error depending on this
        // flag.
        ASSERT_EQ(item.ok(), r.ok);
        if (r.ok) EXPECT_EQ(item.value(), r.item);
        else EXPECT_EQ(item.error(), "CommonSlotSymbolList 'Reel_7': GetItem(-1): the index is out of range (the reel holds 3)");
    }
    EXPECT_TRUE(reel->RemoveAt(3).ok());
    // RemoveAt(3) reported success, yet the length has to be unchanged.
    EXPECT_EQ(reel->GetLength(), 3);
    auto removed = reel->RemoveAt(-2);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error(), "CommonSlotSymbolList 'Reel_7': RemoveAt(-2): the index is out of range (the reel holds 3)");
    EXPECT_EQ(reel->GetLength(), 3);
    EXPECT_TRUE(reel->RemoveAt(1).ok());
    ASSERT_EQ(reel->GetLength(), 2);
    // Taking out index 1 moves the third cell down from 2 to 1.
    EXPECT_EQ(reel->GetItem(1).value(), cells[2]);
}

// The reel looks exactly two levels up. Reel_1 sits at Board/Reels/Reel_1 and finds the board,
// Reel_2 hangs directly under the board and so looks above it, and Reel_3 has no parent at all.
TEST_F(ReelsTest, AReelFindsTheBoardsCurvesOnItsGrandparentOnItsFirstFrame) {
    auto* root = GameObject::Create("Board");
    root->SetActive(false);
    auto* config = root->AddComponent<CommonSlotReelCurveConfig>();
    config->curveConfig = {{"spin", AnimationCurve::Linear(0, 0, 1, 5)}};
    // The curves register on activation, which comes before the reels are made, so they are ready
    // by the time a reel looks for them.
    root->SetActive(true);
    auto* reels = GameObject::Create("Reels", root->transform());
    auto* onBoard = GameObject::Create("Reel_1", reels->transform())->AddComponent<CommonSlotSymbolList>();
    auto* parentOnly = GameObject::Create("Reel_2", root->transform())->AddComponent<CommonSlotSymbolList>();
    auto* alone = GameObject::Create("Reel_3")->AddComponent<CommonSlotSymbolList>();

    EXPECT_FALSE(onBoard->GetCurve("spin")) << "before its first frame the reel has no configuration";
    // The search takes place on the first frame; until then GetCurve answers none.
    Frames(1);
    ASSERT_TRUE(onBoard->GetCurve("spin"));
    EXPECT_EQ(onBoard->GetCurve("spin")->Evaluate(1), 5);
    EXPECT_FALSE(onBoard->GetCurve("stop"));
    EXPECT_FALSE(parentOnly->GetCurve("spin")) << "the grandparent has no curve configuration";
    EXPECT_FALSE(alone->GetCurve("spin"));
}

// ---- overlays ----

struct Overlay {
    // An overlay's root with the view and canvas that belong to it, wherever in the overlay they
    // sit.
    GameObject* root;
    SkeletonView* view;
    Canvas* canvas;  // nested below the root, or none
};

// viewBelow puts the skeleton view on a child instead of the root, because an attached overlay may
// carry it in either place. withCanvas adds a canvas on a child.
Overlay MakeOverlay(std::shared_ptr<SkeletonData> data, bool viewBelow, bool withCanvas) {
    Overlay o{};
    o.root = GameObject::Create("WinFx");
    auto* holder = viewBelow ? GameObject::Create("Skin", o.root->transform()) : o.root;
    o.view = holder->AddComponent<SkeletonView>();
    o.view->SetSkeletonData(std::move(data));
    if (withCanvas) o.canvas = GameObject::Create("Layer", o.root->transform())->AddComponent<Canvas>();
    // Position and scale are set off their neutral values, so that the reset done on attaching can
    // be seen.
    o.root->transform()->SetPosition({50, 50, 0});
    o.root->transform()->SetLocalScale({3, 3, 3});
    return o;
}

// Builds a cell with an icon and a background. rect stays unset, so this cell suits the overlay
// tests but not a reel's Init, which sizes cells through it.
Symbol* MakeSymbol(Transform* parent) {
    auto* cell = Box("Cell", parent, {100, 100})->gameObject()->AddComponent<Symbol>();
    cell->icon = GameObject::Create("Icon", cell->transform())->AddComponent<Image>();
    cell->bg = GameObject::Create("Bg", cell->transform());
    return cell;
}

TEST_F(ReelsTest, AnOverlayTakesTheCellsPlaceUntilRemovedAndASecondOneIsRefused) {
    auto* board = Box("Board", nullptr, {800, 600})->gameObject()->AddComponent<Canvas>();
    // Moving the board makes the local origin of the cell differ from the world origin, so the
    // zero position below must be a local one.
    board->transform()->SetPosition({10, 20, 0});
    Symbol* cell = MakeSymbol(board->transform());
    Overlay first = MakeOverlay(ThreeAnimations(), true, false);
    Overlay second = MakeOverlay(ThreeAnimations(), false, false);

    cell->AddChild(first.root, 0);
    EXPECT_EQ(first.root->transform()->parent(), cell->transform());
    EXPECT_EQ(first.root->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(first.root->transform()->localScale(), Vector3(1, 1, 1));
    // The icon is hidden while the overlay stands in for it and must come back on removal.
    EXPECT_FALSE(cell->icon->gameObject()->activeSelf());
    EXPECT_EQ(cell->skelecionGraphic.Get(), first.view) << "the view below the overlay's root";
    EXPECT_FALSE(cell->ChildIsNull());

    // Layer 5 is used because a non-zero layer gives an overlay a canvas; the refused one must not
    // get it either.
    cell->AddChild(second.root, 5);
    EXPECT_EQ(cell->child.Get(), first.root) << "the first overlay stays";
    EXPECT_EQ(second.root->transform()->parent(), nullptr);
    EXPECT_EQ(second.root->GetComponentInChildren<Canvas>(true), nullptr);

    // A Ref turns false once its object is destroyed, which a plain pointer cannot show.
    Ref<GameObject> firstOverlay(first.root);
    cell->RemoveChild();
    EXPECT_FALSE(firstOverlay) << "destroyed at once";
    EXPECT_TRUE(cell->ChildIsNull());
    EXPECT_EQ(cell->skelecionGraphic, nullptr);
    EXPECT_TRUE(cell->icon->gameObject()->activeSelf());

    // With the first one gone the cell accepts a new overlay. This one has its view on the root,
    // the other of the two places.
    cell->AddChild(second.root, 0);
    EXPECT_EQ(cell->skelecionGraphic.Get(), second.view) << "the view on the overlay's root";
}

// A non-zero layer needs a canvas with its own sorting: the one the overlay brings is used, or one
// is added. Layer 0 needs none, so a canvas that came along is removed.
TEST_F(ReelsTest, TheLayerGivesTheOverlayItsOwnDrawOrderAndLayerZeroDropsTheCanvasItBrought) {
    struct Row {
        const char* name;
        bool brings;  // the overlay comes with a nested canvas
        // Negative values count as layers too; only 0 means no draw order of its own.
        int layer;
        bool canvasAfterFrame;
    };
    const std::vector<Row> rows = {
        {"a canvas of its own, layer 8", true, 8, true},
        {"no canvas, layer -3: one is added", false, -3, true},
        {"a canvas of its own, layer 0: destroyed at the end of the frame", true, 0, false},
        {"no canvas, layer 0", false, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Symbol* cell = MakeSymbol(Box("Board", nullptr, {800, 600})->transform());
        Overlay o = MakeOverlay(ThreeAnimations(), false, r.brings);
        cell->AddChild(o.root, r.layer);
        if (r.brings && r.layer == 0) {
            EXPECT_TRUE(o.canvas && !o.canvas->IsDestroyed()) << "the canvas lasts until the end of the frame";
        }
        // Destruction is deferred to the end of the frame, so the canvas can be missed only after
        // this.
        Frames(1);
        Canvas* canvas = o.root->GetComponentInChildren<Canvas>(true);
        ASSERT_EQ(canvas != nullptr, r.canvasAfterFrame);
        if (!canvas) continue;
        if (r.brings) {
            // The canvas has to be the overlay's own, not a second one added beside it.
            EXPECT_EQ(canvas, o.canvas);
        }
        EXPECT_TRUE(canvas->overrideSorting);
        EXPECT_EQ(canvas->sortingOrder, r.layer);
    }
}

// Pausing empties tracks 0 up to the number of animations (3 here: tracks 0 … 3), with no mix;
// playing goes on track 1, looping, after the pause (Symbol) or over what plays (the Zeus
// overlay's util).
TEST_F(ReelsTest, PausingAnOverlayEmptiesTracksZeroToTheAnimationCountAndPlayingUsesTrackOne) {
    // The two classes differ only in how they are attached and in whether play empties the tracks
    // first, so one body checks both.
    struct Row {
        const char* name;
        std::function<void(Overlay&)> attach;
        std::function<void()> pause;
        std::function<void(const std::string&)> play;
        bool playEmptiesFirst;
    };
    // Declared before the table because the lambdas capture them by reference. attach fills them
    // in, so it has to run before pause or play.
    Symbol* cell = nullptr;
    SkelecionGraphicUtil* util = nullptr;
    const std::vector<Row> rows = {
        {"Symbol", [&](Overlay& o) {
             cell = MakeSymbol(Box("Board", nullptr, {800, 600})->transform());
             cell->AddChild(o.root, 0);
         },
         [&] { cell->PauseRigAniamtion(); }, [&](const std::string& n) { cell->PlayRigAnimation(n); }, true},
        {"SkelecionGraphicUtil", [&](Overlay& o) {
             util = o.root->AddComponent<SkelecionGraphicUtil>();
             util->skelecionGraphic = o.view;
         },
         [&] { util->PauseRigAniamtion(); }, [&](const std::string& n) { util->PlayRigAnimation(n); }, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Overlay o = MakeOverlay(ThreeAnimations(), true, false);
        r.attach(o);
        SkeletonPlayer& player = *o.view->player();
        // Fills tracks 0 to 4, one more than pausing should reach, so that both sides of the limit
        // are tested.
        for (int t = 0; t <= 4; ++t) player.SetAnimation(t, "idle", true);
        r.pause();
        for (int t = 0; t <= 3; ++t) EXPECT_TRUE(TrackEmpty(*o.view, t)) << "track " << t;
        EXPECT_EQ(TrackAnimation(*o.view, 4), "idle") << "track 4 is beyond the animation count";
        // The entry is read directly: after the pause track 0 still has one, without a clip, and
        // its mix of 0 makes the animation stop without fading.
        EXPECT_EQ(player.GetCurrent(0)->mixDuration, 0);

        // Track 0 is filled again so that the last check can tell the two apart: Symbol empties it
        // before playing on track 1, the util leaves it running.
        player.SetAnimation(0, "idle", true);
        r.play("win");
        EXPECT_EQ(TrackAnimation(*o.view, 1), "win");
        EXPECT_TRUE(player.GetCurrent(1)->loop);
        EXPECT_EQ(TrackEmpty(*o.view, 0), r.playEmptiesFirst);
    }
}

// Cells often have no overlay, so their calls must pass without effect.
TEST_F(ReelsTest, OverlayCallsWithoutASkeletonDoNothingAndTheUtilSaysSo) {
    Symbol* cell = MakeSymbol(nullptr);
    cell->PlayRigAnimation("win");
    cell->PauseRigAniamtion();
    // Opened after the cell's calls, so that the line found below can only come from the util.
    Log::Capture log;
    auto* util = GameObject::Create("Fx")->AddComponent<SkelecionGraphicUtil>();
    util->PlayRigAnimation("win");
    EXPECT_TRUE(log->Contains("skelecionGraphic == null"));
}

TEST_F(ReelsTest, CellOperationsOnIconBackgroundAndNamedChildren) {
    Symbol* cell = MakeSymbol(Box("Board", nullptr, {800, 600})->transform());
    // Deep hangs under the background, which makes it a grandchild of the cell. Hiding by name
    // works on direct children only, so it has to stay active.
    auto* deeper = GameObject::Create("Deep", cell->bg->transform());
    GameObject::Create("Deep", deeper->transform());  // a grandchild of the same name is not a direct child

    auto texture = Texture2D::Create(64, 32);
    cell->SetImage(Sprite::Create(texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 100));
    // The icon had another size before; 64 by 32 is the sprite's rectangle in pixels.
    EXPECT_EQ(cell->icon->rectTransform()->rect().size(), Vector2(64, 32)) << "the icon takes the sprite's size";
    auto blur = std::make_shared<Material>(Shader::Find("Tovela/Blur"));
    cell->SetBlur(blur);
    // The shared material itself is assigned, not a copy of it.
    EXPECT_EQ(cell->icon->material, blur);

    cell->SetBgShowState(false);
    EXPECT_FALSE(cell->bg->activeSelf());
    cell->SetBgShowState(true);
    cell->HideChild("Icon");
    EXPECT_FALSE(cell->icon->gameObject()->activeSelf());
    cell->ShowChild("Icon");
    EXPECT_TRUE(cell->icon->gameObject()->activeSelf());
    cell->HideChild("Deep");
    EXPECT_TRUE(deeper->activeSelf());
    // An unknown name must be passed over without a crash.
    cell->HideChild("nothing");
}

// ---- Zeus overlays ----

TEST_F(ReelsTest, AZeusCellRepointsItsOverlayAndForwardsToItsUtil) {
    auto* cellRoot = Box("Cell", nullptr, {100, 100})->gameObject();
    auto* zeus = cellRoot->AddComponent<ZeusSymbol>();
    zeus->rigParent = GameObject::Create("RigParent", cellRoot->transform())->transform();
    // This canvas belongs to the cell and not to an overlay; SetOrder works on it, but only while
    // an overlay is attached.
    auto* layer = GameObject::Create("Layer", cellRoot->transform())->AddComponent<Canvas>();

    // Without an overlay nothing happens.
    zeus->SetOrder(9);
    EXPECT_FALSE(layer->overrideSorting);
    zeus->PlayRigAnimation("win");

    auto makeOverlay = [](bool withUtil) {
        auto* fx = GameObject::Create("Fx");
        // Position, rotation and scale all start off neutral, because AddChild has to reset the
        // three of them.
        fx->transform()->SetPosition({5, 5, 5});
        fx->transform()->SetLocalEulerAngles({0, 0, 30});
        fx->transform()->SetLocalScale({2, 2, 2});
        if (withUtil) {
            auto* label = GameObject::Create("Times", fx->transform());
            label->AddComponent<RichLabel>();
            label->AddComponent<FlyTool>();
            // Added last: the util looks for its label and fly tool when it is created, and the
            // object is active, so the children must already be there.
            fx->AddComponent<SkelecionGraphicUtil>();
        }
        return fx;
    };
    GameObject* first = makeOverlay(true);
    zeus->AddChild(first->transform());
    EXPECT_EQ(zeus->rig.Get(), first->transform());
    EXPECT_EQ(first->transform()->parent(), zeus->rigParent.Get());
    EXPECT_EQ(first->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(first->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(first->transform()->localRotation(), Quaternion::identity());

    auto* util = first->GetComponent<SkelecionGraphicUtil>();
    // Fatal, since the lines below read through both references.
    ASSERT_TRUE(util->times && util->flyTool) << "found among the overlay's children on creation";
    zeus->SetTimes("x5");
    EXPECT_EQ(util->times->text(), "x5");
    zeus->SetOrder(9);
    EXPECT_TRUE(layer->overrideSorting);
    EXPECT_EQ(layer->sortingOrder, 9);

    // The label flies off, then comes back home empty and the callback runs.
    int arrived = 0;
    // 0.25 s is 15 frames. After 8 of them the label is a little over halfway to x = 100, well
    // beyond the 10 asked for; after 18 the flight is over.
    util->flyTool->ease = Ease::Linear;
    zeus->FlyPos({100, 0, 0}, 0.25f, [&] { ++arrived; });
    Frames(8);
    EXPECT_GT(util->times->transform()->position().x, 10);
    Frames(10);
    EXPECT_EQ(arrived, 1);
    // The label is reused for the next win, so it must be back at its place with no text left from
    // the last one.
    EXPECT_EQ(util->times->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(util->times->text(), "");

    // A second overlay takes `rig`; the first stays where it is.
    GameObject* second = makeOverlay(false);
    Log::Capture log;
    zeus->AddChild(second->transform());
    EXPECT_EQ(zeus->rig.Get(), second->transform());
    // Attaching does not remove the earlier overlay; the cell merely stops referring to it.
    EXPECT_EQ(first->transform()->parent(), zeus->rigParent.Get());
    zeus->PlayRigAnimation("win");  // no util: ignored without a word
    // Checked before the FlyPos call below, which does write a line: playing without a util is
    // silent, flying is reported.
    EXPECT_TRUE(log->Lines().empty());
    zeus->FlyPos({0, 0, 0}, 0.1f, [&] { ++arrived; });
    EXPECT_TRUE(log->Contains("ZeusSymbol 'Cell': the overlay 'Fx' has no SkelecionGraphicUtil; FlyPos does nothing"));
}

}  // namespace
}  // namespace Tovela
