// Input events for a headless run (`tovela-player --input FILE`), so menus can be driven in CI.
// They reach the engine's input the way a window's events do (mouse moves, presses and
// releases, typed text), so the event system raycasts and sends them exactly as it would for a
// player's hand.
//
// The file holds one event per line; "#" starts a comment:
//
//   <when> tap <target>                  press and release (the release on the next frame)
//   <when> drag <target> <target> [N]    press, move there over N frames (default 10), release
//   <when> type <text>                   the rest of the line, as typed (\n, \t and \\ escapes)
//   <when> turn <way>                    the device is turned: portrait, landscape (left),
//                                        landscape-right or upside-down; the screen follows
//                                        when the app lets it rotate that way (--device)
//
//   <when>    a frame number (the first frame is 1), or +N: N frames after the previous event
//   <target>  x,y in screen pixels (origin bottom left, as the engine counts), or the path of a
//             scene object: "Menu/Play" is the child "Play" of the first active object named
//             "Menu"; "/Menu/Play" starts at a root object. The point is the centre of its
//             rectangle on the screen.
//
// Events run in file order, one a frame at most; a press ends before the next event starts. An
// event whose frame has come but whose object is not there yet (not built, or inactive) waits for
// it, and the events after it wait too, so a script need not know how many frames the loading
// takes. Each event prints one line when it runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "util/Result.h"

namespace Tovela::Player {

class InputScript {
public:
    struct Target {
        std::optional<Engine::Vector2> point;
        std::string path;
        std::string Text() const;
    };
    struct Event {
        enum class Kind { Tap, Drag, Type, Turn };
        int line = 0;
        long long frame = 0;
        Kind kind = Kind::Tap;
        Target from, to;
        int frames = 10;   // drag length
        std::string text;  // type; turn: the way
    };

    // Reads a script; the failure names the file and line.
    [[nodiscard]] static Result<InputScript> Load(const std::string& path);
    [[nodiscard]] static Result<InputScript> Parse(const std::string& text, const std::string& name);

    // Injects what is due before frame `frame` (1-based).
    void BeforeFrame(long long frame);
    // Events that have not run yet, and what the first of them waits for.
    size_t remaining() const { return events_.size() - next_; }
    std::string Waiting() const;

    const std::vector<Event>& events() const { return events_; }

private:
    // Where a target is on the screen now, if it is there.
    static std::optional<Engine::Vector2> Locate(const Target& target);

    std::vector<Event> events_;
    size_t next_ = 0;
    // The press in progress: a drag moves on it for some frames, every press releases next.
    struct Gesture {
        Engine::Vector2 from, to;
        int steps = 0, done = 0;
    };
    std::optional<Gesture> gesture_;
};

}  // namespace Tovela::Player
