// An animation clip: keyframed curves bound to properties of an object tree, and event keys.
//
// A curve is bound by a path relative to the animated object ("" for the object itself,
// "Glow" or "Panel/Icon" for descendants), a type and a property:
//
//   GameObject       active
//   Transform        localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z
//   RectTransform    the Transform ones, anchoredPosition.x|y, sizeDelta.x|y, anchorMin.x|y,
//                    anchorMax.x|y, pivot.x|y
//   any registered   a float, int or bool field by name, or one channel of a vector, colour or
//   component type   rectangle field ("color.a", "alpha", "seaLevel", "uvRect.width")
//
// An event key calls a method by name, with the key's string argument, on every component of
// the animated object that has a method of that name (see AnimationEvents); a name that no
// component has is logged once per clip.
//
// Clips are JSON assets ("*.anim.json", the format is in docs/animation.md) or built in code.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Object.h"
#include "util/Result.h"

namespace Engine {

enum class AnimationWrapMode { Once = 0, Loop = 1, PingPong = 2, ClampForever = 3 };

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

struct AnimationCurveBinding {
    std::string path;
    std::string type;
    std::string property;
    AnimationCurve curve;
};

class AnimationClip : public Object {
public:
    static constexpr int kFormat = 1;

    AnimationClip() = default;
    static std::shared_ptr<AnimationClip> Create() { return std::make_shared<AnimationClip>(); }
    static Tovela::Result<std::shared_ptr<AnimationClip>> FromJson(std::string_view json, const std::string& documentName);

    // Seconds; with no length given a clip lasts until its last key or event.
    float length() const { return length_; }
    void SetLength(float seconds) { length_ = seconds > 0 ? seconds : 0; }
    float frameRate = 60;
    AnimationWrapMode wrapMode = AnimationWrapMode::Once;
    bool isLooping() const { return wrapMode == AnimationWrapMode::Loop || wrapMode == AnimationWrapMode::PingPong; }

    // Replaces the curve bound to (path, type, property), or adds it; an empty curve removes it.
    // The length grows to the curve's last key.
    void SetCurve(const std::string& path, const std::string& type, const std::string& property, AnimationCurve curve);
    const std::vector<AnimationCurveBinding>& curves() const { return curves_; }
    // Keeps events in time order; the length grows to the event.
    void AddEvent(AnimationEvent e);
    const std::vector<AnimationEvent>& events() const { return events_; }
    void ClearCurves() { curves_.clear(); }

    // Where in the clip `t` seconds of play land, by the wrap mode.
    float WrapTime(float t) const;

    // Poses `root` (and the objects its curves name) as the clip stands at `time`.
    void SampleAnimation(class GameObject* root, float time) const;

    // True the first time a missing method is reported for this clip (it is logged once).
    bool FirstMissingReport(const std::string& functionName) const;

    // The shapes a curve's type and property may take; empty when the pair cannot be bound
    // on any object, else the reason is returned. Types that are not registered are accepted
    // (they may come from a library the content build does not know).
    static std::string CheckProperty(const std::string& type, const std::string& property);

private:
    float length_ = 0;
    std::vector<AnimationCurveBinding> curves_;
    std::vector<AnimationEvent> events_;
    mutable std::mutex reportedMutex_;
    mutable std::set<std::string> reported_;
};

}  // namespace Engine
