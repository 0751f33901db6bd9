// Runs the bytes as a little program against the tweening library: tweens of every kind made
// with settings taken raw from the input (durations, delays, time scales and ease numbers of
// any bit pattern: 0, NaN, negative, huge; loop counts and types, update kinds, rotate modes,
// path types and points out of range), callbacks that kill, complete, rewind or restart
// tweens (all of them or their own), make new ones or destroy the tweened objects, sequences
// built from whatever is at hand, and frames stepped on the stepped clock. Nothing may crash.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/tween/PathTweener.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/tween/TweenVirtual.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace Engine;

namespace {

// Decodes the input byte by byte into operations on a World, which holds seven scene objects, the
// tweens made so far and the values they animate. Each run resets the runtime, builds the objects,
// performs up to 256 operations and then steps some closing frames. Tweens are made with raw
// settings and given callbacks that act on the same World while frames step, so tweens, objects
// and the tween list can change in the middle of an update. The two limits keep a single run
// bounded.
constexpr size_t kMaxTweens = 48;
constexpr int kMaxFrames = 240;

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool done() const { return p_ >= end_; }
    // Reading past the end yields 0 instead of failing, so an operation that starts on the last
    // byte is completed with zeros.
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    template <class T>
    T Raw() {
        T v{};
        uint8_t bytes[sizeof(T)] = {};
        // The bytes are gathered first and then copied over the value, which allows any bit
        // pattern; a short input leaves zeros in the remaining bytes.
        for (auto& b : bytes) b = Byte();
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }
    // A float that is usually reasonable and sometimes any bit pattern at all.
    float Seconds() {
        // Selectors 4 to 7, half of all byte values, give 0 to 255/64 (about 3.98) in steps of
        // 1/64: the bytes 5 and 96 make 1.5. Exhausted input picks case 0 with zero bits, which is
        // 0.
        switch (Byte() % 8) {
            case 0: return Raw<float>();
            case 1: return 0;
            case 2: return -1;
            case 3: return 1e30f;
            default: return static_cast<float>(Byte()) / 64;
        }
    }
    // A braced list is evaluated left to right, so x, y and z take their bytes in that order. The
    // shift by 2 puts the usual coordinates between -2 and about 1.98.
    Vector3 Point() { return {Seconds() - 2, Seconds() - 2, Seconds() - 2}; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

struct World {
    std::vector<Transform*> objects;  // may be destroyed: reached through refs only
    std::vector<Ref<Transform>> refs;
    std::vector<std::shared_ptr<Tween>> tweens;
    float value = 0;
    std::string text;
    int frames = 0;

    // The pick wraps around the list: with seven objects, 9 selects index 2. Callers have to cope
    // with null, and MakeTween deliberately passes it on to the shortcuts.
    Transform* Object(uint8_t pick) {
        if (refs.empty()) return nullptr;
        return refs[pick % refs.size()].Get();
    }
    // The list never shrinks during a run, so killed and finished tweens can still be picked. The
    // pointer is returned by value, which keeps the tween alive even if a callback makes the list
    // reallocate.
    std::shared_ptr<Tween> Pick(uint8_t pick) {
        if (tweens.empty()) return nullptr;
        return tweens[pick % tweens.size()];
    }
};

void AddCallbacks(World& w, Input& in, const std::shared_ptr<Tween>& t);

// Reads kind, target and duration for every tween, even where the kind ignores them, then the
// arguments of that kind, then the settings common to all kinds. The caller stores the result.
std::shared_ptr<Tween> MakeTween(World& w, Input& in) {
    const uint8_t kind = in.Byte() % 12;
    Transform* obj = w.Object(in.Byte());
    const float d = in.Seconds();
    std::shared_ptr<Tween> t;
    switch (kind) {
        case 0: t = Tweens::To([&w] { return w.value; }, [&w](float v) { w.value = v; }, in.Seconds(), d); break;
        case 1: t = TweenShortcuts::DOMove(obj, in.Point(), d, in.Byte() & 1); break;
        case 2: t = TweenShortcuts::DORotate(obj, in.Point(), d, static_cast<RotateMode>(in.Raw<int8_t>())); break;
        case 3: t = TweenShortcuts::DOScaleY(obj, in.Seconds(), d); break;
        case 4: {
            // Between 0 and 7 points, so a path with no points or a single one is tried too.
            std::vector<Vector3> points(in.Byte() % 8);
            for (auto& p : points) p = in.Point();
            auto path = TweenShortcuts::DOPath(obj, points, d, static_cast<PathType>(in.Raw<int8_t>()),
                                               static_cast<PathMode>(in.Raw<int8_t>()), in.Raw<int8_t>());
            if (in.Byte() & 1) path->SetLookAt(in.Seconds());
            if (in.Byte() & 1) path->SetPathClosed();
            path->SetConstantSpeed(in.Byte() & 1);
            path->OnWaypointChange([&w](int) { w.value += 1; });
            t = path;
            break;
        }
        case 5: t = TweenShortcuts::DOPunchPosition(obj, in.Point(), d, in.Raw<int16_t>(), in.Seconds()); break;
        case 6: t = TweenShortcuts::DOShakeRotation(obj, d, in.Point(), in.Raw<int16_t>(), in.Raw<float>(), in.Byte() & 1); break;
        case 7: {
            std::string end(in.Byte() % 24, 'x');
            // The end text becomes arbitrary bytes, zeros included, and need not be valid UTF-8.
            for (auto& c : end) c = static_cast<char>(in.Byte());
            auto text = Tweens::To([&w] { return w.text; }, [&w](std::string s) { w.text = std::move(s); }, end, d);
            text->SetRichText(in.Byte() & 1).SetScramble(static_cast<ScrambleMode>(in.Raw<int8_t>()), "\xE4\xB8\xAD\xE6\x96");
            t = text;
            break;
        }
        case 8: {
            auto seq = Tweens::Sequence();
            // Up to three entries. The new sequence is not in the list yet, so Pick can't return
            // it, but it may return null, a finished tween or one that already sits in another
            // sequence.
            for (int n = in.Byte() % 4; n > 0; --n) {
                switch (in.Byte() % 5) {
                    case 0: seq->Append(w.Pick(in.Byte())); break;
                    case 1: seq->Join(w.Pick(in.Byte())); break;
                    case 2: seq->Insert(in.Seconds(), w.Pick(in.Byte())); break;
                    case 3: seq->AppendInterval(in.Seconds()); break;
                    // 7 is one of the ids handed out below, so this callback may kill the very
                    // sequence that is running it.
                    default: seq->InsertCallback(in.Seconds(), [&w] { Tweens::Kill(TweenId::Of(7)); w.value = 0; }); break;
                }
            }
            t = seq;
            break;
        }
        case 9: t = TweenVirtual::DelayedCall(in.Seconds(), [&w] { w.value = -1; }, in.Byte() & 1); break;
        case 10: t = TweenShortcuts::DOColor(obj ? obj->GetComponent<Image>() : nullptr, Color(in.Seconds(), 0, 1, 1), d); break;
        // The cast gives null for a null object and for a transform that is not a RectTransform,
        // so this kind also runs without a target.
        default: t = TweenShortcuts::DOAnchorPosX(dynamic_cast<RectTransform*>(obj), in.Seconds(), d, in.Byte() & 1); break;
    }
    // Sequences and other tweens that are not a Tweener skip these settings. One bit decides
    // whether a setter is called and a further read supplies its value, so "never called" and
    // "called with false" are separate cases.
    if (auto* tw = dynamic_cast<Tweener*>(t.get())) {
        if (in.Byte() & 1) tw->From(in.Byte() & 1);
        if (in.Byte() & 1) tw->SetRelative(in.Byte() & 1);
        if (in.Byte() & 1) tw->SetSpeedBased(in.Byte() & 1);
        if (in.Byte() & 1) tw->SetAxisConstraint(static_cast<AxisConstraint>(in.Raw<int8_t>()));
    }
    t->SetEase(static_cast<Ease>(in.Raw<int8_t>()), in.Raw<float>(), in.Raw<float>());
    t->SetLoops(in.Raw<int8_t>(), static_cast<LoopType>(in.Raw<int8_t>()));
    t->SetDelay(in.Seconds());
    t->SetTimeScale(in.Seconds());
    // The remainder keeps the sign of the dividend: -7 % 5 is -2. The cast therefore receives -4
    // to 4, negative values included.
    t->SetUpdate(static_cast<UpdateType>(in.Raw<int8_t>() % 5), in.Byte() & 1);
    t->SetAutoKill(in.Byte() & 1);
    // With only eight ids, tweens often share one, and the kills and restarts by id elsewhere
    // often find a match.
    if (in.Byte() & 1) t->SetId(static_cast<int64_t>(in.Byte() % 8));
    AddCallbacks(w, in, t);
    return t;
}

// One callback that does something drastic, chosen by the input.
Tween::Callback Action(World& w, uint8_t what, std::weak_ptr<Tween> self, uint8_t arg) {
    switch (what % 10) {
        case 0: return [] { Tweens::KillAll(); };
        case 1: return [self] { if (auto t = self.lock()) t->Kill(); };
        case 2: return [self] { if (auto t = self.lock()) t->Complete(); };
        case 3: return [self] { if (auto t = self.lock()) t->Restart(); };
        case 4: return [self] { if (auto t = self.lock()) t->Rewind(); };
        case 5: return [] { Tweens::CompleteAll(); };
        // The limit is tested when the callback runs, not when it is attached, because the list
        // may have filled up meanwhile. The new tween gets no callbacks of its own. An arg of 32
        // animates the value to 32 in 2 seconds.
        case 6: return [&w, arg] {
            if (w.tweens.size() < kMaxTweens)
                w.tweens.push_back(Tweens::To([&w] { return w.value; }, [&w](float v) { w.value = v; }, arg, arg / 16.f));
        };
        case 7: return [&w, arg] {
            if (Transform* t = w.Object(arg)) Object::Destroy(t->gameObject());
        };
        // One byte supplies both arguments: 41 gives position 5.125 and true, 40 gives 5 and
        // false.
        case 8: return [self, arg] { if (auto t = self.lock()) t->Goto(arg / 8.f, arg & 1); };
        default: return [arg] { Tweens::Restart(TweenId::Of(static_cast<int64_t>(arg % 8))); };
    }
}

void AddCallbacks(World& w, Input& in, const std::shared_ptr<Tween>& t) {
    // Each of the seven low bits attaches one callback and reads two more bytes; a mask of 9 sets
    // OnStart and OnComplete. Exhausted input gives 0 and attaches nothing.
    const uint8_t mask = in.Byte();
    // The tween stores these callbacks, so a shared pointer in them would make it own itself and
    // never be freed.
    std::weak_ptr<Tween> self = t;
    if (mask & 1) t->OnStart(Action(w, in.Byte(), self, in.Byte()));
    if (mask & 2) t->OnUpdate(Action(w, in.Byte(), self, in.Byte()));
    if (mask & 4) t->OnStepComplete(Action(w, in.Byte(), self, in.Byte()));
    if (mask & 8) t->OnComplete(Action(w, in.Byte(), self, in.Byte()));
    if (mask & 16) t->OnKill(Action(w, in.Byte(), self, in.Byte()));
    if (mask & 32) t->OnRewind(Action(w, in.Byte(), self, in.Byte()));
    if (mask & 64) t->OnPlay(Action(w, in.Byte(), self, in.Byte()));
}

void Frames(World& w, int n) {
    // The count runs over the whole run: after 235 frames, a request for 30 steps only 5.
    for (; n > 0 && w.frames < kMaxFrames; --n, ++w.frames) Runtime::Get().Step();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        Log::ClearSinks();
        return true;
    }();
    (void)once;
    auto& rt = Runtime::Get();
    rt.Reset();
    // Steps of fixed length keep frames independent of real time, so an input replays the same
    // way.
    rt.UseSteppedClock(1.0 / 30);
    Input in(data, size);
    World w;
    for (int i = 0; i < 6; ++i) {
        auto* rect = RectTransform::Create("o" + std::to_string(i));
        if (i % 2) rect->gameObject()->AddComponent<Image>();
        w.objects.push_back(rect);
        w.refs.push_back(rect);
    }
    // The seventh object is made without RectTransform::Create, as a target for the kinds that
    // expect a RectTransform.
    w.objects.push_back(GameObject::Create("plain")->transform());
    w.refs.push_back(w.objects.back());

    for (int ops = 0; ops < 256 && !in.done(); ++ops) {
        switch (in.Byte() % 10) {
            case 0:
            case 1:
            case 2:
                // When the list is full, MakeTween is not called, so its bytes are read as the
                // next operations.
                if (w.tweens.size() < kMaxTweens) w.tweens.push_back(MakeTween(w, in));
                break;
            case 3: Frames(w, in.Byte() % 16); break;
            case 4: Tweens::ManualUpdate(in.Seconds(), in.Seconds()); break;
            case 5: {
                auto t = w.Pick(in.Byte());
                if (!t) break;
                switch (in.Byte() % 8) {
                    case 0: t->Kill(in.Byte() & 1); break;
                    case 1: t->Complete(in.Byte() & 1); break;
                    case 2: t->Goto(in.Seconds(), in.Byte() & 1); break;
                    case 3: t->Rewind(in.Byte() & 1); break;
                    case 4: t->Restart(in.Byte() & 1); break;
                    case 5: t->PlayBackwards(); break;
                    case 6: t->TogglePause(); break;
                    // Since t came from the list, the list can't be empty here and Pick returns an
                    // entry, possibly t itself.
                    default: t->SetAs(*w.Pick(in.Byte())); break;
                }
                break;
            }
            case 6: Tweens::timeScale = in.Seconds(); break;
            // The engine's own time scale within what a game sets; the tweens' own scales above
            // take any value.
            case 7: Time::SetTimeScale(in.Byte() / 64.f); break;
            case 8:
                if (Transform* t = w.Object(in.Byte())) {
                    if (in.Byte() & 1) Object::DestroyImmediate(t->gameObject());
                    else Object::Destroy(t->gameObject());
                }
                break;
            default:
                switch (in.Byte() % 4) {
                    case 0: Tweens::Kill(TweenId::Of(static_cast<int64_t>(in.Byte() % 8)), in.Byte() & 1); break;
                    case 1: Tweens::Kill(w.Object(in.Byte()), in.Byte() & 1); break;
                    case 2: Tweens::CompleteAll(in.Byte() & 1); break;
                    default: Tweens::PauseAll(); break;
                }
                break;
        }
    }
    // Gives tweens and callbacks still pending some frames to run in, as far as the frame limit
    // allows.
    Frames(w, 30);
    // Getters, setters and callbacks hold references to w, so the tweens are cleared and the
    // runtime reset while w still exists.
    Tweens::Clear();
    rt.Reset();
    return 0;
}
