// One reel of a common-family slot board: its symbol cells in order (index 0 is the lowest cell
// when the creator built the reel) and the board's curve configuration, found on the first
// frame on the reel's grandparent (reel -> reel parent -> board root).
//
// Index rules: an index at or beyond the count answers none (`GetItem`) or does nothing
// (`RemoveAt`); a negative index is an out-of-range error naming the reel (a Lua error in
// scripts).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "util/Result.h"
#include "widgets/CommonSlotReelCurveConfig.h"
#include "widgets/CommonSlotSymbol.h"

namespace Tovela {

class CommonSlotSymbolList : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<CommonSlotSymbolList>& b) {
        b.Field("list", &CommonSlotSymbolList::list).Field("curveConfig", &CommonSlotSymbolList::curveConfig);
    }

    std::vector<Engine::Ref<CommonSlotSymbol>> list;
    Engine::Ref<CommonSlotReelCurveConfig> curveConfig;

    int GetLength() const { return static_cast<int>(list.size()); }
    // The cell at `index`, or none at or beyond the count.
    Result<CommonSlotSymbol*> GetItem(int index) const;
    Status RemoveAt(int index);
    void Add(CommonSlotSymbol* target);
    // The board's curve of that name, or none (no such curve, or no configuration found).
    std::optional<Engine::AnimationCurve> GetCurve(const std::string& name) const;

    void Start() override;

private:
    std::string OutOfRange(const char* what, int index) const;
};

}  // namespace Tovela
