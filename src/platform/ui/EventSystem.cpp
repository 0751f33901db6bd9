/*
 * Turns each frame's mouse and touch input into enter, exit, press, click, drag and drop calls on
 * UI objects. Only the most recently enabled system works in Update: it lays out the canvases
 * first, so hit tests see current rectangles, then takes the inputs in order through a raycast and
 * on to the move, press, drag or release step. What must survive between inputs, such as the
 * pressed object, the drag target and the hovered chain, lives in one PointerEventData per pointer
 * id.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <tuple>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/GraphicRaycaster.h"

namespace Engine {

namespace {

std::vector<EventSystem*>& Registry() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// Buttons 0, 1 and 2 become ids -1, -2 and -3, which keeps mouse pointers below zero; Data applies
// the same formula to get the button back.
constexpr int MousePointerId(int button) { return -1 - button; }

// Position of an object in the whole hierarchy: scene, then sibling indices from the root.
std::vector<int> HierarchyPath(const Transform* t) {
    std::vector<int> path;
    for (; t; t = t->parent()) path.push_back(t->GetSiblingIndex());
    // Root first, so that comparing two paths element by element follows the hierarchy: {2, 0}
    // comes after {1, 5}, and a child {2, 0} after its parent {2}.
    std::reverse(path.begin(), path.end());
    return path;
}

int SceneRank(const GameObject* go) {
    const auto& scenes = Runtime::Get().scenes();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].get() == go->scene()) return static_cast<int>(i);
    // An object whose scene is not in the list ranks below all listed scenes.
    return -1;
}

// What decides which hit is on top. OnTop compares the fields in this order and the greater value
// wins, so a later field counts only when all earlier ones tie.
struct SortKey {
    int overlay;
    float cameraDepth;
    int sortingOrder;
    float worldDistance;  // world-space canvases sort by distance before hierarchy
    int sceneRank;
    std::vector<int> rootPath;
    int depth;
    float distance;
};

SortKey KeyOf(const RaycastResult& r) {
    SortKey k{};
    GraphicRaycaster* module = r.module.Get();
    Canvas* canvas = module ? module->canvas() : nullptr;
    Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    Camera* cam = r.eventCamera.Get();
    // A hit without an event camera ranks above every hit seen through one, whatever their sorting
    // orders.
    k.overlay = cam ? 0 : 1;
    k.cameraDepth = cam ? cam->depth : 0;
    k.sortingOrder = r.sortingOrder;
    // Negated so that nearer is greater: distance 3 becomes -3 and beats -8. Other canvases get 0
    // here, which leaves the choice between them to the scene and hierarchy.
    k.worldDistance = root && root->renderMode == RenderMode::WorldSpace ? -r.distance : 0;
    if (root) {
        k.sceneRank = SceneRank(root->gameObject());
        k.rootPath = HierarchyPath(root->transform());
    }
    k.depth = r.depth;
    k.distance = -r.distance;
    return k;
}

// Greater means drawn on top.
bool OnTop(const SortKey& a, const SortKey& b) {
    return std::tie(a.overlay, a.cameraDepth, a.sortingOrder, a.worldDistance, a.sceneRank, a.rootPath, a.depth,
                    a.distance) >
           std::tie(b.overlay, b.cameraDepth, b.sortingOrder, b.worldDistance, b.sceneRank, b.rootPath, b.depth,
                    b.distance);
}

// The nearest object that has both `a` and `b` at or below it, or null when either is null or they
// sit under different roots.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* t1 = a->transform(); t1; t1 = t1->parent())
        for (Transform* t2 = b->transform(); t2; t2 = t2->parent())
            if (t1 == t2) return t1->gameObject();
    return nullptr;
}

bool ShouldStartDrag(Vector2 press, Vector2 current, float threshold, bool useThreshold) {
    if (!useThreshold) return true;
    // Reaching the threshold exactly is enough: at 10 pixels, a move from (0, 0) to (6, 8) starts
    // the drag.
    return (press - current).magnitude() >= threshold;
}

}  // namespace

// The last system enabled is the current one; disabling it hands the role back to the one enabled
// before it.
EventSystem* EventSystem::current() { return Registry().empty() ? nullptr : Registry().back(); }

void EventSystem::OnEnable() {
    Input::EnsureFrameHook();
    Registry().push_back(this);
}

void EventSystem::OnDisable() {
    // Leaves the registry before the pointers are cleared, so exit handlers that ask for current()
    // no longer get this system.
    std::erase(Registry(), this);
    ClearPointers();
}

void EventSystem::ClearPointers() {
    // Whatever the pointers were over hears that they left.
    for (auto& [id, data] : pointers_) HandlePointerExitAndEnter(*data, nullptr);
    pointers_.clear();
}

PointerEventData& EventSystem::Data(int pointerId) {
    // The lookup inserts an empty slot for a new id, which is filled just below.
    auto& slot = pointers_[pointerId];
    if (!slot) {
        slot = std::make_unique<PointerEventData>(this);
        slot->pointerId = pointerId;
        if (pointerId < 0) {
            slot->button = static_cast<PointerEventData::InputButton>(-1 - pointerId);
            // A new mouse pointer starts at the last known position, so its first delta is not a
            // jump from the origin.
            slot->position = mousePosition_;
        }
    }
    return *slot;
}

// Unlike Data, this creates nothing and returns null for a pointer that has no data.
const PointerEventData* EventSystem::GetPointerEventData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* d = GetPointerEventData(pointerId);
    return d && d->pointerEnter.Get() != nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    auto raycasters = GraphicRaycaster::allRaycasters();
    for (GraphicRaycaster* r : raycasters)
        if (r->isActiveAndEnabled()) r->Raycast(eventData, results);
    std::vector<std::pair<SortKey, RaycastResult>> keyed;
    keyed.reserve(results.size());
    // The keys are built once per hit, because each one walks the hierarchy and the sort would
    // otherwise repeat that for every comparison.
    for (auto& r : results) keyed.emplace_back(KeyOf(r), r);
    // A stable sort keeps hits that tie on every field in the order the raycasters reported them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return OnTop(a.first, b.first); });
    results.clear();
    for (auto& [key, r] : keyed) {
        r.index = static_cast<int>(results.size());
        results.push_back(r);
    }
}

void EventSystem::Raycast(PointerEventData& data) {
    std::vector<RaycastResult> results;
    RaycastAll(data, results);
    // With no hit an empty result replaces the old one, so a stale object is not taken for the one
    // under the pointer.
    data.pointerCurrentRaycast = results.empty() ? RaycastResult{} : results.front();
}

void EventSystem::Update() {
    if (current() != this) return;
    Canvas::ForceUpdateCanvases();
    bool mouseMoved = false;
    // A copy: handlers may inject or reset input while the frame's actions are processed.
    const std::vector<PointerInput> actions = Input::frameEvents();
    for (const PointerInput& input : actions) {
        if (input.device == PointerInput::Device::Mouse) mouseMoved = true;
        ProcessPointer(input);
    }
    // A still mouse still notices the UI moving under it.
    if (!mouseMoved && Input::mousePresent()) {
        PointerEventData& left = Data(MousePointerId(0));
        // Zeroed because the pointer itself has not moved; only hover is updated here, not
        // dragging.
        left.delta = {};
        Raycast(left);
        ProcessMove(left);
    }
}

void EventSystem::ProcessPointer(const PointerInput& input) {
    if (input.device == PointerInput::Device::Mouse) {
        if (input.action == PointerInput::Action::Move) {
            mousePosition_ = input.position;
            // Every mouse button shares the position; hover is tracked on the left button.
            PointerEventData& left = Data(MousePointerId(0));
            // The delta needs the old position, so it is taken before the position is overwritten.
            left.delta = mousePosition_ - left.position;
            left.position = mousePosition_;
            Raycast(left);
            ProcessMove(left);
            // Each button can hold its own drag, so all three are processed. The other two copy
            // the left button's raycast instead of repeating it.
            for (int b = 0; b < 3; ++b) {
                PointerEventData& d = Data(MousePointerId(b));
                if (b > 0) {
                    d.delta = mousePosition_ - d.position;
                    d.position = mousePosition_;
                    d.pointerCurrentRaycast = left.pointerCurrentRaycast;
                }
                ProcessDrag(d);
            }
            return;
        }
        PointerEventData& d = Data(MousePointerId(input.id));
        d.delta = mousePosition_ - d.position;
        // A button acts at the position of the last mouse move; the position in its own event is
        // not read.
        d.position = mousePosition_;
        Raycast(d);
        if (input.action == PointerInput::Action::Down) {
            ProcessPress(d);
        } else {
            ProcessRelease(d);
            // Hover continues after a release; re-enter what is now under the mouse.
            GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
            PointerEventData& left = Data(MousePointerId(0));
            if (over != left.pointerEnter.Get()) {
                // Going through null first clears the whole hovered chain, so even ancestors
                // shared by the old and new objects hear an exit and then an enter, unlike in an
                // ordinary move.
                HandlePointerExitAndEnter(left, nullptr);
                HandlePointerExitAndEnter(left, over);
            }
        }
        return;
    }

    // Touches: a finger exists from its press to its release.
    if (input.action != PointerInput::Action::Down && !pointers_.count(input.id)) return;
    // Creates the data on a press; other actions get here only for a finger that already has some.
    PointerEventData& d = Data(input.id);
    // A new finger has no earlier position to measure from.
    d.delta = input.action == PointerInput::Action::Down ? Vector2{} : input.position - d.position;
    d.position = input.position;
    Raycast(d);
    switch (input.action) {
        case PointerInput::Action::Down: {
            GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
            if (d.pointerEnter.Get() != over) HandlePointerExitAndEnter(d, over);
            ProcessPress(d);
            break;
        }
        case PointerInput::Action::Move:
            ProcessMove(d);
            ProcessDrag(d);
            break;
        case PointerInput::Action::Up:
            // The release comes first, so up, click and drop arrive while the finger still counts
            // as over its object. The erase comes last because `d` refers to the erased data and
            // must not be used after it.
            ProcessRelease(d);
            HandlePointerExitAndEnter(d, nullptr);
            pointers_.erase(input.id);
            break;
    }
}

void EventSystem::ProcessPress(PointerEventData& d) {
    GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
    d.eligibleForClick = true;
    d.delta = {};
    d.dragging = false;
    // Reset on every press, so a handler that turns the threshold off does so for that press only.
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, d, &IPointerDownHandler::OnPointerDown);
    GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // An element that handles clicks but not presses still counts as pressed, so it takes part in
    // click counting and is told of the release.
    if (!pressed) pressed = click;

    const float now = Time::unscaledTime();
    if (pressed && pressed == d.lastPress.Get()) {
        // The time runs from press to press on the same object: presses at 1.0, 1.2 and 1.4
        // seconds count 1, 2 and 3, and one at 1.8 starts again at 1.
        d.clickCount = now - d.clickTime < 0.3f ? d.clickCount + 1 : 1;
    } else {
        d.clickCount = 1;
    }
    d.clickTime = now;
    d.pointerPress = pressed;
    d.rawPointerPress = over;
    d.pointerClick = click;

    // The drag target is fixed at the press and told at once, before any movement, which gives it
    // the chance to change `useDragThreshold`.
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::ProcessRelease(PointerEventData& d) {
    GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
    // Goes to the object that was pressed, even if the pointer has since left it.
    ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.Get(), d, &IPointerUpHandler::OnPointerUp);

    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    GameObject* pressClick = d.pointerClick.Get();
    // A click needs the same click handler under the pointer at press and at release. Pressing on
    // one button and releasing on another gives the first an up and neither a click.
    if (pressClick && pressClick == clickHandler && d.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(pressClick, d, &IPointerClickHandler::OnPointerClick);
    // The drop is sent before the drag is ended and while `pointerDrag` is set, so the receiver
    // can see what was dragged.
    if (d.pointerDrag.Get() && d.dragging)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, d, &IDropHandler::OnDrop);

    d.eligibleForClick = false;
    // Must be copied before `pointerPress` is cleared; the next press compares against it to count
    // clicks.
    d.lastPress = d.pointerPress;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerClick = nullptr;

    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, d, &IEndDragHandler::OnEndDrag);
    d.dragging = false;
    d.pointerDrag = nullptr;
}

void EventSystem::ProcessMove(PointerEventData& d) {
    HandlePointerExitAndEnter(d, d.pointerCurrentRaycast.gameObject.Get());
}

void EventSystem::ProcessDrag(PointerEventData& d) {
    GameObject* drag = d.pointerDrag.Get();
    // A pointer at rest neither starts a drag nor repeats OnDrag.
    if (!drag || !d.IsPointerMoving()) return;
    if (!d.dragging &&
        ShouldStartDrag(d.pressPosition, d.position, static_cast<float>(pixelDragThreshold), d.useDragThreshold)) {
        ExecuteEvents::Execute<IBeginDragHandler>(drag, d, &IBeginDragHandler::OnBeginDrag);
        // Set after OnBeginDrag, so that handler still sees `dragging` as false.
        d.dragging = true;
    }
    if (!d.dragging) return;
    // A drag taken over by another element (a scroll view behind a button) ends the press.
    if (d.pointerPress.Get() != d.pointerDrag.Get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.Get(), d, &IPointerUpHandler::OnPointerUp);
        // The click handler found at the press stays recorded, so this flag is what stops the
        // release from clicking.
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    // Read again because the handlers called above may have changed the drag target.
    if (GameObject* still = d.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(still, d, &IDragHandler::OnDrag);
}

// Moves the hover from the object entered last to `target`, where null means nothing. Exits run
// from the old object upward and enters from the new one upward, both stopping below the nearest
// common ancestor: going from one button to its sibling in a panel, the panel hears neither.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& d, GameObject* target) {
    GameObject* entered = d.pointerEnter.Get();
    if (!target || !entered) {
        // A copy, since exit handlers run during the loop and the list may change under it.
        auto hovered = d.hovered;
        for (auto& h : hovered)
            if (GameObject* go = h.Get()) ExecuteEvents::Execute<IPointerExitHandler>(go, d, &IPointerExitHandler::OnPointerExit);
        d.hovered.clear();
        if (!target) {
            d.pointerEnter = nullptr;
            return;
        }
        entered = nullptr;
    }
    if (entered == target) return;

    GameObject* common = FindCommonRoot(entered, target);
    if (entered) {
        // The chain is collected before any handler runs, because a handler may reparent or
        // destroy objects and so change the walk.
        std::vector<Ref<GameObject>> leaving;
        for (Transform* t = entered->transform(); t; t = t->parent()) {
            if (common && t == common->transform()) break;
            leaving.emplace_back(t->gameObject());
        }
        for (auto& ref : leaving) {
            GameObject* go = ref.Get();
            if (!go) continue;
            ExecuteEvents::Execute<IPointerExitHandler>(go, d, &IPointerExitHandler::OnPointerExit);
            std::erase_if(d.hovered, [go](const Ref<GameObject>& h) { return h.Unchecked() == go; });
        }
    }
    // Set before the enter handlers run, so they already see the new target.
    d.pointerEnter = target;
    std::vector<Ref<GameObject>> entering;
    // Without a common ancestor `common` is null and the walk goes up to the root.
    for (Transform* t = target->transform(); t && t->gameObject() != common; t = t->parent())
        entering.emplace_back(t->gameObject());
    for (auto& ref : entering) {
        GameObject* go = ref.Get();
        if (!go) continue;
        ExecuteEvents::Execute<IPointerEnterHandler>(go, d, &IPointerEnterHandler::OnPointerEnter);
        // Added whether or not the object has an enter handler, so that one handling only exits is
        // still told when the pointer leaves.
        d.hovered.push_back(ref);
    }
}

}  // namespace Engine
