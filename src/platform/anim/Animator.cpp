/*
 * Plays a controller's states on an object: each layer has a current state and, while fading, a
 * next one, and their weighted curve values are written to the bound properties. Update drives
 * this: it binds if needed, advances the layers, which queues event keys and starts transitions,
 * then applies the pose and sends the events last. Play, CrossFade and the parameter setters only
 * change stored state, which the next Update turns into a pose. layers_, params_ and the tables
 * Bind builds are indexed by position in the controller, so they must be rebuilt when it is
 * replaced.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Engine {

namespace {

using Type = AnimatorControllerParameterType;

const char* TypeWord(Type t) {
    switch (t) {
        case Type::Float: return "a float";
        case Type::Int: return "an int";
        case Type::Bool: return "a bool";
        case Type::Trigger: return "a trigger";
    }
    return "a parameter";
}

}  // namespace

// 32-bit FNV-1a over the bytes of the name. The loop takes unsigned char so that bytes above 127
// are not sign-extended, and the arithmetic is unsigned so that overflow wraps.
int Animator::StringToHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> c) {
    controller_ = std::move(c);
    // Parameters and layers are rebuilt at once, so Play and the setters work straight away; the
    // property tables wait for the next Update.
    bound_ = false;
    ResetParameters();
    ResetLayers();
}

void Animator::ResetParameters() {
    params_.clear();
    if (!controller_) return;
    for (auto& p : controller_->parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
}

void Animator::ResetLayers() {
    layers_.clear();
    if (!controller_) return;
    for (auto& l : controller_->layers) {
        Layer layer;
        layer.current = l.defaultState;
        layer.weight = l.defaultWeight;
        layers_.push_back(layer);
    }
}

// Restarts every layer in its default state but leaves the parameters as they are. The resting
// values survive as well, since Bind carries them over from the old bindings.
void Animator::Rebind() {
    bound_ = false;
    ResetLayers();
}

// Builds the index tables that spare Update any lookup by name: stateClip_ leads from layer and
// state to a clip, curveBinding_ from clip and curve to a binding. In both, -1 means there is
// nothing to play or write. Curves of different clips that drive the same property share one
// binding, which is what lets Apply blend them.
void Animator::Bind() {
    bound_ = true;
    clips_ = controller_ ? controller_->animationClips() : std::vector<std::shared_ptr<AnimationClip>>{};
    stateClip_.clear();
    curveBinding_.clear();
    // A property bound before keeps the value it had then: binding again after the object was
    // deactivated mid-animation must not take the animated value for the resting one.
    std::vector<Binding> before = std::move(bindings_);
    bindings_.clear();
    euler_.clear();
    if (!controller_) return;
    for (auto& l : controller_->layers) {
        std::vector<int> row;
        for (auto& s : l.states) {
            auto it = std::find(clips_.begin(), clips_.end(), s.clip);
            row.push_back(s.clip && it != clips_.end() ? static_cast<int>(it - clips_.begin()) : -1);
        }
        stateClip_.push_back(std::move(row));
    }
    for (auto& clip : clips_) {
        std::vector<int> row;
        for (const AnimationCurveBinding& c : clip->curves()) {
            std::string why;
            AnimatedProperty target = AnimatedProperty::Resolve(gameObject(), c, &why);
            if (!target.valid()) {
                Log::Warning("Animator " + name() + ": clip \"" + clip->name() + "\" cannot animate " + c.type + "." +
                             c.property + (c.path.empty() ? "" : " at \"" + c.path + "\"") + ": " + why);
                // The row still needs an entry for a curve that cannot be bound, because
                // Accumulate pairs curves and row entries by index.
                row.push_back(-1);
                continue;
            }
            auto same = std::find_if(bindings_.begin(), bindings_.end(),
                                     [&](const Binding& b) { return b.target.SameTarget(target); });
            if (same != bindings_.end()) {
                row.push_back(static_cast<int>(same - bindings_.begin()));
                continue;
            }
            Binding b;
            auto known = std::find_if(before.begin(), before.end(), [&](const Binding& o) { return o.target.SameTarget(target); });
            // The resting value is what Apply starts from each frame. If a property rested at 1
            // and was left at 0.3 when the animator was disabled, the known binding gives 1 again,
            // where Get would give 0.3.
            b.defaultValue = known != before.end() ? known->defaultValue : target.Get();
            b.target = target;
            bindings_.push_back(b);
            row.push_back(static_cast<int>(bindings_.size() - 1));
        }
        curveBinding_.push_back(std::move(row));
    }
    // A binding enters touched_ at most once per layer, so this capacity is enough and Apply does
    // not allocate.
    touched_.reserve(bindings_.size());
    events_.reserve(16);
    sending_.reserve(16);
}

// The range check also covers layers_, which ResetLayers fills with one entry per controller
// layer.
const AnimatorControllerLayer* Animator::LayerData(int layer) const {
    if (!controller_ || layer < 0 || static_cast<size_t>(layer) >= controller_->layers.size()) return nullptr;
    return &controller_->layers[static_cast<size_t>(layer)];
}

// A layer of 0 or more is searched alone; a negative one searches all layers in order and takes
// the first that has the state. Returns the layer, or -1 when the state is not found.
int Animator::ResolveLayer(const std::string& state, int layer, int* stateIndex) const {
    if (!controller_) return -1;
    if (layer >= 0) {
        const AnimatorControllerLayer* l = LayerData(layer);
        *stateIndex = l ? l->FindState(state) : -1;
        return *stateIndex >= 0 ? layer : -1;
    }
    for (size_t i = 0; i < controller_->layers.size(); ++i) {
        *stateIndex = controller_->layers[i].FindState(state);
        if (*stateIndex >= 0) return static_cast<int>(i);
    }
    return -1;
}

// A state with no clip, or an empty one, counts as one second long. The result is therefore above
// zero, and callers divide by it.
float Animator::StateLength(const AnimatorState& s) const {
    return s.clip && s.clip->length() > 0 ? s.clip->length() : 1.f;
}

// The product may be negative, in which case the state's time runs backwards; QueueEvents then
// queues nothing and no exit time passes.
float Animator::StateSpeed(const AnimatorState& s) const {
    float mult = s.speedParameter >= 0 && static_cast<size_t>(s.speedParameter) < params_.size()
                     ? params_[static_cast<size_t>(s.speedParameter)].f
                     : 1.f;
    return s.speed * mult * speed;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    int si = -1;
    const int li = ResolveLayer(stateName, layer, &si);
    if (li < 0) {
        Log::Warning("Animator " + name() + ": state \"" + stateName + "\" could not be found");
        return;
    }
    const AnimatorState& s = controller_->layers[static_cast<size_t>(li)].states[static_cast<size_t>(si)];
    // NaN means that no start time was given and must reach PlayInFixedTime unscaled. Otherwise
    // 0.5 on a 2 second state becomes 1 second.
    PlayInFixedTime(stateName, li, std::isnan(normalizedTime) ? normalizedTime : normalizedTime * StateLength(s));
}

void Animator::PlayInFixedTime(const std::string& stateName, int layer, float fixedTime) {
    int si = -1;
    const int li = ResolveLayer(stateName, layer, &si);
    if (li < 0) {
        Log::Warning("Animator " + name() + ": state \"" + stateName + "\" could not be found");
        return;
    }
    Layer& l = layers_[static_cast<size_t>(li)];
    // With no start time, a state already playing alone carries on undisturbed. If it is the
    // target of the running fade, the fade ends at once and the state goes on from the time it has
    // reached; otherwise it starts at 0.
    if (std::isnan(fixedTime)) {
        if (l.current == si && l.next < 0) return;
        fixedTime = l.next == si ? static_cast<float>(l.nextTime) : 0.f;
    }
    l.current = si;
    l.time = std::isfinite(fixedTime) ? fixedTime : 0;
    // Makes the next QueueEvents include a key lying exactly at the start time, such as one at 0.
    l.fresh = true;
    l.next = -1;
    l.transition = -1;
}

void Animator::CrossFade(const std::string& stateName, float normalizedDuration, int layer, float normalizedOffset) {
    int si = -1;
    const int li = ResolveLayer(stateName, layer, &si);
    if (li < 0) {
        Log::Warning("Animator " + name() + ": state \"" + stateName + "\" could not be found");
        return;
    }
    const auto& data = controller_->layers[static_cast<size_t>(li)];
    const Layer& l = layers_[static_cast<size_t>(li)];
    // The duration is a share of the current state's length, the offset a share of the target's.
    // From a 2 second state into a 4 second one, 0.25 and 0.5 give a fade of 0.5 seconds that
    // enters at 2 seconds.
    const float seconds = normalizedDuration * StateLength(data.states[static_cast<size_t>(l.current)]);
    const float offset = (std::isfinite(normalizedOffset) ? normalizedOffset : 0) * StateLength(data.states[static_cast<size_t>(si)]);
    CrossFadeInFixedTime(stateName, seconds, li, offset);
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer, float fixedOffset) {
    int si = -1;
    const int li = ResolveLayer(stateName, layer, &si);
    if (li < 0) {
        Log::Warning("Animator " + name() + ": state \"" + stateName + "\" could not be found");
        return;
    }
    if (!std::isfinite(fixedOffset)) fixedOffset = 0;
    // Written as a negation so that a NaN duration also jumps straight to the state.
    if (!(seconds > 0)) {
        PlayInFixedTime(stateName, li, fixedOffset);
        return;
    }
    Layer& l = layers_[static_cast<size_t>(li)];
    // A fade already running loses its target: the layer blends from its current state again, with
    // elapsed back at 0.
    l.next = si;
    l.nextTime = fixedOffset;
    l.nextFresh = true;
    l.duration = seconds;
    l.elapsed = 0;
    // No controller transition stands behind this fade, so AdvanceLayer finds no interruption
    // source and lets it run to its end.
    l.transition = -1;
}

Animator::Param* Animator::FindParam(const std::string& n, Type type, const char* what) {
    return const_cast<Param*>(static_cast<const Animator*>(this)->FindParam(n, type, what));
}

const Animator::Param* Animator::FindParam(const std::string& n, Type type, const char* what) const {
    const int i = controller_ ? controller_->FindParameter(n) : -1;
    if (i < 0 || static_cast<size_t>(i) >= params_.size()) {
        Log::Warning("Animator " + name() + ": " + what + ": parameter \"" + n + "\" does not exist");
        return nullptr;
    }
    const Type actual = controller_->parameters[static_cast<size_t>(i)].type;
    // The text in `what` is more than a log label: a trigger may be read as a bool only when the
    // caller passes exactly "GetBool".
    const bool fits = actual == type || (type == Type::Bool && actual == Type::Trigger && std::string(what) == "GetBool");
    if (!fits) {
        Log::Warning("Animator " + name() + ": " + what + ": parameter \"" + n + "\" is " + TypeWord(actual));
        return nullptr;
    }
    return &params_[static_cast<size_t>(i)];
}

void Animator::SetTrigger(const std::string& n) {
    // Stays set until a transition conditioned on it starts, ResetTrigger clears it or the
    // parameters are reset.
    if (Param* p = FindParam(n, Type::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(const std::string& n) {
    if (Param* p = FindParam(n, Type::Trigger, "ResetTrigger")) p->b = false;
}
void Animator::SetBool(const std::string& n, bool v) {
    if (Param* p = FindParam(n, Type::Bool, "SetBool")) p->b = v;
}
bool Animator::GetBool(const std::string& n) const {
    const Param* p = FindParam(n, Type::Bool, "GetBool");
    return p && p->b;
}
void Animator::SetFloat(const std::string& n, float v) {
    if (Param* p = FindParam(n, Type::Float, "SetFloat")) p->f = v;
}
float Animator::GetFloat(const std::string& n) const {
    const Param* p = FindParam(n, Type::Float, "GetFloat");
    return p ? p->f : 0.f;
}
void Animator::SetInteger(const std::string& n, int v) {
    if (Param* p = FindParam(n, Type::Int, "SetInteger")) p->i = v;
}
int Animator::GetInteger(const std::string& n) const {
    const Param* p = FindParam(n, Type::Int, "GetInteger");
    return p ? p->i : 0;
}

AnimatorStateInfo Animator::Info(int layer, int state, double time) const {
    const AnimatorControllerLayer& l = controller_->layers[static_cast<size_t>(layer)];
    const AnimatorState& s = l.states[static_cast<size_t>(state)];
    AnimatorStateInfo info;
    info.name = s.name;
    info.layerName = l.name;
    info.tag = s.tag;
    const float len = StateLength(s);
    // Not wrapped, so 2.5 means halfway through the third pass.
    info.normalizedTime = static_cast<float>(time / len);
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameter >= 0 ? params_[static_cast<size_t>(s.speedParameter)].f : 1.f;
    const float pace = std::fabs(info.speed * info.speedMultiplier);
    // Length as played: a 2 second clip at speed 0.5 reports 4 seconds. The animator's own speed
    // is left out, and a pace of zero reports the plain length.
    info.length = pace > 0 ? len / pace : len;
    info.loop = s.clip && s.clip->isLooping();
    info.shortNameHash = StringToHash(s.name);
    info.fullPathHash = StringToHash(l.name + "." + s.name);
    info.tagHash = StringToHash(s.tag);
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!LayerData(layer)) {
        Log::Error("Animator " + name() + ": GetCurrentAnimatorStateInfo: layer " + std::to_string(layer) + " does not exist");
        return {};
    }
    const Layer& l = layers_[static_cast<size_t>(layer)];
    return Info(layer, l.current, l.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!LayerData(layer)) {
        Log::Error("Animator " + name() + ": GetNextAnimatorStateInfo: layer " + std::to_string(layer) + " does not exist");
        return {};
    }
    const Layer& l = layers_[static_cast<size_t>(layer)];
    return l.next >= 0 ? Info(layer, l.next, l.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    return LayerData(layer) && layers_[static_cast<size_t>(layer)].next >= 0;
}

bool Animator::HasState(int layer, const std::string& stateName) const {
    const AnimatorControllerLayer* l = LayerData(layer);
    return l && l->FindState(stateName) >= 0;
}

int Animator::layerCount() const { return controller_ ? static_cast<int>(controller_->layers.size()) : 0; }
int Animator::parameterCount() const { return controller_ ? static_cast<int>(controller_->parameters.size()) : 0; }

std::string Animator::GetLayerName(int layer) const {
    const AnimatorControllerLayer* l = LayerData(layer);
    return l ? l->name : "";
}

int Animator::GetLayerIndex(const std::string& n) const {
    for (int i = 0; i < layerCount(); ++i)
        if (controller_->layers[static_cast<size_t>(i)].name == n) return i;
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    return LayerData(layer) ? layers_[static_cast<size_t>(layer)].weight : 0.f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // A weight that is not finite is ignored and the old one stays. Layer 0 stores its weight too,
    // but Apply plays that layer at full weight regardless.
    if (LayerData(layer) && std::isfinite(weight)) layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.f, 1.f);
}

// All conditions must hold, so a transition without any passes and is then held back only by its
// exit time.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Param& p = params_[static_cast<size_t>(c.parameter)];
        const bool isInt = controller_->parameters[static_cast<size_t>(c.parameter)].type == Type::Int;
        const float v = isInt ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p.b; break;
            case AnimatorConditionMode::IfNot: ok = !p.b; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Tells whether the step from `before` to `after` crossed the exit time, leaving out the start and
// including the end, so that one crossing is not counted in two successive frames. Time that
// stands still or runs backwards crosses nothing.
bool Animator::ExitTimePassed(const AnimatorTransition& t, const AnimatorState& s, double before, double after) const {
    if (!(after > before)) return false;
    const double len = StateLength(s);
    const double nb = before / len, na = after / len;
    // From 1 up, the exit time counts from the state's start and comes once: 1.5 passes only in
    // the step that crosses one and a half lengths.
    if (t.exitTime >= 1) return nb < t.exitTime && t.exitTime <= na;
    // Below 1 the exit time comes round once per pass.
    const double next = t.exitTime + std::floor(nb - t.exitTime) + 1;
    return next <= na;
}

// Starts the first transition in controller order that leaves fromState and may run now; a
// fromState of -1 selects those that leave from any state. `before` and `after` are times of the
// source state, which is the fade's target when fromNext is set.
bool Animator::TryTransitions(size_t li, int fromState, double before, double after, bool fromNext) {
    const AnimatorControllerLayer& data = controller_->layers[li];
    const Layer& l = layers_[li];
    const int source = fromNext ? l.next : l.current;
    for (size_t i = 0; i < data.transitions.size(); ++i) {
        const AnimatorTransition& t = data.transitions[i];
        if (t.from != fromState) continue;
        // Without this check, an any-state transition whose conditions keep holding would restart
        // its own target again and again.
        if (t.from == -1 && !t.canTransitionToSelf && t.to == source) continue;
        if (!ConditionsHold(t)) continue;
        if (t.hasExitTime && !ExitTimePassed(t, data.states[static_cast<size_t>(source)], before, after)) continue;
        StartTransition(li, t, static_cast<int>(i), fromNext);
        return true;
    }
    return false;
}

void Animator::StartTransition(size_t li, const AnimatorTransition& t, int index, bool fromNext) {
    const AnimatorControllerLayer& data = controller_->layers[li];
    Layer& l = layers_[li];
    // Interrupting from the target makes it the current state, and the old source drops out of the
    // blend. Its fresh flag is cleared because AdvanceLayer has already queued the keys at its
    // start.
    if (fromNext) {
        l.current = l.next;
        l.time = l.nextTime;
        l.fresh = false;
    }
    // Uses the triggers up, so that setting one starts one transition. Layers advance in order, so
    // a later layer waiting for the same trigger no longer sees it this frame.
    for (const AnimatorCondition& c : t.conditions)
        if (controller_->parameters[static_cast<size_t>(c.parameter)].type == Type::Trigger)
            params_[static_cast<size_t>(c.parameter)].b = false;
    const AnimatorState& src = data.states[static_cast<size_t>(l.current)];
    const AnimatorState& dst = data.states[static_cast<size_t>(t.to)];
    // A duration that is not fixed is a share of the source's length: 0.25 of a 2 second state
    // fades for 0.5 seconds.
    const float seconds = t.hasFixedDuration ? t.duration : t.duration * StateLength(src);
    const double offset = t.offset * StateLength(dst);
    if (!(seconds > 0)) {
        l.current = t.to;
        l.time = offset;
        l.fresh = true;
        l.next = -1;
        l.transition = -1;
        return;
    }
    l.next = t.to;
    l.nextTime = offset;
    l.nextFresh = true;
    l.duration = seconds;
    l.elapsed = 0;
    l.transition = index;
}

// Moves the layer's state times on, queues the event keys they pass and then looks for a
// transition to start. While a fade is still running, only the interruptions its transition allows
// are tried.
void Animator::AdvanceLayer(size_t li, float dt) {
    const AnimatorControllerLayer& data = controller_->layers[li];
    Layer& l = layers_[li];
    const AnimatorState& cur = data.states[static_cast<size_t>(l.current)];
    const double before = l.time;
    l.time += static_cast<double>(dt) * StateSpeed(cur);
    if (cur.clip) QueueEvents(cur.clip, before, l.time, l.fresh);
    l.fresh = false;

    if (l.next >= 0) {
        const AnimatorState& nx = data.states[static_cast<size_t>(l.next)];
        const double nb = l.nextTime;
        l.nextTime += static_cast<double>(dt) * StateSpeed(nx);
        if (nx.clip) QueueEvents(nx.clip, nb, l.nextTime, l.nextFresh);
        l.nextFresh = false;
        // The fade runs at the animator's speed only; the states' own speeds do not stretch or
        // shorten it.
        l.elapsed += dt * speed;
        if (l.elapsed >= l.duration) {
            // The target takes over at the time it has reached, so its motion continues without a
            // jump.
            l.current = l.next;
            l.time = l.nextTime;
            l.next = -1;
            l.transition = -1;
        } else {
            const auto src = l.transition >= 0 ? data.transitions[static_cast<size_t>(l.transition)].interruptionSource
                                               : TransitionInterruptionSource::None;
            auto fromSource = [&] { return TryTransitions(li, l.current, before, l.time, false); };
            auto fromDest = [&] { return TryTransitions(li, l.next, nb, l.nextTime, true); };
            switch (src) {
                case TransitionInterruptionSource::None: break;
                case TransitionInterruptionSource::Source: fromSource(); break;
                case TransitionInterruptionSource::Destination: fromDest(); break;
                case TransitionInterruptionSource::SourceThenDestination: if (!fromSource()) fromDest(); break;
                case TransitionInterruptionSource::DestinationThenSource: if (!fromDest()) fromSource(); break;
            }
            return;
        }
    }
    // Any-state transitions come first; the current state's own are tried only if none of those
    // starts.
    if (!TryTransitions(li, -1, before, l.time, false)) TryTransitions(li, l.current, before, l.time, false);
}

// Adds one clip's curve values at this time to the bindings' sums for the layer being worked on. A
// weight of zero or NaN, or a state without a clip, adds nothing.
void Animator::Accumulate(int clipIndex, double time, float weight) {
    if (clipIndex < 0 || !(weight > 0)) return;
    const AnimationClip& clip = *clips_[static_cast<size_t>(clipIndex)];
    const float t = clip.WrapTime(static_cast<float>(time));
    const auto& curves = clip.curves();
    const auto& map = curveBinding_[static_cast<size_t>(clipIndex)];
    // The second bound leaves out curves the clip has gained since Bind, which have no entry in
    // the map.
    for (size_t i = 0; i < curves.size() && i < map.size(); ++i) {
        const int bi = map[i];
        if (bi < 0) continue;
        Binding& b = bindings_[static_cast<size_t>(bi)];
        const float v = curves[i].curve.Evaluate(t);
        if (!b.touched) {
            b.touched = true;
            touched_.push_back(bi);
        }
        if (b.target.discrete()) {
            // Discrete values cannot be mixed, so the heaviest clip wins. On a tie, as halfway
            // through a fade, the first one added stays, which is the current state's.
            if (weight > b.discreteWeight) {
                b.discreteWeight = weight;
                b.discreteValue = v;
            }
        } else {
            b.sum += weight * v;
            b.weight += weight;
        }
    }
}

// Builds the pose from the bottom layer up: each binding starts at its resting value, and every
// layer with weight mixes its own result over what lies beneath.
void Animator::Apply() {
    for (Binding& b : bindings_) b.value = b.defaultValue;
    for (size_t li = 0; li < layers_.size(); ++li) {
        const Layer& l = layers_[li];
        const float lw = li == 0 ? 1.f : l.weight;
        if (!(lw > 0)) continue;
        const float blend = l.next >= 0 && l.duration > 0 ? std::min(1.f, l.elapsed / l.duration) : 0.f;
        const auto& row = stateClip_[li];
        Accumulate(row[static_cast<size_t>(l.current)], l.time, l.next >= 0 ? 1 - blend : 1);
        if (l.next >= 0) Accumulate(row[static_cast<size_t>(l.next)], l.nextTime, blend);
        for (int bi : touched_) {
            Binding& b = bindings_[static_cast<size_t>(bi)];
            if (b.target.discrete()) {
                // A discrete value cannot be partly applied either, so a layer takes over from
                // half weight upwards.
                if (b.discreteWeight >= 0 && lw >= 0.5f) b.value = b.discreteValue;
            } else {
                // What a playing state does not animate keeps the value from beneath.
                const float blended = b.sum + (1 - std::min(b.weight, 1.f)) * b.value;
                b.value += (blended - b.value) * lw;
            }
            // The sums must be clear before the next layer uses the same bindings.
            b.sum = 0;
            b.weight = 0;
            b.discreteWeight = -1;
            b.touched = false;
        }
        touched_.clear();
    }
    // Every binding is written, including those no state touched this frame, which is how a
    // property returns to rest after its state ends. It also overwrites what other code set on a
    // bound property.
    for (const Binding& b : bindings_) b.target.Set(b.value, &euler_);
}

// Queues the keys passed after `before` and up to and including `after`. Leaving out the start
// keeps a key on a frame boundary from being sent twice; `inclusive` adds it for a state that has
// just begun, even when time has not moved.
void Animator::QueueEvents(const std::shared_ptr<AnimationClip>& clip, double before, double after, bool inclusive) {
    const auto& evs = clip->events();
    if (evs.empty() || after < before || (after == before && !inclusive)) return;
    auto in = [&](double t) { return (inclusive ? t >= before : t > before) && t <= after; };
    const double len = clip->length();
    auto push = [&](size_t i) { events_.push_back({clip, i}); };
    if (!clip->isLooping() || len <= 0) {
        for (size_t i = 0; i < evs.size(); ++i)
            if (in(evs[i].time)) push(i);
        return;
    }
    const bool ping = clip->wrapMode == AnimationWrapMode::PingPong;
    const double period = ping ? 2 * len : len;
    // State time is not wrapped, so each pass the step touches is checked at its own base. With a
    // length of 1 and a key at 0.25, a step from 0.9 to 2.3 covers passes 0 to 2 and finds the key
    // at 1.25 and 2.25. After kMaxLoopsPerUpdate passes the rest are dropped.
    const double first = std::floor(before / period), last = std::floor(after / period);
    int loops = 0;
    for (double k = first; k <= last && loops < kMaxLoopsPerUpdate; ++k, ++loops) {
        const double base = k * period;
        for (size_t i = 0; i < evs.size(); ++i) {
            const double e = evs[i].time;
            // With a length of 1, a ping-pong key at 0.25 falls at 0.25 and 1.75 of each 2 second
            // period.
            if (in(base + e)) push(i);
            // Coming back, a ping-pong clip passes each key again (the ends only once).
            if (ping && e > 0 && e < len && in(base + 2 * len - e)) push(i);
        }
        // From the second pass on, the start of the pass is the end of the one before.
        inclusive = false;
    }
}

void Animator::SendEvents() {
    if (events_.empty()) return;
    // The swap leaves events_ empty before any handler runs, and both lists keep their storage for
    // later frames.
    sending_.swap(events_);
    for (PendingEvent& p : sending_) {
        GameObject* go = gameObject();
        // Checked before each event, as an earlier handler may have destroyed the animator or its
        // object; the remaining events are then dropped.
        if (IsDestroyed() || !go || go->IsDestroyed()) break;
        const AnimationEvent& e = p.clip->events()[p.index];
        if (!AnimationEvents::Send(*go, e) && p.clip->FirstMissingReport(e.functionName))
            Log::Error("Animator " + name() + ": clip \"" + p.clip->name() + "\" calls \"" + e.functionName +
                       "\", which no component of \"" + go->name() + "\" has");
    }
    sending_.clear();
}

void Animator::Update(float dt) {
    // A NaN or infinite dt would stay in the layer times for good. A dt of 0 is let through and
    // still poses the object, for instance after Play.
    if (!controller_ || layers_.empty() || !std::isfinite(dt)) return;
    if (!bound_) Bind();
    for (size_t li = 0; li < layers_.size(); ++li) AdvanceLayer(li, dt);
    Apply();
    // Sent last, so handlers see this frame's pose and can call Play or change parameters without
    // disturbing the walk over the layers.
    SendEvents();
}

void Animator::Awake() {}

void Animator::OnEnable() {
    AnimationSystem::Add(AnimationSystem::Stage::Animators, this);
    // The objects and components the curves name may have changed while disabled, so the targets
    // are resolved again.
    bound_ = false;
    if (!keepAnimatorStateOnDisable) {
        ResetParameters();
        ResetLayers();
    }
}

// Only stops the ticking: the object keeps the last pose written, and the bindings keep the
// resting values for the next Bind.
void Animator::OnDisable() { AnimationSystem::Remove(AnimationSystem::Stage::Animators, this); }

void Animator::AnimationTick(float scaled, float unscaled) {
    Update(updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
}

}  // namespace Engine
