/*
 * Moves a ball along waypoints from peg to peg, following a list of left and right moves. Run
 * places it at the first peg; each Update then takes one step towards `targetPosition`, and an
 * arrival picks the next waypoint or, through NextPeg and EnterPeg, the next peg. SetRunData has
 * to come before Run, and `moveLine` and `ballLineIndex` hold the progress between frames.
 */
#include "widgets/PlinkoBall.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "widgets/MoveTowards.h"

namespace Tovela {

using namespace Engine;

namespace {

// A callback may start the ball again (it is idle by then) or replace the callbacks: it is
// called from a copy, as the last thing a step does.
void Call(PlinkoBall::Callback cb, int id) {
    if (cb) cb(id);
}

}  // namespace

float PlinkoBall::SpeedFactor(int index) {
    static constexpr float kFactors[] = {3, 2, 0.3f, 0.5f, 1, 2};
    return index >= 0 && index < 6 ? kFactors[index] : 1;
}

void PlinkoBall::Run(float moveSpeed_, PlinkoNode* node_, Callback onHit_, Callback onHitBouns_, Callback onMoveComplate_) {
    if (!node_ || leftRightData.empty()) {
        Log::Error("PlinkoBall '" + name() + "': Run needs " + (node_ ? "a path (leftRightData is empty)" : "a first peg") +
                   "; the ball stays idle");
        move = false;
        return;
    }
    moveSpeed = moveSpeed_;
    onHit = std::move(onHit_);
    onHitBouns = std::move(onHitBouns_);
    onMoveComplate = std::move(onMoveComplate_);
    moveLine = 0;
    // EnterPeg reads `moveLine` and sets `targetPosition`, so it stands between the reset above
    // and the jump below.
    EnterPeg(node_);
    transform()->SetPosition(targetPosition);
    move = true;
}

bool PlinkoBall::EnterPeg(PlinkoNode* peg) {
    node = peg;
    ballLineIndex = 0;
    if (moveLine < 0 || moveLine >= static_cast<int>(leftRightData.size())) return false;
    isLeftNode = leftRightData[static_cast<size_t>(moveLine)];
    ballLines = peg->GetLines(isLeftNode);
    targetPosition = WaypointPosition(0);
    return true;
}

// Read once, when the waypoint becomes the target; a waypoint that moves later does not shift the
// target.
Vector3 PlinkoBall::WaypointPosition(int index) const {
    // A peg without waypoints on that side (or a waypoint gone) is reached where the ball is.
    if (index < 0 || index >= static_cast<int>(ballLines.size()) || !ballLines[static_cast<size_t>(index)])
        return transform()->position();
    return ballLines[static_cast<size_t>(index)]->transform()->position();
}

void PlinkoBall::Update() {
    if (!move || isPause) return;
    // With `moveSpeed` 500 the approach to waypoint 2 runs at 150 units per second.
    const float speed = moveSpeed * SpeedFactor(ballLineIndex);
    Transform* t = transform();
    t->SetPosition(MoveTowards(t->position(), targetPosition, speed * Time::deltaTime()));
    if (Vector3::Distance(t->position(), targetPosition) >= kArrival) return;

    ballLineIndex += 1;
    if (ballLineIndex >= static_cast<int>(ballLines.size())) {
        NextPeg();
        return;
    }
    targetPosition = WaypointPosition(ballLineIndex);
    // Index 1 here means that waypoint 0 has just been reached. The new target is already set, so
    // a callback that starts another run is not overwritten.
    if (ballLineIndex != 1 || !node) return;
    PlinkoNode* peg = node.Get();
    peg->ShowBlink();
    Call(peg->isSpecial ? onHitBouns : onHit, ballId);
}

void PlinkoBall::NextPeg() {
    // `isLeftNode` still holds the move just travelled; EnterPeg replaces it with the next one, so
    // the successor is looked up first.
    PlinkoNode* next = node ? node->GetNext(isLeftNode) : nullptr;
    if (!next) {
        Finish();
        return;
    }
    moveLine += 1;
    if (!EnterPeg(next)) {
        Log::Error("PlinkoBall '" + name() + "': the path has " + std::to_string(leftRightData.size()) +
                   " moves and ends before peg " + next->gameObject()->name() + "; the ball leaves the board there");
        Finish();
    }
}

void PlinkoBall::Finish() {
    // Cleared before the callback, because a Run called from it sets `move` again.
    move = false;
    gameObject()->SetActive(false);
    Call(onMoveComplate, ballId);
}

}  // namespace Tovela
