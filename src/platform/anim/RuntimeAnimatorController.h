// An animator controller: the state machine an Animator runs, read from a JSON asset
// ("*.controller.json", the format is in docs/animation.md).
//
//   parameters   named float, int, bool and trigger values with defaults
//   layers       each with a weight, a default state, states and transitions; later layers
//                override earlier ones by their weight (layer 0 always counts fully)
//   states       a name, a clip (or none), a speed (times a float parameter when one is named),
//                a tag, and for skeletal views that follow the animator a skeleton animation
//   transitions  from a state (or from any state) to a state, when every condition holds and,
//                with an exit time, once the source passes that normalised time; over a
//                duration (seconds, or a fraction of the source's length), entering the
//                destination at a normalised offset; a transition in progress may be
//                interrupted by transitions of its source, its destination, or both in either
//                order
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/Object.h"
#include "util/Result.h"

namespace Engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = 0;  // index into the controller's parameters
    float threshold = 0;
};

enum class TransitionInterruptionSource { None = 0, Source = 1, Destination = 2, SourceThenDestination = 3, DestinationThenSource = 4 };

struct AnimatorTransition {
    int from = -1;  // state index, or -1 for any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    bool hasFixedDuration = true;
    float duration = 0;
    float offset = 0;
    TransitionInterruptionSource interruptionSource = TransitionInterruptionSource::None;
    bool canTransitionToSelf = true;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::string tag;
    std::shared_ptr<AnimationClip> clip;
    std::string clipName;  // as the asset names it, also when the clip was not found
    // The animation a skeletal view that follows the animator shows in this state; empty: the
    // clip's name, else the state's name.
    std::string skeletonAnimation;
    float speed = 1;
    int speedParameter = -1;
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // in the order they are tried
    int FindState(std::string_view name) const;
};

class RuntimeAnimatorController : public Object {
public:
    static constexpr int kFormat = 1;

    RuntimeAnimatorController() = default;

    // Finds a clip a state names; null leaves the state without one.
    using ClipLookup = std::function<std::shared_ptr<AnimationClip>(const std::string& name)>;
    static Tovela::Result<std::shared_ptr<RuntimeAnimatorController>> FromJson(std::string_view json,
                                                                               const std::string& documentName,
                                                                               const ClipLookup& clips);

    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    int FindParameter(std::string_view name) const;
    // Every distinct clip the states use.
    std::vector<std::shared_ptr<AnimationClip>> animationClips() const;
};

}  // namespace Engine
