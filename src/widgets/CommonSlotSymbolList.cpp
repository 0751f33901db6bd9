/*
 * Keeps the ordered cells of one reel and passes curve lookups on to the board's configuration.
 * Start resolves that configuration once, so GetCurve answers none until then unless the reference
 * was already set.
 */
#include "widgets/CommonSlotSymbolList.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Tovela {

std::string CommonSlotSymbolList::OutOfRange(const char* what, int index) const {
    return "CommonSlotSymbolList '" + name() + "': " + what + "(" + std::to_string(index) +
           "): the index is out of range (the reel holds " + std::to_string(list.size()) + ")";
}

Result<CommonSlotSymbol*> CommonSlotSymbolList::GetItem(int index) const {
    // Negatives must be caught before the cast below: -1 as size_t is a huge number and would pass
    // for an index beyond the end, answering none instead of failing.
    if (index < 0) return Result<CommonSlotSymbol*>::Fail(OutOfRange("GetItem", index));
    if (static_cast<size_t>(index) >= list.size()) return static_cast<CommonSlotSymbol*>(nullptr);
    return list[static_cast<size_t>(index)].Get();
}

Status CommonSlotSymbolList::RemoveAt(int index) {
    if (index < 0) return Status::Fail(OutOfRange("RemoveAt", index));
    // Later cells move down one index: after RemoveAt(1) on four cells, the former cell 2 is at 1.
    if (static_cast<size_t>(index) < list.size()) list.erase(list.begin() + index);
    return {};
}

void CommonSlotSymbolList::Add(CommonSlotSymbol* target) { list.emplace_back(target); }

std::optional<Engine::AnimationCurve> CommonSlotSymbolList::GetCurve(const std::string& name) const {
    if (!curveConfig) return std::nullopt;
    return curveConfig->GetAnimationCurve(name);
}

void CommonSlotSymbolList::Start() {
    Engine::Transform* parent = transform()->parent();
    Engine::Transform* root = parent ? parent->parent() : nullptr;
    curveConfig = root ? root->GetComponent<CommonSlotReelCurveConfig>() : nullptr;
}

}  // namespace Tovela
