/*
 * Plays a text of timed input events into the engine's input. Parse turns each line into an event
 * and rejects the whole text at the first bad line. BeforeFrame, called once per frame, either
 * carries on the press in progress or starts the next event that is due. next_ marks the first
 * event not yet started and gesture_ holds the current press. Object paths are looked up when an
 * event is played, so a script may name objects that do not exist yet.
 */
#include "InputScript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/engine/DeviceScreen.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace Tovela::Player {

namespace {

using Engine::Vector2;

// Strips \r too, so a file with Windows line ends parses the same. A line of blanks gives an empty
// string.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::optional<Engine::ScreenOrientation> ParseWay(const std::string& word) {
    using O = Engine::ScreenOrientation;
    if (word == "portrait") return O::Portrait;
    if (word == "landscape" || word == "landscape-left") return O::LandscapeLeft;
    if (word == "landscape-right") return O::LandscapeRight;
    if (word == "upside-down") return O::PortraitUpsideDown;
    return std::nullopt;
}

// The extra %c catches leftovers: "10,20" fills two fields and is a point, while "10,20x" fills
// three and "10" only one, so neither is.
std::optional<Vector2> ParsePoint(const std::string& word) {
    float x = 0, y = 0;
    char tail = 0;
    if (std::sscanf(word.c_str(), "%f,%f%c", &x, &y, &tail) == 2) return Vector2{x, y};
    return std::nullopt;
}

// Whatever does not read as a point is taken as an object path, without checking that such an
// object exists.
InputScript::Target ParseTarget(const std::string& word) {
    InputScript::Target t;
    if (auto p = ParsePoint(word)) t.point = *p;
    else t.path = word;
    return t;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char e = s[++i];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    return out;
}

// A path with a leading slash goes to Find whole. Otherwise only the first name is searched for
// globally and the rest is followed below it: "Panel/Row/Ok" finds Panel, then "Row/Ok" under its
// transform. A child reached that way counts only while it is active in the hierarchy.
Engine::GameObject* FindPath(const std::string& path) {
    if (path.empty()) return nullptr;
    if (path[0] == '/') return Engine::GameObject::Find(path);
    size_t slash = path.find('/');
    Engine::GameObject* first = Engine::GameObject::Find(path.substr(0, slash));
    if (!first || slash == std::string::npos) return first;
    Engine::Transform* t = first->transform()->Find(path.substr(slash + 1));
    return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
}

}  // namespace

std::string InputScript::Target::Text() const {
    if (!point) return path;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g,%g", static_cast<double>(point->x), static_cast<double>(point->y));
    return buf;
}

Result<InputScript> InputScript::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<InputScript>::Fail(path + ": cannot be read");
    return Parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), path);
}

// Blank lines and # comments are skipped but still counted, so the number in an error message
// matches the line in the file.
Result<InputScript> InputScript::Parse(const std::string& text, const std::string& name) {
    InputScript script;
    std::istringstream lines(text);
    std::string raw;
    long long previous = 0;
    for (int number = 1; std::getline(lines, raw); ++number) {
        auto fail = [&](const std::string& why) {
            return Result<InputScript>::Fail(name + ":" + std::to_string(number) + ": " + why);
        };
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string when, verb;
        words >> when >> verb;
        Event e;
        e.line = number;
        bool relative = !when.empty() && when[0] == '+';
        char* end = nullptr;
        // The plus sign is skipped before the number is read, and *end shows whether anything
        // follows the digits, so "12x" is refused. An absolute frame starts at 1, while +0 is
        // allowed and means the same frame as the event above.
        long long n = std::strtoll(when.c_str() + (relative ? 1 : 0), &end, 10);
        if (when.empty() || *end != '\0' || n < (relative ? 0 : 1))
            return fail("\"" + when + "\" is not a frame number (1 or more) or +N");
        // Relative to the event above, or to 0 for the first one: 10, +5, +0 give frames 10, 15
        // and 15.
        e.frame = relative ? previous + n : n;
        // Playback looks only at the next event in the list, so the frames must not go backwards.
        // Equal frames are fine.
        if (e.frame < previous) return fail("frame " + std::to_string(e.frame) + " comes before the event above it");
        previous = e.frame;
        if (verb == "tap") {
            // Words are split at blanks, so a path containing a space would fill extra and be
            // refused.
            std::string target, extra;
            words >> target >> extra;
            if (target.empty() || !extra.empty()) return fail("tap wants one target: x,y or an object path");
            e.kind = Event::Kind::Tap;
            e.from = ParseTarget(target);
        } else if (verb == "drag") {
            std::string from, to, steps, extra;
            words >> from >> to >> steps >> extra;
            if (from.empty() || to.empty() || !extra.empty())
                return fail("drag wants two targets and an optional number of frames");
            e.kind = Event::Kind::Drag;
            e.from = ParseTarget(from);
            e.to = ParseTarget(to);
            // The number of frames is optional; without it the event keeps its default.
            if (!steps.empty()) {
                e.frames = static_cast<int>(std::strtol(steps.c_str(), &end, 10));
                if (*end != '\0' || e.frames < 1 || e.frames > 100000) return fail("\"" + steps + "\" is not a number of frames");
            }
        } else if (verb == "type") {
            // Works on the raw line because trimming and splitting would lose blanks. Only one
            // separator after the verb is removed, so two spaces before "hi" type " hi". The word
            // before the verb has already passed as a number, so the first "type" found is the
            // verb.
            size_t at = raw.find("type");
            std::string rest = raw.substr(at + 4);
            if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.erase(0, 1);
            while (!rest.empty() && rest.back() == '\r') rest.pop_back();
            e.kind = Event::Kind::Type;
            e.text = Unescape(rest);
            if (e.text.empty()) return fail("type wants the text to type");
        } else if (verb == "turn") {
            std::string way, extra;
            words >> way >> extra;
            // Checked here because BeforeFrame dereferences the result of ParseWay without testing
            // it again.
            if (!ParseWay(way) || !extra.empty())
                return fail("turn wants one way: portrait, landscape, landscape-right or upside-down");
            e.kind = Event::Kind::Turn;
            e.text = way;
        } else {
            return fail("\"" + verb + "\" is not an input event (tap, drag, type, turn)");
        }
        script.events_.push_back(std::move(e));
    }
    return script;
}

// Gives the screen position to press. The result is empty while the object is missing, inactive or
// without a RectTransform, and the caller then tries again on a later frame.
std::optional<Vector2> InputScript::Locate(const Target& target) {
    if (target.point) return target.point;
    Engine::GameObject* go = FindPath(target.path);
    if (!go || !go->activeInHierarchy()) return std::nullopt;
    auto* rect = go->GetComponent<Engine::RectTransform>();
    if (!rect) return std::nullopt;
    auto corners = rect->GetWorldCorners();
    // Corners 0 and 2 are opposite each other, so their midpoint is the centre: (100, 50) and
    // (300, 150) give (200, 100).
    Engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    auto* canvas = go->GetComponentInParent<Engine::Canvas>();
    Engine::Camera* cam = canvas ? canvas->eventCamera() : nullptr;
    // Without an event camera the world position is used as the screen position unchanged.
    if (!cam) return Vector2{centre.x, centre.y};
    return Engine::RectTransformUtility::WorldToScreenPoint(cam, centre);
}

// Describes the next event that has not started, or gives an empty string when none is left. A
// drag already under way is not named, since next_ has moved past it.
std::string InputScript::Waiting() const {
    if (next_ >= events_.size()) return "";
    const Event& e = events_[next_];
    std::string what = e.kind == Event::Kind::Type   ? "type"
                       : e.kind == Event::Kind::Turn ? "turn " + e.text
                       : e.kind == Event::Kind::Tap  ? "tap " + e.from.Text()
                                                     : "drag " + e.from.Text();
    return "line " + std::to_string(e.line) + " (" + what + ")";
}

void InputScript::BeforeFrame(long long frame) {
    using Engine::Input;
    // A press in progress goes on first: one move per frame, then the release.
    if (gesture_) {
        // A drag of 4 steps from x 0 to x 100 moves to 25, 50, 75 and 100 on the four frames after
        // the press and releases on the fifth. A tap has 0 steps, so its release comes on the
        // frame after the press.
        Gesture& g = *gesture_;
        if (g.done < g.steps) {
            ++g.done;
            float t = static_cast<float>(g.done) / static_cast<float>(g.steps);
            Input::InjectMouseMove(g.from + (g.to - g.from) * t);
            return;
        }
        Input::InjectMouseUp(0);
        gesture_.reset();
        return;
    }
    // One event a frame at most, so events that were held up still reach the scripts in
    // frames of their own.
    if (next_ >= events_.size() || events_[next_].frame > frame) return;
    const Event& e = events_[next_];
    if (e.kind == Event::Kind::Type) {
        Input::InjectText(e.text);
        std::printf("tovela-player: input: frame %lld: type (%zu bytes)\n", frame, e.text.size());
        ++next_;
        return;
    }
    if (e.kind == Event::Kind::Turn) {
        // The event is used up whether or not the screen turned; the printed line tells which it
        // was.
        bool turned = Engine::DeviceScreen::Turn(*ParseWay(e.text));
        std::printf("tovela-player: input: frame %lld: turn %s (%s)\n", frame, e.text.c_str(),
                    turned ? "the screen turned"
                    : Engine::DeviceScreen::inUse() ? "the app does not rotate that way"
                                                    : "no device: give --device, --safe-area or --orientation");
        ++next_;
        return;
    }
    // Both ends are located once, at the press, so a drag does not follow an object that moves
    // afterwards.
    auto from = Locate(e.from);
    std::optional<Vector2> to = e.kind == Event::Kind::Drag ? Locate(e.to) : from;
    // next_ stays where it is, so the same event is tried again next frame and the later ones wait
    // behind it.
    if (!from || !to) return;  // its object is not there yet
    // The pointer is moved first so that the press lands on the target and not where the last
    // gesture ended.
    Input::InjectMouseMove(*from);
    Input::InjectMouseDown(0);
    // Only the press happens in this frame; the gesture branch above does the moves and the
    // release on later calls.
    gesture_ = Gesture{*from, *to, e.kind == Event::Kind::Drag ? e.frames : 0, 0};
    std::printf("tovela-player: input: frame %lld: %s %s at (%g, %g)\n", frame, e.kind == Event::Kind::Tap ? "tap" : "drag from",
                e.from.Text().c_str(), static_cast<double>(from->x), static_cast<double>(from->y));
    ++next_;
}

}  // namespace Tovela::Player
