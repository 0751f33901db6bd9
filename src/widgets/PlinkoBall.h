// One Plinko ball. Its whole path is decided before it starts (`leftRightData`, one move per
// line, true = left); it then travels peg by peg along the pegs' authored waypoints, in world
// space, with no physics.
//
// Speed: `moveSpeed` times a factor by the index of the waypoint being approached (0 → 3,
// 1 → 2, 2 → 0.3, 3 → 0.5, 4 → 1, 5 → 2, 6 and above → 1), so the ball drops fast, slows at
// the peg and speeds away. A waypoint counts as reached within 0.1 units. Reaching the first
// waypoint of a peg's path flashes that peg and calls `onHitBouns` (the bonus peg) or `onHit`
// (any other) with `ballId`; a peg whose path has a single waypoint is passed without a flash.
// After the last line the ball stops, hides and calls `onMoveComplate`. Missing callbacks are
// skipped. `isPause` freezes the ball without changing anything else.
//
// A run on no peg, or with an empty path, is refused with an error line and the ball stays
// idle; a path shorter than the board ends the run at the peg that has no move left (an error
// line, then the ball hides and completes as after the last line).
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "widgets/PlinkoNode.h"

namespace Tovela {

class PlinkoBall : public Engine::Behaviour {
public:
    using Callback = std::function<void(int)>;

    template <class B>
    static void Reflect(B& b) {
        using P = PlinkoBall;
        b.Field("moveSpeed", &P::moveSpeed)
            .Field("targetPosition", &P::targetPosition)
            .Field("move", &P::move)
            .Field("ballLines", &P::ballLines)
            .Field("ballLineIndex", &P::ballLineIndex)
            .Field("node", &P::node)
            .Field("isLeftNode", &P::isLeftNode)
            .Field("moveLine", &P::moveLine)
            .Field("ballId", &P::ballId)
            .Field("isPause", &P::isPause);
    }
    // The speed factor while approaching waypoint `index` of a peg's path.
    static float SpeedFactor(int index);
    // Distance below which a waypoint counts as reached.
    static constexpr float kArrival = 0.1f;

    float moveSpeed = 0;
    Engine::Vector3 targetPosition;
    bool move = false;
    std::vector<Engine::Ref<Engine::GameObject>> ballLines;
    int ballLineIndex = 0;
    Engine::Ref<PlinkoNode> node;
    bool isLeftNode = false;
    Callback onMoveComplate;
    Callback onHitBouns;
    Callback onHit;
    int moveLine = 0;
    int ballId = 0;
    bool isPause = false;
    std::vector<bool> leftRightData;

    void Run(float moveSpeed_, PlinkoNode* node_, Callback onHit_, Callback onHitBouns_, Callback onMoveComplate_);
    void SetRunData(std::vector<bool> data) { leftRightData = std::move(data); }
    void SetPause() { isPause = true; }
    void SetResume() { isPause = false; }
    bool IsRuning() const { return move; }
    bool Move() const { return move; }
    void SetMove(bool value) { move = value; }

    void Update() override;

private:
    // Follows the path of `peg` in direction `moveLine`'s move; false when the path has no move.
    bool EnterPeg(PlinkoNode* peg);
    void NextPeg();
    void Finish();
    Engine::Vector3 WaypointPosition(int index) const;
};

}  // namespace Tovela
