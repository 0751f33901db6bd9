#include "widgets/BallMovement.h"

#include <string>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "widgets/MoveTowards.h"

using namespace Engine;

namespace {

// The engines' vector equality: closer than 0.00001.
bool Same(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }

}  // namespace

void BallMovement::Init(int num, Callback onMoveEnd, Vector3 midPos, Vector3 endPos, float rotateSpeed, float speed,
                        std::shared_ptr<Sprite> sprite, Color color) {
    _num = num;
    _onMoveEnd = std::move(onMoveEnd);
    _midPos = midPos;
    _endPos = endPos;
    _rotateSpeed = rotateSpeed;
    _speed = speed;
    if (richLabelUgui) {
        richLabelUgui->SetText(std::to_string(num));
        richLabelUgui->color = color;
    }
    if (image) image->sprite = std::move(sprite);
    _targetPos = midPos;
}

void BallMovement::FixedUpdate() {
    if (!_isMove) return;
    Transform* t = transform();
    // Compared as computed, not as read back: under a scaled parent the world position read
    // back differs from the one set by rounding, and the ball would never count as arrived.
    const Vector3 at = Tovela::MoveTowards(t->position(), _targetPos, _speed);
    t->SetPosition(at);
    t->Rotate({0, 0, _rotateSpeed * Time::fixedDeltaTime()});
    if (Same(at, _midPos)) _targetPos = _endPos;
    if (!Same(at, _endPos)) return;
    _isMove = false;
    // Copied: the callback may start the next draw, which destroys this ball.
    Callback cb = _onMoveEnd;
    if (cb) cb(_num);
}
