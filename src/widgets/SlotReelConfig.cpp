/*
 * Stacks one reel's cells using the manager's settings and starts the reel's downward move. Init
 * overwrites the reel's own copies of those settings, and Play reads the copies, so a change in
 * the manager reaches Play only after another Init. Both check their cells before they move
 * anything.
 */
#include "widgets/SlotReelConfig.h"

#include "platform/engine/Transform.h"
#include "platform/tween/TweenShortcuts.h"
#include "widgets/FlyToolStatic.h"

namespace Tovela {

Status SlotReelConfig::Fail(const std::string& what) const {
    return Status::Fail("SlotReelConfig '" + name() + "': " + what);
}

Status SlotReelConfig::CheckCells(size_t needed, const char* what) const {
    if (symbls.size() < needed)
        return Fail(std::string(what) + " needs at least " + std::to_string(needed) + " symbol(s) and the reel holds " +
                    std::to_string(symbls.size()) + ": out of range");
    // The whole list is checked, not just the first `needed` cells, because Init goes on to
    // dereference them all.
    for (size_t i = 0; i < symbls.size(); ++i)
        if (!symbls[i]) return Fail(std::string(what) + ": symbls[" + std::to_string(i) + "] is none");
    return {};
}

Status SlotReelConfig::Init() {
    if (!reelMgr) return Fail("Init needs reelMgr");
    if (auto ok = CheckCells(1, "Init"); !ok) return ok;
    const SlotReelMgr& mgr = *reelMgr;
    startCurve = mgr.startCurve;
    loopCurve = mgr.loopCurve;
    wild3Curve = mgr.wild3Curve;
    startSpeed = mgr.startSpeed;
    loopSpeed = mgr.loopSpeed;
    endSpeed = mgr.endSpeed;
    symbolHeight = mgr.symbolHeight;
    symbolWidth = mgr.symbolWidth;

    const int n = static_cast<int>(symbls.size());
    const int m = n / 2;
    auto mult = [&](int i) { return static_cast<float>(symbls[static_cast<size_t>(i)]->symbolMultpl); };
    auto place = [&](int i, float y) {
        Symbol& cell = *symbls[static_cast<size_t>(i)];
        cell.transform()->SetLocalPosition({0, y, 0});
        // The unit height is passed because the cell applies its own multiplier.
        cell.SetHight(symbolWidth, symbolHeight);
    };
    place(m, 0);
    // Below the middle a cell's own height counts before it is placed: multipliers (1, 2, 1, 1, 1)
    // at height 100 give -200, then -300.
    float acc = 0;
    for (int i = m - 1; i >= 0; --i) {
        place(i, -symbolHeight * (acc + mult(i)));
        acc += mult(i);
    }
    acc = mult(m);
    for (int i = m + 1; i < n; ++i) {
        place(i, symbolHeight * acc);
        acc += mult(i);
    }
    return {};
}

Status SlotReelConfig::Play() {
    if (auto ok = CheckCells(2, "Play"); !ok) return ok;
    const float step = static_cast<float>(symbls[1]->symbolMultpl) * symbolHeight;
    auto tween = Engine::TweenShortcuts::DOLocalMoveY(transform(), -step, startSpeed);
    // Relative makes -step an offset from the current y, not a target position.
    tween->SetRelative(true);
    SetCurveEase(*tween, startCurve);
    return {};
}

}  // namespace Tovela
