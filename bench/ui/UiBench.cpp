// The per-frame cost of UI that scripts build menus with, each beside the engine's empty frame
// measured in the same run:
//
//   list    a recycling list of 10,000 items scrolled for 600 frames (37 pixels a frame, so
//           items leave and enter every few frames), against the empty frame
//   grid    a grid layout of 200 cells laid out on every frame (the layout pass runs each
//           frame), against the empty frame
//
// The stepped clock runs frames as fast as the machine goes; figures are real time.
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RecycleListView.h"
#include "platform/ui/ScrollRect.h"

using namespace Engine;

namespace {

double SecondsPerFrame(int frames, float scrollPerFrame = 0, RectTransform* content = nullptr) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        if (content) {
            Vector2 p = content->anchoredPosition();
            content->SetAnchoredPosition({p.x, p.y + scrollPerFrame});
        }
        Runtime::Get().Step();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

RectTransform* MakeCanvas(const char* name) {
    auto* rt = RectTransform::Create(name);
    rt->gameObject()->AddComponent<Engine::Canvas>();
    rt->gameObject()->AddComponent<GraphicRaycaster>();
    return rt;
}

RectTransform* Box(Transform* parent, const char* name, Rect r) {
    auto* rt = RectTransform::Create(name, parent);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(r.size());
    rt->SetAnchoredPosition(r.position());
    rt->gameObject()->AddComponent<Image>();
    return rt;
}

}  // namespace

int main() {
    constexpr int kFrames = 600;
    auto& rt = Runtime::Get();
    rt.UseSteppedClock(1.0 / 60.0);
    Screen::SetResolution(1080, 1920);
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    rt.Step();
    const double empty = SecondsPerFrame(kFrames);

    // A list of 10,000 items in a 1000-pixel viewport, items of 120 pixels.
    RectTransform* listCanvas = MakeCanvas("ListCanvas");
    RectTransform* view = Box(listCanvas, "view", {40, 400, 1000, 1000});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    auto* content = RectTransform::Create("content", view);
    scroll->content = content;
    auto item = GameObject::CreateTemplate("row");
    RectTransform::Ensure(item.get())->SetSizeDelta({1000, 120});
    item->AddComponent<Image>();
    auto* list = view->gameObject()->AddComponent<RecycleListView>();
    list->itemPrefabs = {item.get()};
    long long provided = 0;
    list->InitListView(10000, [&](RecycleListView* v, int index) {
        ++provided;
        RecycleListItem* row = v->NewListViewItem("row");
        row->UserIntData1 = index;
        return row;
    });
    rt.Step();
    const double listFrame = SecondsPerFrame(kFrames, 37, content);
    const int listAlive = list->ShownItemCount();
    const int listMade = list->createdCount();
    Object::DestroyImmediate(listCanvas->gameObject());
    rt.Step();

    // A grid of 200 cells, laid out every frame.
    RectTransform* gridCanvas = MakeCanvas("GridCanvas");
    RectTransform* panel = Box(gridCanvas, "grid", {0, 0, 1080, 1920});
    auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 80};
    grid->spacing = {8, 8};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->SetConstraintCount(10);
    for (int i = 0; i < 200; ++i) Box(panel, "cell", {0, 0, 50, 50});
    rt.Step();
    const double gridFrame = SecondsPerFrame(kFrames);

    std::printf("empty frame:                       %8.2f us\n", empty * 1e6);
    std::printf("10,000-item list, scrolling:       %8.2f us a frame (%+.2f us beside the empty frame, %.1fx it); "
                "%d items alive, %d made, %lld provided over %d frames\n",
                listFrame * 1e6, (listFrame - empty) * 1e6, listFrame / empty, listAlive, listMade, provided, kFrames);
    std::printf("200-cell grid, laid out each frame: %8.2f us a frame (%+.2f us beside the empty frame, %.1fx it; "
                "%.3f us a cell)\n",
                gridFrame * 1e6, (gridFrame - empty) * 1e6, gridFrame / empty, (gridFrame - empty) * 1e6 / 200);
    rt.Reset();
    return 0;
}
