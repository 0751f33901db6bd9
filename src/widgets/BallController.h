// The keno ball draw. Each drawn number becomes a ball (a copy of `ballBlueprint` under
// `ballParent`) that travels from `startPos` through `midPos` to its own slot in a row, one
// ball width apart leftwards from `endPos`, spinning; balls are released one after another
// (`intervals` seconds apart, `autoIntervals` in automatic draws, which also move and spin
// `speedMultiple` and `rotateSpeedMultiple` times faster), each with the game sound "ballout"
// from "game_keno/music", and each calls back with its number on arrival. A new draw removes
// the balls and pending releases of the one before.
//
// The ball pictures "keno_ball06" … "keno_ball010" are loaded from "game_keno/atalas" for the
// requester "UIKeno" when the controller is created, in the order they arrive (a picture that
// cannot be had is kept as none). `randomArray[i]` picks ball i's picture and number colour; an
// index with no picture or colour gives the ball none and white, with an error line.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/media/Sprite.h"

class BallController : public Engine::Behaviour {
public:
    using Callback = std::function<void(int)>;

    static constexpr const char* kSpriteBundle = "game_keno/atalas";
    static constexpr const char* kRequester = "UIKeno";
    static constexpr const char* kSoundBundle = "game_keno/music";
    static constexpr const char* kSound = "ballout";

    template <class B>
    static void Reflect(B& b) {
        using C = BallController;
        b.Field("startPos", &C::startPos)
            .Field("midPos", &C::midPos)
            .Field("endPos", &C::endPos)
            .Field("ballBlueprint", &C::ballBlueprint)
            .Field("ballParent", &C::ballParent)
            .Field("speed", &C::speed)
            .Field("sprites", &C::sprites)
            .Field("colors", &C::colors)
            .Field("_isAuto", &C::_isAuto)
            .Field("_backgroundLayer", &C::_backgroundLayer)
            .Field("time", &C::time)
            .Field("rotateSpeed", &C::rotateSpeed)
            .Field("speedMultiple", &C::speedMultiple)
            .Field("rotateSpeedMultiple", &C::rotateSpeedMultiple)
            .Field("intervals", &C::intervals)
            .Field("autoIntervals", &C::autoIntervals);
    }

    Engine::Ref<Engine::Transform> startPos;
    Engine::Ref<Engine::Transform> midPos;
    Engine::Ref<Engine::Transform> endPos;
    Engine::Ref<Engine::GameObject> ballBlueprint;
    Engine::Ref<Engine::Transform> ballParent;
    float speed = 0;  // world units per fixed step, computed by Init
    std::vector<std::shared_ptr<Engine::Sprite>> sprites;
    std::vector<Engine::Color> colors;
    std::vector<Engine::Ref<Engine::GameObject>> _ballList;
    bool _isAuto = false;
    Engine::Ref<Engine::Transform> _backgroundLayer;
    float time = 1.0f;
    float rotateSpeed = 0;
    float speedMultiple = 2.0f;
    float rotateSpeedMultiple = 2.0f;
    float intervals = 0.3f;
    float autoIntervals = 0.1f;

    void RunALottery(const std::vector<int>& lottery, Callback onMoveEnd, bool isAuto, const std::vector<int>& randomArray);
    void Init();
    // Releases this draw's balls one by one, a frame after the draw began.
    Engine::Task StartMove();

    void Awake() override;

private:
    float BackgroundScale() const;
};
