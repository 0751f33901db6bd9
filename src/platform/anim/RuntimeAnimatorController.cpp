/*
 * Builds a controller from JSON, turning the names by which states, conditions and transitions
 * refer to each other into vector indices. Order matters: parameters are read before layers, and
 * within a layer the states come before the default state and the transitions, so each lookup
 * searches a list that is already complete. A failed lookup gives -1, which is reported through
 * the JSON node that held the name; the code after a Fail uses the index at once and so relies on
 * Fail not returning.
 */
#include "platform/anim/RuntimeAnimatorController.h"

#include <algorithm>

#include "platform/media/AssetJson.h"

namespace Engine {

// Exact, case-sensitive match in list order, -1 when there is none. In a transition's `from`, -1
// already means any state, so a caller must test the result before storing it there.
int AnimatorControllerLayer::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Also serves as the duplicate check while Read is still filling the list: a hit then means an
// earlier parameter has the name.
int RuntimeAnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

// Clips are compared by pointer, so two clips with equal contents both stay. The order is that of
// first use, by layer and then by state; states without a clip are skipped.
std::vector<std::shared_ptr<AnimationClip>> RuntimeAnimatorController::animationClips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (auto& l : layers)
        for (auto& s : l.states)
            if (s.clip && std::find(out.begin(), out.end(), s.clip) == out.end()) out.push_back(s.clip);
    return out;
}

namespace {

using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

// The parameter's type is found first because it decides which modes are accepted and whether a
// threshold may be given.
AnimatorCondition ReadCondition(const JsonNode& c, const RuntimeAnimatorController& ctl) {
    c.AllowOnly({"parameter", "mode", "threshold"});
    AnimatorCondition cond;
    std::string name = c["parameter"].Name();
    cond.parameter = ctl.FindParameter(name);
    if (cond.parameter < 0) c["parameter"].Fail("names parameter \"" + name + "\", which \"parameters\" does not declare");
    const Type type = ctl.parameters[static_cast<size_t>(cond.parameter)].type;
    // Must stay in the order of the strings passed to Choice below. The enum values have gaps, so
    // the index cannot simply be cast: "equals" is index 4, but Mode::Equals is 6.
    static const Mode modes[] = {Mode::If, Mode::IfNot, Mode::Greater, Mode::Less, Mode::Equals, Mode::NotEqual};
    const bool flag = type == Type::Bool || type == Type::Trigger;
    // Only a bool or trigger may leave the mode out, which then means If. A number has no such
    // default, so its mode is looked up in any case.
    cond.mode = flag && !c.Has("mode") ? Mode::If
                                       : modes[c["mode"].Choice({"if", "ifNot", "greater", "less", "equals", "notEqual"})];
    // Floats take only greater and less, ints take those plus equals and notEqual. A float with
    // "equals" ends with `fits` false and is refused.
    const bool fits = flag ? (cond.mode == Mode::If || cond.mode == Mode::IfNot)
                    : type == Type::Float ? (cond.mode == Mode::Greater || cond.mode == Mode::Less)
                                          : (cond.mode != Mode::If && cond.mode != Mode::IfNot);
    if (!fits)
        c["mode"].Fail(std::string("does not fit a ") +
                       (type == Type::Trigger ? "trigger (if)" : type == Type::Bool ? "bool (if, ifNot)"
                        : type == Type::Float ? "float (greater, less)" : "int (greater, less, equals, notEqual)"));
    if (flag) {
        if (c.Has("threshold")) c["threshold"].Fail("a " + std::string(type == Type::Bool ? "bool" : "trigger") + " takes no threshold");
    } else {
        // An int's threshold is read as a whole number but kept in the same float field as a
        // float's.
        cond.threshold = type == Type::Int ? static_cast<float>(c["threshold"].Int(-2147483647, 2147483647)) : c["threshold"].Float();
    }
    return cond;
}

std::shared_ptr<RuntimeAnimatorController> Read(const JsonNode& root, const RuntimeAnimatorController::ClipLookup& clips) {
    // "format" is listed so that it is accepted, though it is not read here; FromJson hands the
    // expected number to AssetJson::Read.
    root.AllowOnly({"format", "parameters", "layers"});
    auto ctl = std::make_shared<RuntimeAnimatorController>();
    if (root.Has("parameters")) {
        root["parameters"].ForEach([&](size_t, const JsonNode& p) {
            p.AllowOnly({"name", "type", "default"});
            AnimatorControllerParameter param;
            param.name = p["name"].Name();
            if (ctl->FindParameter(param.name) >= 0) p["name"].Fail("\"" + param.name + "\" is declared twice");
            // Same order as the strings below; a table again because the enum values are not
            // consecutive (Trigger is index 3 but value 9).
            static const Type types[] = {Type::Float, Type::Int, Type::Bool, Type::Trigger};
            param.type = types[p["type"].Choice({"float", "int", "bool", "trigger"})];
            // Only the default field that belongs to the type is set; without the key it stays 0
            // or false.
            if (p.Has("default")) {
                JsonNode d = p["default"];
                switch (param.type) {
                    case Type::Float: param.defaultFloat = d.Float(); break;
                    case Type::Int: param.defaultInt = d.Int(-2147483647, 2147483647); break;
                    case Type::Bool: param.defaultBool = d.Bool(); break;
                    case Type::Trigger: d.Fail("a trigger has no default; it starts unset"); break;
                }
            }
            ctl->parameters.push_back(std::move(param));
        }, 1024);
    }
    root["layers"].ForEach([&](size_t li, const JsonNode& l) {
        l.AllowOnly({"name", "weight", "defaultState", "states", "transitions"});
        AnimatorControllerLayer layer;
        layer.name = l["name"].Name();
        for (auto& other : ctl->layers)
            if (other.name == layer.name) l["name"].Fail("\"" + layer.name + "\" is the name of an earlier layer too");
        // Without a "weight" the first layer gets 1 and each later one 0, so an added layer has to
        // ask for its influence.
        layer.defaultWeight = l.FloatIn("weight", li == 0 ? 1.f : 0.f, 0, 1);
        l["states"].ForEach([&](size_t, const JsonNode& s) {
            s.AllowOnly({"name", "clip", "speed", "speedParameter", "tag", "skeletonAnimation"});
            AnimatorState st;
            st.name = s["name"].Name();
            if (layer.FindState(st.name) >= 0) s["name"].Fail("\"" + st.name + "\" is the name of an earlier state too");
            if (s.Has("clip")) {
                st.clipName = s["clip"].Name();
                // Calling an empty std::function would throw, so without a lookup the state keeps
                // just the clip's name.
                if (clips) st.clip = s["clip"].Lookup([&] { return clips(st.clipName); });
            }
            st.speed = s.FloatIn("speed", 1, -1000, 1000);
            if (s.Has("speedParameter")) {
                std::string name = s["speedParameter"].Name();
                st.speedParameter = ctl->FindParameter(name);
                // The test for -1 comes first and keeps the index below from being used when the
                // name was not found.
                if (st.speedParameter < 0 || ctl->parameters[static_cast<size_t>(st.speedParameter)].type != Type::Float)
                    s["speedParameter"].Fail("names \"" + name + "\", which is not a float parameter");
            }
            st.tag = s.String("tag", "");
            if (s.Has("skeletonAnimation")) st.skeletonAnimation = s["skeletonAnimation"].Name();
            layer.states.push_back(std::move(st));
        }, 1024);
        // With at least one state present, the initial defaultState of 0 is a valid index when the
        // key is absent.
        if (layer.states.empty()) l["states"].Fail("is empty; a layer has at least one state");
        if (l.Has("defaultState")) {
            std::string name = l["defaultState"].Name();
            layer.defaultState = layer.FindState(name);
            if (layer.defaultState < 0) l["defaultState"].Fail("names state \"" + name + "\", which the layer does not have");
        }
        if (l.Has("transitions")) {
            l["transitions"].ForEach([&](size_t, const JsonNode& t) {
                t.AllowOnly({"from", "to", "conditions", "exitTime", "duration", "fixedDuration", "offset", "interruption",
                             "canTransitionToSelf"});
                AnimatorTransition tr;
                std::string from = t["from"].Name();
                // Tested before the state lookup, so a state that is itself named "any" cannot be
                // given as a source. As a destination the word has no special meaning and is
                // looked up like other names.
                if (from == "any") {
                    tr.from = -1;
                } else {
                    tr.from = layer.FindState(from);
                    if (tr.from < 0) t["from"].Fail("names state \"" + from + "\", which the layer does not have (or \"any\")");
                }
                std::string to = t["to"].Name();
                tr.to = layer.FindState(to);
                if (tr.to < 0) t["to"].Fail("names state \"" + to + "\", which the layer does not have");
                if (t.Has("conditions"))
                    t["conditions"].ForEach([&](size_t, const JsonNode& c) { tr.conditions.push_back(ReadCondition(c, *ctl)); }, 64);
                // The key's presence is what turns the exit time on. Values above 1 are accepted,
                // so 2.5 asks for two and a half passes of the source.
                if (t.Has("exitTime")) {
                    tr.hasExitTime = true;
                    tr.exitTime = t["exitTime"].FloatIn(0, 1e6f);
                }
                if (!tr.hasExitTime && tr.conditions.empty()) t.Fail("has neither conditions nor an exit time, so it would never be taken");
                tr.hasFixedDuration = t.Bool("fixedDuration", true);
                tr.duration = t.FloatIn("duration", 0, 0, 1e6f);
                tr.offset = t.FloatIn("offset", 0, 0, 1);
                // Cast directly, so the strings must keep the order of the enum's values 0 to 4:
                // "destination" is index 2, which is Destination.
                tr.interruptionSource = static_cast<TransitionInterruptionSource>(
                    t.Choice("interruption", 0, {"none", "source", "destination", "sourceThenDestination", "destinationThenSource"}));
                if (t.Has("canTransitionToSelf")) {
                    if (tr.from != -1) t["canTransitionToSelf"].Fail("applies to transitions from any state only");
                    tr.canTransitionToSelf = t["canTransitionToSelf"].Bool();
                }
                layer.transitions.push_back(std::move(tr));
            }, 4096);
        }
        ctl->layers.push_back(std::move(layer));
    }, 64);
    if (ctl->layers.empty()) root["layers"].Fail("is empty; a controller has at least one layer");
    return ctl;
}

}  // namespace

Tovela::Result<std::shared_ptr<RuntimeAnimatorController>> RuntimeAnimatorController::FromJson(
    std::string_view json, const std::string& documentName, const ClipLookup& clips) {
    return AssetJson::Read<std::shared_ptr<RuntimeAnimatorController>>(
        json, documentName, kFormat, [&](const JsonNode& root) { return Read(root, clips); });
}

}  // namespace Engine
