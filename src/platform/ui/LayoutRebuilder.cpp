/*
 * Finds the layout roots above the registered controllers and runs a four-step pass over each.
 * Register and Unregister maintain a shared list; the frame hook calls EnsureRebuilt, which goes
 * on to RebuildAll at most once per frame number. RebuildAll maps each live controller to its root
 * and hands each distinct root to ForceRebuildLayoutImmediate. That method flattens the tree with
 * Collect, then walks the flat lists backwards for inputs and forwards for controllers.
 */
#include "platform/ui/LayoutRebuilder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/ui/LayoutInterfaces.h"

namespace Engine {

namespace {

struct State {
    std::vector<Ref<Component>> controllers;
    // Written at the end of RebuildAll only, apart from the reset; a forced pass over one root
    // leaves it alone, so the regular rebuild of that frame still happens.
    long long builtFrame = -1;
};

State& S() {
    static State s;
    return s;
}

bool Live(const Component* c) {
    return c && !c->IsDestroyed() && c->enabled() && c->gameObject()->activeInHierarchy();
}

bool HasGroup(const GameObject* go) {
    for (auto& c : go->components())
        if (dynamic_cast<const ILayoutGroup*>(c.get()) && Live(c.get())) return true;
    return false;
}

// Climbs while the direct parent has a live group. The first parent without one ends the climb,
// even if a group sits higher up, and a controller whose own parent has none is its own root.
RectTransform* RootOf(Component* controller) {
    auto* rt = dynamic_cast<RectTransform*>(controller->transform());
    if (!rt) return nullptr;
    while (auto* parent = dynamic_cast<RectTransform*>(rt->parent())) {
        if (!HasGroup(parent->gameObject())) break;
        rt = parent;
    }
    return rt;
}

// The objects of one pass that take part in layout, in pre-order (a parent before its
// children), with their elements and controllers (self controllers first). Reversed, the list
// has every child before its parent, which is the order the inputs are calculated in. The
// lists are taken once per pass: the lookups by interface are the pass's main cost.
struct Pass {
    struct Node {
        // End offsets into the flat lists; a node starts where the previous one ends. With
        // elementsEnd of 2, 2 and 5, node 1 has no elements and node 2 has elements 2 to 4.
        uint32_t elementsEnd, controllersEnd;
    };
    std::vector<Node> nodes;
    std::vector<ILayoutElement*> elements;
    std::vector<ILayoutController*> controllers;
};

void Collect(RectTransform* rt, Pass& pass) {
    GameObject* go = rt->gameObject();
    if (!go->activeInHierarchy()) return;
    const size_t elementsStart = pass.elements.size(), controllersStart = pass.controllers.size();
    // Self controllers are inserted here, ahead of this object's groups and in component order: a
    // group G followed by fitters A and B ends up as A, B, G. Entries of earlier objects lie
    // before controllersStart and do not move.
    size_t selfEnd = controllersStart;
    for (auto& c : go->components()) {
        Component* p = c.get();
        if (p == rt || p->IsDestroyed() || !p->enabled()) continue;
        if (auto* e = dynamic_cast<ILayoutElement*>(p)) pass.elements.push_back(e);
        if (auto* k = dynamic_cast<ILayoutController*>(p)) {
            if (dynamic_cast<ILayoutSelfController*>(p)) {
                pass.controllers.insert(pass.controllers.begin() + static_cast<std::ptrdiff_t>(selfEnd), k);
                ++selfEnd;
            } else {
                pass.controllers.push_back(k);
            }
        }
    }
    // Returning before the loop over children is what stops the descent at an object that takes no
    // part in layout.
    if (pass.elements.size() == elementsStart && pass.controllers.size() == controllersStart) return;
    pass.nodes.push_back({static_cast<uint32_t>(pass.elements.size()), static_cast<uint32_t>(pass.controllers.size())});
    for (int i = 0; i < rt->childCount(); ++i)
        if (auto* child = dynamic_cast<RectTransform*>(rt->GetChild(i))) Collect(child, pass);
}

void EnsureHooks() {
    static bool hooked = false;
    if (hooked) return;
    // Stays set when the Reset hook clears the state, so the hooks are added once per process.
    hooked = true;
    Runtime::Get().AddFrameHook(FramePhase::Pump, [] { LayoutRebuilder::EnsureRebuilt(); });
    Runtime::Get().AddFrameHook(FramePhase::Reset, [] { S() = State{}; });
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    // A pass runs no script and destroys nothing, so what it collected stays valid while it runs.
    Pass pass;
    Collect(root, pass);
    const size_t n = pass.nodes.size();
    auto elementsOf = [&](size_t i, auto&& fn) {
        for (uint32_t k = i ? pass.nodes[i - 1].elementsEnd : 0; k < pass.nodes[i].elementsEnd; ++k) fn(*pass.elements[k]);
    };
    auto controllersOf = [&](size_t i, auto&& fn) {
        for (uint32_t k = i ? pass.nodes[i - 1].controllersEnd : 0; k < pass.nodes[i].controllersEnd; ++k) fn(*pass.controllers[k]);
    };
    // The index is unsigned, so the test comes before the decrement: i runs from n - 1 down to 0,
    // and an empty pass runs nothing.
    for (size_t i = n; i-- > 0;) elementsOf(i, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    for (size_t i = 0; i < n; ++i) controllersOf(i, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    // Must follow the horizontal controllers, because a preferred height may depend on the width
    // they have just set.
    for (size_t i = n; i-- > 0;) elementsOf(i, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    for (size_t i = 0; i < n; ++i) controllersOf(i, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

void LayoutRebuilder::RebuildAll() {
    State& s = S();
    std::erase_if(s.controllers, [](const Ref<Component>& r) { return !r; });
    // All roots are gathered before the first pass. Two groups nested under the same topmost group
    // resolve to the same root, which is laid out once.
    std::vector<Ref<RectTransform>> roots;
    for (auto& ref : s.controllers) {
        Component* c = ref.Get();
        // A registered controller that is not live at the moment stays in the list but contributes
        // no root.
        if (!Live(c)) continue;
        RectTransform* root = RootOf(c);
        if (root && std::find(roots.begin(), roots.end(), root) == roots.end()) roots.emplace_back(root);
    }
    for (auto& r : roots)
        if (RectTransform* root = r.Get()) ForceRebuildLayoutImmediate(root);
    // Stamped here and not in EnsureRebuilt, so a direct call to RebuildAll also counts as this
    // frame's rebuild.
    s.builtFrame = Time::frameCount();
}

void LayoutRebuilder::EnsureRebuilt() {
    if (S().builtFrame == Time::frameCount()) return;
    RebuildAll();
}

void LayoutRebuilder::Register(Component* controller) {
    EnsureHooks();
    auto& list = S().controllers;
    if (std::find(list.begin(), list.end(), controller) == list.end()) list.emplace_back(controller);
}

void LayoutRebuilder::Unregister(Component* controller) {
    std::erase_if(S().controllers, [controller](const Ref<Component>& r) { return r.Unchecked() == controller; });
}

}  // namespace Engine
