/*
 * Runs a keno draw from set-up to release. Awake asks for the ball pictures; RunALottery refreshes
 * the speed through Init, removes the earlier draw, then prepares one ball per number and hands
 * over to StartMove, which activates them in turn. The travel itself happens in BallMovement,
 * which starts when its object is enabled, so the blueprint has to be inactive for the copies to
 * wait their turn. `_ballList` links the steps: one draw fills it, its release task copies it and
 * the next draw empties it.
 */
#include "widgets/BallController.h"

#include <charconv>
#include <string>

#include "audio/SoundPlayerManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"
#include "resources/ResourcesManager.h"
#include "widgets/BallMovement.h"

using namespace Engine;

namespace {

// The shortest text that reads back as the same float ("12.5", "0.02").
std::string Number(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace

void BallController::Awake() {
    Ref<BallController> self(this);
    for (int n = 6; n <= 10; ++n) {
        const std::string name = "keno_ball0" + std::to_string(n);
        Tovela::ResourcesManager::Instance()->GetSpriteSync(
            kSpriteBundle, name,
            [self](Sprite* sprite, const std::string&) {
                // The controller may be gone before a picture loaded later arrives.
                if (!self) return;
                // A null entry holds the place, so a missing picture does not shift the index of
                // those that arrive after it.
                self->sprites.push_back(sprite ? std::static_pointer_cast<Sprite>(sprite->shared_from_this()) : nullptr);
            },
            kRequester);
    }
}

float BallController::BackgroundScale() const { return _backgroundLayer ? _backgroundLayer->localScale().x : 1.f; }

void BallController::Init() {
    if (!_backgroundLayer) {
        GameObject* root = GameObject::Find("UIRoot");
        if (root && root->transform()->childCount() > 0) _backgroundLayer = root->transform()->GetChild(0);
    }
    if (startPos && midPos && endPos) {
        const float path = Vector3::Distance(startPos->position(), midPos->position()) +
                           Vector3::Distance(midPos->position(), endPos->position());
        // Distance divided by the number of fixed steps in `time`: a path of 10 units in 1 second
        // with steps of 0.02 seconds gives 10 / 50 = 0.2 units per step. With a point unset, the
        // earlier speed stays.
        speed = path / (time / Time::fixedDeltaTime());
    }
    Log::Info("speed = " + Number(speed));
    Log::Info("localScale = " + Number(BackgroundScale()));
}

void BallController::RunALottery(const std::vector<int>& lottery, Callback onMoveEnd, bool isAuto,
                                 const std::vector<int>& randomArray) {
    Init();
    _isAuto = isAuto;
    // Stops the release task of the earlier draw, which would otherwise run on beside the new one.
    StopAllTasks();
    for (auto& ball : _ballList)
        if (ball) Object::Destroy(ball.Get());
    _ballList.clear();
    if (!ballBlueprint || !ballParent || !startPos || !midPos || !endPos) {
        Log::Error("BallController '" + name() + "': a draw needs ballBlueprint, ballParent, startPos, midPos and endPos; "
                   "no ball is drawn");
        return;
    }

    const float scale = BackgroundScale();
    const float ballSpeed = isAuto ? speed * speedMultiple : speed;
    const float spin = isAuto ? rotateSpeed * rotateSpeedMultiple : rotateSpeed;
    for (size_t i = 0; i < lottery.size(); ++i) {
        GameObject* ball = Object::Instantiate(ballBlueprint.Get(), ballParent.Get());
        ball->SetName("ball_" + std::to_string(i));
        ball->transform()->SetPosition(startPos->position());
        auto* box = dynamic_cast<RectTransform*>(ball->transform());
        const float width = box ? box->rect().width : 0.f;
        // Ball 0 stops at `endPos` itself; with a width of 50 and a scale of 0.5, ball 2 stops 50
        // units to its left. A ball without a RectTransform counts as width 0, which puts it at
        // `endPos` whatever its index.
        const Vector3 target = endPos->position() - Vector3{width * static_cast<float>(i) * scale, 0, 0};

        std::shared_ptr<Sprite> sprite;
        Color color = Color::white();
        // A `randomArray` shorter than the draw yields -1 here and so takes the same path as an
        // index out of range; the ball still runs.
        const int k = i < randomArray.size() ? randomArray[i] : -1;
        if (k >= 0 && static_cast<size_t>(k) < sprites.size() && static_cast<size_t>(k) < colors.size()) {
            sprite = sprites[static_cast<size_t>(k)];
            color = colors[static_cast<size_t>(k)];
        } else {
            Log::Error("BallController '" + name() + "': ball " + std::to_string(i) + " of the draw has picture index " +
                       std::to_string(k) + " among " + std::to_string(sprites.size()) + " pictures and " +
                       std::to_string(colors.size()) + " colours; it shows none");
        }
        if (auto* movement = ball->GetComponent<BallMovement>())
            movement->Init(lottery[i], onMoveEnd, midPos->position(), target, spin, ballSpeed, std::move(sprite), color);
        _ballList.emplace_back(ball);
    }
    StartTask(StartMove());
}

Task BallController::StartMove() {
    // This draw's balls, in order. The children of ballParent are the same once the balls of an
    // earlier draw are gone (their destruction is deferred to the end of a frame), but not when
    // the draw began after that frame's destruction (outside the frame's update phases): the
    // old first ball would be released again and the new one never.
    const std::vector<Ref<GameObject>> balls = _ballList;
    co_await NextFrame();
    for (const Ref<GameObject>& ball : balls) {
        // A ball destroyed since the draw began is passed over without a sound or a wait.
        if (!ball) continue;
        Tovela::SoundPlayerManager::Instance()->PlayGameSound(kSoundBundle, kSound);
        ball->SetActive(true);
        co_await WaitForSeconds(_isAuto ? autoIntervals : intervals);
    }
}
