// Shortcuts: tweens of the usual properties of engine objects, with the object as the
// tween's target (so Tweens::Kill(object) finds them, and a destroyed object ends them).
//
//   TweenShortcuts::DOMove(transform, {0, 5, 0}, 1.5f)->SetEase(Ease::OutBack);
//   TweenShortcuts::DOFade(image, 0, 0.3f);
//
// Adding shortcuts for a new type (the extension point). Colour and fade work for every type
// with a public `Color color` member as they are (images, labels, skeletal views). For any other
// type, specialise one trait next to the type's own header:
//
//   template <> struct Engine::TweenColorTraits<GaugeView> {
//       static Color Get(const GaugeView& v) { return v.tint(); }
//       static void Set(GaugeView& v, const Color& c) { v.SetTint(c); }
//   };
//   template <> struct Engine::TweenAlphaTraits<FogVolume> {       // fade without a colour
//       static float Get(const FogVolume& f) { return f.density; }
//       static void Set(FogVolume& f, const float& a) { f.density = a; }
//   };
//
// and DOColor / DOFade then take it; a type with `text()` and `SetText()` gets DOText the same
// way. Any other property is a tween of `Property(target, getter, setter, end, duration)`
// with two plain functions. For scripts, script/bindings/TweenLuaShortcuts.h adds the same
// shortcuts to the type's script class in one line.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/tween/RotationTweener.h"
#include "platform/tween/TextTweener.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"

namespace Engine {

class RectTransform;
class PathTweener;

// Colour of a type: `Get` and `Set`. Types with a public `Color color` member have it already.
template <class G, class = void>
struct TweenColorTraits;
template <class G>
struct TweenColorTraits<G, std::enable_if_t<std::is_same_v<std::remove_cvref_t<decltype(std::declval<G&>().color)>, Color>>> {
    static Color Get(const G& g) { return g.color; }
    static void Set(G& g, const Color& c) { g.color = c; }
};

// Opacity of a type that has no colour (a canvas group); preferred by DOFade when present.
template <class G, class = void>
struct TweenAlphaTraits;

// A canvas group fades the whole branch below it.
template <>
struct TweenAlphaTraits<CanvasGroup> {
    static float Get(const CanvasGroup& g) { return g.alpha; }
    static void Set(CanvasGroup& g, const float& a) { g.alpha = a; }
};

// Text of a type: types with `text()` and `SetText(const std::string&)` have it already.
template <class L, class = void>
struct TweenTextTraits;
template <class L>
struct TweenTextTraits<L, std::void_t<decltype(std::declval<const L&>().text()),
                                      decltype(std::declval<L&>().SetText(std::declval<const std::string&>()))>> {
    static std::string Get(const L& l) { return l.text(); }
    static void Set(L& l, const std::string& s) { l.SetText(s); }
};

template <class G>
concept TweenColorable = requires { TweenColorTraits<G>::Get; };
template <class G>
concept TweenFadable = requires { TweenAlphaTraits<G>::Get; } || TweenColorable<G>;
template <class L>
concept TweenTypable = requires { TweenTextTraits<L>::Get; };

class TweenShortcuts {
public:
    // ---- transforms ----
    static std::shared_ptr<Tweener> DOMove(Transform* t, Vector3 end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOMoveX(Transform* t, float end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOMoveY(Transform* t, float end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOMoveZ(Transform* t, float end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOLocalMove(Transform* t, Vector3 end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOLocalMoveX(Transform* t, float end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOLocalMoveY(Transform* t, float end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOLocalMoveZ(Transform* t, float end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DORotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static std::shared_ptr<Tweener> DOLocalRotate(Transform* t, Vector3 endEuler, float duration,
                                                  RotateMode mode = RotateMode::Fast);
    static std::shared_ptr<Tweener> DORotateQuaternion(Transform* t, Quaternion end, float duration);
    static std::shared_ptr<Tweener> DOLocalRotateQuaternion(Transform* t, Quaternion end, float duration);
    static std::shared_ptr<Tweener> DOScale(Transform* t, Vector3 end, float duration);
    static std::shared_ptr<Tweener> DOScale(Transform* t, float end, float duration);
    static std::shared_ptr<Tweener> DOScaleX(Transform* t, float end, float duration);
    static std::shared_ptr<Tweener> DOScaleY(Transform* t, float end, float duration);
    static std::shared_ptr<Tweener> DOScaleZ(Transform* t, float end, float duration);
    static std::shared_ptr<Tweener> DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                                                    float elasticity = 1, bool snapping = false);
    static std::shared_ptr<Tweener> DOPunchRotation(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                                                    float elasticity = 1);
    static std::shared_ptr<Tweener> DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                                                 float elasticity = 1);
    static std::shared_ptr<Tweener> DOShakePosition(Transform* t, float duration, Vector3 strength = Vector3::one(),
                                                    int vibrato = 10, float randomness = 90, bool snapping = false,
                                                    bool fadeOut = true);
    static std::shared_ptr<Tweener> DOShakeRotation(Transform* t, float duration, Vector3 strength = {90, 90, 90},
                                                    int vibrato = 10, float randomness = 90, bool fadeOut = true);
    static std::shared_ptr<Tweener> DOShakeScale(Transform* t, float duration, Vector3 strength = Vector3::one(),
                                                 int vibrato = 10, float randomness = 90, bool fadeOut = true);
    static std::shared_ptr<PathTweener> DOPath(Transform* t, std::vector<Vector3> waypoints, float duration,
                                               PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
                                               int resolution = 10);
    static std::shared_ptr<PathTweener> DOLocalPath(Transform* t, std::vector<Vector3> waypoints, float duration,
                                                    PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
                                                    int resolution = 10);

    // ---- UI rectangles ----
    static std::shared_ptr<Tweener> DOAnchorPos(RectTransform* t, Vector2 end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOAnchorPosX(RectTransform* t, float end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOAnchorPosY(RectTransform* t, float end, float duration, bool snapping = false);
    static std::shared_ptr<Tweener> DOSizeDelta(RectTransform* t, Vector2 end, float duration, bool snapping = false);

    // ---- colour, fade, text: every type with the traits above ----
    template <TweenColorable G>
    static std::shared_ptr<Tweener> DOColor(G* target, Color end, float duration) {
        return Property<G, Color>(target, &TweenColorTraits<G>::Get, &TweenColorTraits<G>::Set, end, duration);
    }
    template <TweenFadable G>
    static std::shared_ptr<Tweener> DOFade(G* target, float endAlpha, float duration) {
        if constexpr (requires { TweenAlphaTraits<G>::Get; }) {
            return Property<G, float>(target, &TweenAlphaTraits<G>::Get, &TweenAlphaTraits<G>::Set, endAlpha, duration);
        } else {
            return Property<G, Color>(target, &TweenColorTraits<G>::Get, &TweenColorTraits<G>::Set, Color(0, 0, 0, endAlpha),
                                      duration, 8);
        }
    }
    // Types the text in; `richText` keeps markup whole, `scramble` fills what is still to come.
    template <TweenTypable L>
    static std::shared_ptr<Tweener> DOText(L* label, std::string end, float duration, bool richText = true,
                                           ScrambleMode scramble = ScrambleMode::None, std::string scrambleChars = {}) {
        using A = PropertyAccess<L, std::string>;
        auto t = std::make_shared<TextTweener<A>>(A{Ref<L>(label), &TweenTextTraits<L>::Get, &TweenTextTraits<L>::Set},
                                                  std::move(end), duration);
        t->SetRichText(richText).SetScramble(scramble, std::move(scrambleChars));
        return Finish<L>(t, label);
    }

    // ---- any property, through two plain functions ----
    template <class Target, class T>
    static std::shared_ptr<Tweener> Property(Target* target, T (*get)(const Target&), void (*set)(Target&, const T&), T end,
                                             float duration, int mask = 0) {
        using A = PropertyAccess<Target, T>;
        auto t = std::make_shared<ValueTweener<T, A>>(A{Ref<Target>(target), get, set}, end, duration, mask);
        return Finish<Target>(t, target);
    }

    // ---- every tween of an object ----
    static int DOKill(Object* target, bool complete = false) { return Tweens::Kill(TweenId::Of(target), complete); }
    static int DOComplete(Object* target, bool withCallbacks = true) {
        return Tweens::Complete(TweenId::Of(target), withCallbacks);
    }
    static int DOPause(Object* target) { return Tweens::Pause(TweenId::Of(target)); }
    static int DOPlay(Object* target) { return Tweens::Play(TweenId::Of(target)); }
    static int DORestart(Object* target, bool includeDelay = true) { return Tweens::Restart(TweenId::Of(target), includeDelay); }
    static int DORewind(Object* target, bool includeDelay = true) { return Tweens::Rewind(TweenId::Of(target), includeDelay); }
    static int DOTogglePause(Object* target) { return Tweens::TogglePause(TweenId::Of(target)); }
    static int DOGoto(Object* target, float position, bool andPlay = false) {
        return Tweens::Goto(TweenId::Of(target), position, andPlay);
    }

    // Gives a new shortcut tween its target and hands it to the frame loop. A null target makes
    // a dead tween (nothing to move) rather than a crash.
    static void Adopt(Tween& t, Object* target) {
        t.SetTarget(target);
        t.targetInAccess_ = true;
        Tweens::Manage(t.shared_from_this());
        if (!target) {
            if (Tweens::logBehaviour != LogBehaviour::ErrorsOnly)
                Log::Warning("Tweens: " + t.Describe() + " has no object to tween and is killed");
            t.Kill();
        }
    }

private:
    template <class Target, class Tw>
    static std::shared_ptr<Tweener> Finish(const std::shared_ptr<Tw>& t, Target* target) {
        Adopt(*t, target);
        return t;
    }
};

}  // namespace Engine
