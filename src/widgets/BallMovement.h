// One ball of a keno draw: shows its number on its picture, travels in a straight line to the
// turning point and on to its own slot at a fixed distance per fixed step, spinning, and calls
// back with its number on arrival. Activating the ball starts it.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/media/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichLabel.h"

class BallMovement : public Engine::Behaviour {
public:
    using Callback = std::function<void(int)>;

    template <class B>
    static void Reflect(B& b) {
        using M = BallMovement;
        b.Field("richLabelUgui", &M::richLabelUgui)
            .Field("image", &M::image)
            .Field("_midPos", &M::_midPos)
            .Field("_endPos", &M::_endPos)
            .Field("_rotateSpeed", &M::_rotateSpeed)
            .Field("_speed", &M::_speed)
            .Field("_isMove", &M::_isMove)
            .Field("_targetPos", &M::_targetPos)
            .Field("_num", &M::_num);
    }

    Engine::Ref<Engine::RichLabel> richLabelUgui;
    Engine::Ref<Engine::Image> image;
    Engine::Vector3 _midPos;
    Engine::Vector3 _endPos;
    float _rotateSpeed = 0;  // degrees per second
    float _speed = 0;        // world units per fixed step
    bool _isMove = false;
    Engine::Vector3 _targetPos;
    Callback _onMoveEnd;
    int _num = 0;

    void Init(int num, Callback onMoveEnd, Engine::Vector3 midPos, Engine::Vector3 endPos, float rotateSpeed, float speed,
              std::shared_ptr<Engine::Sprite> sprite, Engine::Color color);

    void OnEnable() override { _isMove = true; }
    void FixedUpdate() override;
};
