/*
 * Buffers injected mouse, touch and text input and applies it once per frame. The Inject functions
 * append to queues in one shared State and register the frame hook if it is not there yet.
 * BeginFrame, run by that hook in the Pump phase, moves the queues into the current frame and
 * replays the events in order to update the buttons, the mouse position and the touches. The
 * getters report the result of that replay, so an injected action stays invisible until the next
 * BeginFrame.
 */
#include "platform/ui/Input.h"

#include <algorithm>
#include <mutex>

#include "platform/engine/Runtime.h"

namespace Engine {

namespace {

// `queue` and `typedQueue` wait for the next frame, while `frame` and `typed` belong to the
// current one. `held` carries over between frames; `down` and `up` are cleared at the start of
// each.
struct State {
    std::vector<PointerInput> queue;
    std::vector<PointerInput> frame;
    Vector2 mouse;
    bool mouseSeen = false;
    bool held[3] = {};
    bool down[3] = {};
    bool up[3] = {};
    std::vector<Touch> touches;
    std::string typedQueue;
    std::string typed;
};

// Injection may come from a player thread that reads a device; the frame loop reads on the
// main thread.
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

State& S() {
    static State s;
    return s;
}

// Button ids index the three-element arrays in State, so the injectors drop others before queueing
// and the getters answer false for them.
bool ValidButton(int b) { return b >= 0 && b < 3; }

void Queue(PointerInput in) {
    Input::EnsureFrameHook();
    std::lock_guard lock(Mutex());
    S().queue.push_back(in);
}

}  // namespace

void Input::EnsureFrameHook() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Runtime::Get().AddFrameHook(FramePhase::Pump, [] { Input::BeginFrame(); });
}

void Input::InjectMouseMove(Vector2 position) {
    Queue({PointerInput::Device::Mouse, PointerInput::Action::Move, 0, position});
}

void Input::InjectMouseDown(int button) {
    if (!ValidButton(button)) return;
    Queue({PointerInput::Device::Mouse, PointerInput::Action::Down, button, {}});
}

void Input::InjectMouseUp(int button) {
    if (!ValidButton(button)) return;
    Queue({PointerInput::Device::Mouse, PointerInput::Action::Up, button, {}});
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vector2 position) {
    PointerInput::Action action;
    switch (phase) {
        case TouchPhase::Began: action = PointerInput::Action::Down; break;
        case TouchPhase::Moved: action = PointerInput::Action::Move; break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: action = PointerInput::Action::Up; break;
        default: return;
    }
    Queue({PointerInput::Device::Touch, action, fingerId, position});
}

void Input::InjectText(std::string_view text) {
    EnsureFrameHook();
    std::lock_guard lock(Mutex());
    S().typedQueue.append(text);
}

// Reading does not use the text up: every caller within a frame gets the same string.
std::string Input::inputString() {
    std::lock_guard lock(Mutex());
    return S().typed;
}

void Input::BeginFrame() {
    std::lock_guard lock(Mutex());
    State& s = S();
    s.frame = std::move(s.queue);
    s.queue.clear();
    s.typed = std::move(s.typedQueue);
    s.typedQueue.clear();
    std::fill(std::begin(s.down), std::end(s.down), false);
    std::fill(std::begin(s.up), std::end(s.up), false);
    // An ended touch stays listed for the frame in which it ended and is dropped here, at the
    // start of the next.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (PointerInput& e : s.frame) {
        if (e.device == PointerInput::Device::Mouse) {
            s.mouseSeen = true;
            if (e.action == PointerInput::Action::Move) {
                s.mouse = e.position;
                continue;
            }
            // Presses and releases are queued without a position, so they take the one left by the
            // moves replayed before them.
            e.position = s.mouse;
            const bool press = e.action == PointerInput::Action::Down;
            // A press and a release in the same frame set both `down` and `up`, while `held` keeps
            // whichever came last.
            s.held[e.id] = press;
            (press ? s.down : s.up)[e.id] = true;
            continue;
        }
        auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == e.id; });
        if (e.action == PointerInput::Action::Down) {
            if (it == s.touches.end()) {
                s.touches.push_back({e.id, e.position, {}, TouchPhase::Began, 1});
            } else {
                *it = {e.id, e.position, {}, TouchPhase::Began, 1};
            }
            continue;
        }
        if (it == s.touches.end()) continue;  // a move or release of a finger that never went down
        // Several moves in one frame add up: from x 10 to 14 and then 20 gives a delta of 4 + 6 =
        // 10.
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        if (e.action == PointerInput::Action::Up) it->phase = TouchPhase::Ended;
        else if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
    }
}

const std::vector<PointerInput>& Input::frameEvents() { return S().frame; }

Vector3 Input::mousePosition() {
    std::lock_guard lock(Mutex());
    return {S().mouse.x, S().mouse.y, 0};
}

bool Input::mousePresent() {
    std::lock_guard lock(Mutex());
    return S().mouseSeen;
}

bool Input::GetMouseButton(int b) {
    std::lock_guard lock(Mutex());
    return ValidButton(b) && S().held[b];
}

bool Input::GetMouseButtonDown(int b) {
    std::lock_guard lock(Mutex());
    return ValidButton(b) && S().down[b];
}

bool Input::GetMouseButtonUp(int b) {
    std::lock_guard lock(Mutex());
    return ValidButton(b) && S().up[b];
}

int Input::touchCount() {
    std::lock_guard lock(Mutex());
    return static_cast<int>(S().touches.size());
}

// An index out of range gives a default Touch, whose phase is Began, so compare with touchCount()
// first.
Touch Input::GetTouch(int index) {
    std::lock_guard lock(Mutex());
    if (index < 0 || index >= static_cast<int>(S().touches.size())) return {};
    return S().touches[static_cast<size_t>(index)];
}

// Also discards input still queued. The frame hook stays registered, because its flag lives
// outside State.
void Input::ResetInputState() {
    std::lock_guard lock(Mutex());
    S() = State{};
}

}  // namespace Engine
