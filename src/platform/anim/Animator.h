// The animator: runs a RuntimeAnimatorController on its object, applying the clips of the
// current states to the object tree and sending their events.
//
// Per layer there is a current state and, during a transition or cross-fade, a next state;
// both move on in time and their clips blend by the transition's progress. Each update (once
// per frame in the animation phase, on scaled or unscaled time by `updateMode`):
//
//   1. time moves on (times the state speed and `speed`); a finished transition hands over;
//   2. one transition may start per layer: from any state first, then from the current state,
//      in order, the first whose conditions hold and whose exit time has just been passed;
//      the triggers it tested are used up. During a transition only the transitions its
//      interruption source allows are tried;
//   3. every property a clip of the controller binds is written: the blend of what the
//      playing states' clips say, layer over layer by weight, and the value the property had
//      when it was bound for what no playing state animates;
//   4. event keys passed by the playing states' clips call their methods (once per crossing,
//      also when a long frame passes several, up to kMaxLoopsPerUpdate loops).
//
// `Play` and `CrossFade` take effect at once: state information reads the new state at once,
// and the next update poses it. A state name is looked up in the given layer, or in every
// layer in order with layer -1.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatedProperty.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };

struct AnimatorStateInfo {
    std::string name;
    std::string layerName;
    std::string tag;
    // Passes of the state so far: its integer part counts loops, its fraction is where in the
    // current pass the state is.
    float normalizedTime = 0;
    // Seconds one pass lasts at the state's own speed.
    float length = 0;
    bool loop = false;
    float speed = 1;
    float speedMultiplier = 1;
    int shortNameHash = 0;
    int fullPathHash = 0;
    int tagHash = 0;

    // True for the state's name, or "Layer.State".
    bool IsName(const std::string& n) const { return n == name || n == layerName + "." + name; }
    bool IsTag(const std::string& t) const { return t == tag; }
};

class Animator : public Behaviour, public AnimationSystem::Client {
public:
    static constexpr int kMaxLoopsPerUpdate = 100;

    static void Reflect(TypeBuilder<Animator>& b) {
        b.Property("runtimeAnimatorController", &Animator::runtimeAnimatorController, &Animator::SetRuntimeAnimatorController)
            .Field("speed", &Animator::speed)
            .Field("updateMode", &Animator::updateMode)
            .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
    }

    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepAnimatorStateOnDisable = false;

    const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Starts the new controller from its default states and parameter defaults.
    void SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> c);

    // normalizedTime NaN (not given): a state already current keeps its time, another starts at 0.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = std::numeric_limits<float>::quiet_NaN());
    void PlayInFixedTime(const std::string& stateName, int layer = -1, float fixedTime = std::numeric_limits<float>::quiet_NaN());
    // Blends from what plays now into the state over a fraction of the current state's length
    // (CrossFade) or seconds (CrossFadeInFixedTime), entering it at the offset.
    void CrossFade(const std::string& stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = 0);
    void CrossFadeInFixedTime(const std::string& stateName, float transitionSeconds, int layer = -1, float fixedTimeOffset = 0);

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, const std::string& stateName) const;
    int layerCount() const;
    int parameterCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(const std::string& name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Moves on by `dt` seconds and applies now (what the animation phase does each frame).
    void Update(float dt);
    // Binds the clips' properties again (after the object tree changed) and restarts from the
    // default states; parameters keep their values.
    void Rebind();

    // One hash per name for the life of the process, for scripts that compare hashes.
    static int StringToHash(const std::string& name);

    // What plays now, for followers (a skeletal view): per layer, the current state and during
    // a transition the next one, with the state's own time in seconds and its weight.
    struct PlayingState {
        int layer;
        const AnimatorState* state;
        float time;  // seconds into the clip, unwrapped
        bool loop;
        float weight;
    };
    template <class F>
    void ForEachPlayingState(F fn) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void AnimationTick(float scaled, float unscaled) override;
    Object& animationObject() override { return *this; }

private:
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Layer {
        int current = 0;
        double time = 0;  // clip seconds, unwrapped
        bool fresh = true;
        int next = -1;
        double nextTime = 0;
        bool nextFresh = true;
        float duration = 0;  // seconds
        float elapsed = 0;
        int transition = -1;  // index of the transition in progress, -1 for a cross-fade
        float weight = 1;
    };
    struct Binding {
        AnimatedProperty target;
        float defaultValue = 0;
        float value = 0;
        float sum = 0;
        float weight = 0;
        float discreteValue = 0;
        float discreteWeight = -1;
        bool touched = false;
    };
    struct PendingEvent {
        std::shared_ptr<AnimationClip> clip;
        size_t index;
    };

    const AnimatorControllerLayer* LayerData(int layer) const;
    int ResolveLayer(const std::string& state, int layer, int* stateIndex) const;
    Param* FindParam(const std::string& name, AnimatorControllerParameterType type, const char* what);
    const Param* FindParam(const std::string& name, AnimatorControllerParameterType type, const char* what) const;
    void ResetLayers();
    void ResetParameters();
    void Bind();
    float StateLength(const AnimatorState& s) const;
    float StateSpeed(const AnimatorState& s) const;
    AnimatorStateInfo Info(int layer, int state, double time) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimePassed(const AnimatorTransition& t, const AnimatorState& s, double before, double after) const;
    // Starts the first transition out of `fromState` (-1: any state) that may be taken now.
    bool TryTransitions(size_t li, int fromState, double before, double after, bool fromNext);
    void StartTransition(size_t li, const AnimatorTransition& t, int index, bool fromNext);
    void AdvanceLayer(size_t li, float dt);
    void Accumulate(int clipIndex, double time, float weight);
    void Apply();
    void QueueEvents(const std::shared_ptr<AnimationClip>& clip, double before, double after, bool inclusive);
    void SendEvents();

    std::shared_ptr<RuntimeAnimatorController> controller_;
    std::vector<Param> params_;
    std::vector<Layer> layers_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;
    std::vector<std::vector<int>> stateClip_;      // per layer, per state: index into clips_ or -1
    std::vector<std::vector<int>> curveBinding_;   // per clip, per curve: index into bindings_ or -1
    std::vector<Binding> bindings_;
    std::vector<int> touched_;
    AnimatedProperty::EulerCache euler_;
    std::vector<PendingEvent> events_;
    std::vector<PendingEvent> sending_;
    bool bound_ = false;
};

template <class F>
void Animator::ForEachPlayingState(F fn) const {
    if (!controller_) return;
    for (size_t li = 0; li < layers_.size(); ++li) {
        const Layer& l = layers_[li];
        const AnimatorControllerLayer& data = controller_->layers[li];
        const float lw = li == 0 ? 1.f : l.weight;
        const float blend = l.next >= 0 && l.duration > 0 ? std::min(1.f, l.elapsed / l.duration) : 0.f;
        const AnimatorState& cur = data.states[static_cast<size_t>(l.current)];
        fn(PlayingState{static_cast<int>(li), &cur, static_cast<float>(l.time), cur.clip ? cur.clip->isLooping() : false, lw});
        if (l.next >= 0) {
            const AnimatorState& nx = data.states[static_cast<size_t>(l.next)];
            fn(PlayingState{static_cast<int>(li), &nx, static_cast<float>(l.nextTime), nx.clip ? nx.clip->isLooping() : false,
                            lw * blend});
        }
    }
}

}  // namespace Engine
