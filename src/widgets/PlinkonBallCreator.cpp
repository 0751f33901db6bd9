/*
 * Launching borrows a ball, hangs it under the board, hands it the left/right path worked out for
 * the requested outcome and starts it with the caller's callbacks. No free list is kept: a ball's
 * own `move` flag marks it as busy, and launching, pausing, speed changes and the idle check scan
 * `balls` for it.
 */
#include "widgets/PlinkonBallCreator.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "widgets/PlinkoCreator.h"
#include "widgets/PlinkoLineDataCreator.h"

namespace Tovela {

using namespace Engine;

int PlinkonBallCreator::RunBall(int lines, PlinkoCreator* creator, bool ismineBall, int pos, bool hit, Callback onHit,
                                Callback onHitBouns, Callback onMoveComplate) {
    if (!creator) {
        Log::Error("PlinkonBallCreator '" + name() + "': RunBall needs a board; no ball is launched");
        return 0;
    }
    PlinkoNode* first = creator->GetFirstNode();
    PlinkoBall* ball = ismineBall ? mineBall.Get() : GetIdlePlinkoBall();
    if (!ball) {
        Log::Error("PlinkonBallCreator '" + name() + "': RunBall has no ball to launch (" +
                   (ismineBall ? "mineBall" : "plinkoBall") + " is none)");
        return 0;
    }
    // The id rises only once a ball is certain, so a refused launch uses up no number. From the
    // default 0, the first launch answers 1, which keeps 0 free to mean failure.
    ballId += 1;
    ball->transform()->SetParent(creator->transform(), true);
    ball->gameObject()->SetActive(true);
    // 0 stands for "no scale for this count", so a scale field set to 0 also leaves the ball's
    // scale as it was.
    const float scale = lines == 8 ? line8scale : lines == 10 ? line10scale : lines == 12 ? line12scale : 0;
    if (scale != 0) ball->transform()->SetLocalScale({scale, scale, scale});
    ball->leftRightData = PlinkoLineDataCreator::GetLineData(creator->LineCount, pos, hit);
    ball->Run(moveSpeed, first, std::move(onHit), std::move(onHitBouns), std::move(onMoveComplate));
    ball->ballId = ballId;
    return ballId;
}

void PlinkonBallCreator::PauseMoveBalls() {
    for (auto& b : balls)
        if (b && b->move) b->SetPause();
}

void PlinkonBallCreator::ResumeMoveBalls() {
    for (auto& b : balls)
        if (b && b->move) b->SetResume();
}

void PlinkonBallCreator::ChangeSpeed(float speed) {
    moveSpeed = speed;
    // Resting balls can be skipped because RunBall hands them the stored `moveSpeed` at their next
    // launch.
    for (auto& b : balls)
        if (b && b->move) b->moveSpeed = speed;
}

bool PlinkonBallCreator::IsAllBallIdle() const {
    for (auto& b : balls)
        if (b && b->move) return false;
    return !(mineBall && mineBall->move);
}

PlinkoBall* PlinkonBallCreator::GetIdlePlinkoBall() {
    for (auto& b : balls)
        if (b && !b->move) return b.Get();
    return CreateBall(nullptr);
}

PlinkoBall* PlinkonBallCreator::CreateBall(PlinkoNode* /*firstNode*/) {
    if (!plinkoBall) return nullptr;
    GameObject* copy = Object::Instantiate(plinkoBall->gameObject(), transform());
    auto* ball = copy->GetComponent<PlinkoBall>();
    if (ball) balls.emplace_back(ball);
    return ball;
}

}  // namespace Tovela
