// Launches Plinko balls with outcomes decided elsewhere and keeps a pool of them. Pooled balls
// are copies of the `plinkoBall` template, made when every earlier copy is in flight and never
// destroyed; `mineBall`, the player's own ball, is one instance outside the pool.
//
// RunBall takes the board's own line count for the path (`lines` only picks the ball's scale:
// `line8scale`, `line10scale`, `line12scale` for 8, 10 and 12; any other value keeps the
// scale) and answers the new ball id. Pause, resume and speed changes reach the pooled balls in
// flight and leave the player's own ball alone; IsAllBallIdle waits for it as well.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "widgets/PlinkoBall.h"
#include "widgets/PlinkoNode.h"

namespace Tovela {

class PlinkoCreator;

class PlinkonBallCreator : public Engine::Behaviour {
public:
    using Callback = PlinkoBall::Callback;

    template <class B>
    static void Reflect(B& b) {
        using C = PlinkonBallCreator;
        b.Field("plinkoBall", &C::plinkoBall)
            .Field("mineBall", &C::mineBall)
            .Field("moveSpeed", &C::moveSpeed)
            .Field("line8scale", &C::line8scale)
            .Field("line10scale", &C::line10scale)
            .Field("line12scale", &C::line12scale)
            .Field("ballId", &C::ballId)
            .Field("balls", &C::balls);
    }

    Engine::Ref<PlinkoBall> plinkoBall;
    Engine::Ref<PlinkoBall> mineBall;
    float moveSpeed = 5.0f;
    float line8scale = 1.0f;
    float line10scale = 1.2f;
    float line12scale = 1.4f;
    int ballId = 0;
    std::vector<Engine::Ref<PlinkoBall>> balls;

    // Answers 0, with an error line and no ball launched, without a board or without a ball to
    // launch (no template, or no own ball when `ismineBall`).
    int RunBall(int lines, PlinkoCreator* creator, bool ismineBall, int pos, bool hit, Callback onHit, Callback onHitBouns,
                Callback onMoveComplate);
    void PauseMoveBalls();
    void ResumeMoveBalls();
    void ChangeSpeed(float speed);
    bool IsAllBallIdle() const;
    // The first pooled ball not in flight, or a new copy.
    PlinkoBall* GetIdlePlinkoBall();
    // A new copy of the template, appended to the pool (none without a template).
    PlinkoBall* CreateBall(PlinkoNode* firstNode);
};

}  // namespace Tovela
