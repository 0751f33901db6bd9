// Pointer input as the player or a test injects it: a mouse (position and three buttons) and
// touches (fingers with phases), and typed text. Nothing is read from a device.
//
// Injected input takes effect at the start of the next frame, in the order it was given, so
// "went down this frame" holds for exactly one frame. Several presses and releases may be
// injected before one frame; the UI event system sees each of them in order.
//
// The state is process-wide: tests start with ResetInputState().
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace Engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// One injected pointer action, as the event system consumes it.
struct PointerInput {
    enum class Device { Mouse, Touch };
    enum class Action { Move, Down, Up };
    Device device = Device::Mouse;
    Action action = Action::Move;
    int id = 0;  // the mouse button (0 left, 1 right, 2 middle) or the finger id
    Vector2 position;
};

class Input {
public:
    static void InjectMouseMove(Vector2 position);
    static void InjectMouseDown(int button = 0);  // at the current mouse position
    static void InjectMouseUp(int button = 0);
    // Began presses, Moved moves, Ended and Canceled release; Stationary changes nothing.
    static void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
    // Text typed on a keyboard (UTF-8), as a window's text-input events deliver it.
    static void InjectText(std::string_view text);

    static Vector3 mousePosition();
    // True once any mouse input was injected; until then only touches drive the UI.
    static bool mousePresent();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool touchSupported() { return true; }
    static int touchCount();
    static Touch GetTouch(int index);

    // The text typed since the previous frame (UTF-8; empty when none), as the engines'
    // `Input.inputString`.
    static std::string inputString();

    // The pointer actions of the current frame, in order.
    static const std::vector<PointerInput>& frameEvents();

    static void ResetInputState();

    // Moves the injected input into the current frame; the frame loop calls it at the start of
    // every frame (registered on first use).
    static void BeginFrame();
    static void EnsureFrameHook();
};

}  // namespace Engine
