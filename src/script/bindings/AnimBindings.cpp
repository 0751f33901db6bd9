// Script registrations for animation clips, the animator, skeletal views, particle systems,
// renderers, lights, canvas groups, materials and shaders. Component fields declared in the
// engine's field registry are reached through the reflection fallback as well; the glue here
// adds methods, properties with setters, value types and the callbacks.
#include "script/bindings/Bindings.h"

#include <cmath>
#include <limits>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Light.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/Renderer.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonView.h"
#include "platform/anim/SortingLayer.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/LuaClass.h"
#include "platform/media/Material.h"
#include "platform/media/Shader.h"
#include "platform/media/Texture2D.h"
#include "platform/ui/CanvasGroup.h"
#include "script/bindings/TweenLuaShortcuts.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

constexpr float kNotGiven = std::numeric_limits<float>::quiet_NaN();

// `ps.main` as scripts write it: a handle on the system whose setters change its settings.
struct ParticleMainModule {
    // Non-owning in effect: the system can be destroyed while a script still holds the handle, so
    // every access goes through Get, which looks the pointer up again. Copying the module copies
    // this reference, not the system, and all copies act on the same one.
    Ref<ParticleSystem> system;
    // Turns a dead reference into an exception instead of a null dereference. It is const yet
    // returns a mutable system, because the constness is that of the handle; Set and the getters
    // made by MainGet rely on this.
    ParticleSystem& Get() const {
        ParticleSystem* ps = system.Get();
        if (!ps) throw std::runtime_error("the particle system has been destroyed");
        return *ps;
    }
    // Changes one setting by reading the whole block, replacing one member and writing the block
    // back. Going through SetSettings lets the system see the change, which a direct write to a
    // member would not. No range is checked here; the value is passed on as given.
    template <class V>
    void Set(V ParticleSystemSettings::*field, V value) const {
        // A copy is taken on purpose: the live settings stay as they are until SetSettings
        // receives the complete new block, with the other members carried over unchanged.
        ParticleSystemSettings s = Get().settings();
        s.*field = value;
        // Get runs a second time here and would throw again if the system were gone. The copy is
        // moved because nothing reads it afterwards.
        Get().SetSettings(std::move(s));
    }
};

// Builds a property getter from a pointer to member, so one template serves settings of any type.
// V is deduced from the member: for `maxParticles` the getter returns whatever type that member
// has.
template <class V>
auto MainGet(V ParticleSystemSettings::*field) {
    // The lambda's deduced return type drops the reference, so the caller gets a copy of the
    // setting. Changing a range read this way changes only that copy; it has to be assigned back
    // to the property to reach the system.
    return [field](const ParticleMainModule& m) { return m.Get().settings().*field; };
}
// The counterpart of MainGet for writing. The argument type is the member's own type V, so the
// binding converts the script's value to exactly that before Set is called.
template <class V>
auto MainSet(V ParticleSystemSettings::*field) {
    // The member pointer is captured by value, because `field` is a parameter that no longer
    // exists when a script uses the property. The module is const here too: only the system behind
    // it changes.
    return [field](const ParticleMainModule& m, V v) { m.Set(field, v); };
}

// Declares the drawing side of the scene: sorting layers first, then the common Renderer and the
// classes that build on it, then lights and canvas groups. Material, which the renderer properties
// hand out, is declared by RegisterMaterials.
void RegisterRenderers() {
    // Layers are values whose fields are read-only, so a script can look a layer up but cannot
    // rename or reorder it here. `layers` calls the C++ function on each read, so a script that
    // loops over it should read it once.
    LuaClass<SortingLayer>("Engine", "SortingLayer", "named bands of draw order")
        .Value()
        .ReadOnlyField("id", &SortingLayer::id)
        .ReadOnlyField("name", &SortingLayer::name)
        .ReadOnlyField("value", &SortingLayer::value)
        .StaticProperty("layers", [] { return SortingLayer::layers(); })
        .StaticMethod("NameToID", &SortingLayer::NameToID, "name")
        .StaticMethod("IDToName", &SortingLayer::IDToName, "id")
        .StaticMethod("IsValid", &SortingLayer::IsValid, "id")
        .StaticMethod("GetLayerValueFromID", &SortingLayer::GetLayerValueFromID, "id")
        .StaticMethod("GetLayerValueFromName", &SortingLayer::GetLayerValueFromName, "name");
    // `material` and `sharedMaterial` go to the same getter and setter, so neither name makes a
    // private instance: changing a property of the material read from one is visible through the
    // other, and through other renderers holding the same material. `isVisible` has no setter.
    // `sortingOrder` is a bare member, while the layer is changed through setters.
    LuaClass<Renderer>("Engine", "Renderer", "what puts something of the scene into the draw order")
        .Base<Behaviour>()
        .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName)
        .Property("sortingLayerID", &Renderer::sortingLayerID, &Renderer::SetSortingLayerID)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Property("material", &Renderer::material, &Renderer::SetMaterial)
        .Property("sharedMaterial", &Renderer::material, &Renderer::SetMaterial)
        .Property("materials", &Renderer::materials, &Renderer::SetMaterials)
        .Property("isVisible", &Renderer::isVisible);
    // Adds no members of its own; what scripts can do with it comes from Renderer through the base
    // declaration. It is still declared so that the type has its own name in scripts.
    LuaClass<MeshRenderer>("Engine", "MeshRenderer", "draws the mesh of the MeshFilter beside it").Base<Renderer>();
    LuaClass<SkinnedMeshRenderer>("Engine", "SkinnedMeshRenderer", "draws a mesh deformed by bones")
        .Base<Renderer>()
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone);
    // The chain's result is passed straight to `LineRenderer::PlainFields`, so further members of
    // this class are declared beside the C++ type and not in this list. A new plain field belongs
    // there; methods and properties with setters belong in the chain.
    LineRenderer::PlainFields(LuaClass<LineRenderer>("Engine", "LineRenderer", "a polyline with widths and colours along it")
        .Base<Renderer>()
        .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount)
        .Method("SetPosition", &LineRenderer::SetPosition, "index, position")
        .Method("GetPosition", &LineRenderer::GetPosition, "index")
        .Method("SetPositions", &LineRenderer::SetPositions, "positions")
        .Method("GetPositions", &LineRenderer::GetPositions));
    // Both sizes are bare members, so a write stores the number with no call that could validate
    // or react to it. Nothing in this binding keeps the minimum below the maximum.
    LuaClass<ParticleSystemRenderer>("Engine", "ParticleSystemRenderer", "how a particle system is drawn")
        .Base<Renderer>()
        .Field("minParticleSize", &ParticleSystemRenderer::minParticleSize)
        .Field("maxParticleSize", &ParticleSystemRenderer::maxParticleSize);
    LuaEnum<LightType>("Engine", "LightType")
        .Value("Spot", LightType::Spot)
        .Value("Directional", LightType::Directional)
        .Value("Point", LightType::Point);
    // Every entry is a bare member: writing one runs no setter. If a light ever has to react to a
    // change, for instance to refresh cached data, the entry has to become a Property with a
    // setter.
    LuaClass<Light>("Engine", "Light", "a light's colour, intensity and range")
        .Base<Behaviour>()
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
    // These are bare members as well. RegisterAnim later adds fade shortcuts to this class, so its
    // declaration has to stay in a function that runs before them.
    LuaClass<CanvasGroup>("Engine", "CanvasGroup", "fades, locks or lets rays through a branch of UI")
        .Base<Behaviour>()
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// Declares shaders and materials. Much of it is pairs of overloads for the same operation, one
// taking a numeric property id and one taking the property's name.
void RegisterMaterials() {
    // Used by the `hideFlags` property of Material below. The values are exposed one by one, and
    // scripts see them under the C++ names.
    LuaEnum<HideFlags>("Engine", "HideFlags", "which engine bookkeeping an object stays out of")
        .Value("None", HideFlags::None)
        .Value("HideInHierarchy", HideFlags::HideInHierarchy)
        .Value("HideInInspector", HideFlags::HideInInspector)
        .Value("DontSaveInEditor", HideFlags::DontSaveInEditor)
        .Value("NotEditable", HideFlags::NotEditable)
        .Value("DontSaveInBuild", HideFlags::DontSaveInBuild)
        .Value("DontUnloadUnusedAsset", HideFlags::DontUnloadUnusedAsset)
        .Value("DontSave", HideFlags::DontSave)
        .Value("HideAndDontSave", HideFlags::HideAndDontSave);
    // There is no constructor or factory here, so a script gets a shader from `Find` or from a
    // material's `shader`. `PropertyToID` gives the number that the id overloads of Material take,
    // which saves passing the name on repeated calls.
    LuaClass<Shader>("Engine", "Shader", "a shader by name, with its declared properties")
        .Base<Object>()
        .StaticMethod("Find", &Shader::Find, "name")
        .StaticMethod("PropertyToID", &Shader::PropertyToID, "name")
        .Property("isSupported", &Shader::isSupported)
        .Property("renderQueue", &Shader::renderQueue)
        .Method("FindPropertyIndex", [](const Shader& s, const std::string& n) { return s.FindPropertyIndex(n); }, "name")
        .Method("GetPropertyCount", &Shader::GetPropertyCount);
    // Two factories share one constructor name and differ by argument: a shader starts a new
    // material, a material is copied, and a null source gives null instead of being dereferenced.
    // Accessors are wrapped in lambdas to pick one C++ overload each. The order of the pairs
    // matters: for SetFloat(12, 0.5) the id version must be tried first, since Lua would also
    // accept 12 as the string "12" and the name version would then look for a property of that
    // name. SetInt and GetInt exist by name only, so they have no such conflict.
    LuaClass<Material>("Engine", "Material", "a shader with property values and keywords")
        .Base<Object>()
        .Factory([](std::shared_ptr<Shader> s) { return Material::Create(std::move(s)); }, "shader")
        .Factory([](std::shared_ptr<Material> m) { return m ? Material::Create(*m) : nullptr; }, "source")
        .Property("shader", &Material::shader, &Material::SetShader)
        .Property("color", [](const Material& m) { return m.color(); }, [](Material& m, Color c) { m.SetColor(c); })
        .Property("mainTexture", [](const Material& m) { return m.mainTexture(); },
                  [](Material& m, std::shared_ptr<Texture2D> t) { m.SetMainTexture(std::move(t)); })
        .Property("renderQueue", &Material::renderQueue, &Material::SetRenderQueue)
        .Property("shaderKeywords", &Material::shaderKeywords, &Material::SetShaderKeywords)
        .Property("hideFlags", [](const Material& m) { return m.hideFlags; }, [](Material& m, HideFlags f) { m.hideFlags = f; })
        // Ids first: a Lua number would also pass for a name.
        .Method("SetFloat", [](Material& m, int id, float v) { m.SetFloat(id, v); }, "id, value")
        .Method("SetFloat", [](Material& m, const std::string& n, float v) { m.SetFloat(n, v); }, "name, value")
        .Method("GetFloat", [](const Material& m, int id) { return m.GetFloat(id); }, "id")
        .Method("GetFloat", [](const Material& m, const std::string& n) { return m.GetFloat(n); }, "name")
        .Method("SetInt", [](Material& m, const std::string& n, int v) { m.SetInt(n, v); }, "name, value")
        .Method("GetInt", [](const Material& m, const std::string& n) { return m.GetInt(n); }, "name")
        .Method("SetColor", [](Material& m, int id, Color c) { m.SetColor(id, c); }, "id, value")
        .Method("SetColor", [](Material& m, const std::string& n, Color c) { m.SetColor(n, c); }, "name, value")
        .Method("GetColor", [](const Material& m, int id) { return m.GetColor(id); }, "id")
        .Method("GetColor", [](const Material& m, const std::string& n) { return m.GetColor(n); }, "name")
        .Method("SetVector", [](Material& m, int id, Vector4 v) { m.SetVector(id, v); }, "id, value")
        .Method("SetVector", [](Material& m, const std::string& n, Vector4 v) { m.SetVector(n, v); }, "name, value")
        .Method("GetVector", [](const Material& m, int id) { return m.GetVector(id); }, "id")
        .Method("GetVector", [](const Material& m, const std::string& n) { return m.GetVector(n); }, "name")
        .Method("SetTexture", [](Material& m, int id, std::shared_ptr<Texture2D> t) { m.SetTexture(id, std::move(t)); }, "id, texture")
        .Method("SetTexture", [](Material& m, const std::string& n, std::shared_ptr<Texture2D> t) { m.SetTexture(n, std::move(t)); },
                "name, texture")
        .Method("GetTexture", [](const Material& m, int id) { return m.GetTexture(id); }, "id")
        .Method("GetTexture", [](const Material& m, const std::string& n) { return m.GetTexture(n); }, "name")
        .Method("HasProperty", &Material::HasProperty, "name")
        .Method("EnableKeyword", &Material::EnableKeyword, "keyword")
        .Method("DisableKeyword", &Material::DisableKeyword, "keyword")
        .Method("IsKeywordEnabled", &Material::IsKeywordEnabled, "keyword");
}

// Declares the clip data, the controller that refers to clips, and the animator that runs it.
// Clips and controllers are shared objects, while event keys and state infos are handed over as
// copies.
void RegisterClipsAndAnimator() {
    LuaEnum<AnimationWrapMode>("Engine", "AnimationWrapMode", "how a clip plays past its end")
        .Value("Once", AnimationWrapMode::Once)
        .Value("Loop", AnimationWrapMode::Loop)
        .Value("PingPong", AnimationWrapMode::PingPong)
        .Value("ClampForever", AnimationWrapMode::ClampForever);
    // The constructor lets a script build a key, fill in its fields and pass it to `AddEvent` on a
    // clip. Since scripts hold a copy, changing a key that came from the clip's `events` does not
    // change the clip.
    LuaClass<AnimationEvent>("Engine", "AnimationEvent", "an event key of a clip (a copy in scripts)")
        .Value()
        .Constructor<>()
        .Field("time", &AnimationEvent::time)
        .Field("functionName", &AnimationEvent::functionName)
        .Field("stringParameter", &AnimationEvent::stringParameter)
        .Field("floatParameter", &AnimationEvent::floatParameter)
        .Field("intParameter", &AnimationEvent::intParameter);
    // Clips can be created at run time: create one, add curves with `SetCurve`, then keys with
    // `AddEvent`. `length` goes through a setter, while `frameRate` and `wrapMode` are plain
    // members. `events` and `isLooping` are readable only, so the key list cannot be replaced by
    // assignment.
    LuaClass<AnimationClip>("Engine", "AnimationClip", "keyframed curves bound by path, and event keys")
        .Base<Object>()
        .Factory([] { return AnimationClip::Create(); })
        .Property("length", &AnimationClip::length, &AnimationClip::SetLength)
        .Field("frameRate", &AnimationClip::frameRate)
        .Field("wrapMode", &AnimationClip::wrapMode)
        .Property("isLooping", &AnimationClip::isLooping)
        .Property("events", &AnimationClip::events)
        .Method("SetCurve", &AnimationClip::SetCurve, "relativePath, type, propertyName, curve")
        .Method("AddEvent", &AnimationClip::AddEvent, "event")
        .Method("ClearCurves", &AnimationClip::ClearCurves)
        .Method("SampleAnimation", &AnimationClip::SampleAnimation, "gameObject, time");
    // Scripts can inspect the clips but not build or edit a controller. They get one from
    // elsewhere and assign it to an animator's `runtimeAnimatorController`.
    LuaClass<RuntimeAnimatorController>("Engine", "RuntimeAnimatorController", "the state machine an animator runs")
        .Base<Object>()
        .Property("animationClips", &RuntimeAnimatorController::animationClips);
    LuaEnum<AnimatorUpdateMode>("Engine", "AnimatorUpdateMode")
        .Value("Normal", AnimatorUpdateMode::Normal)
        .Value("AnimatePhysics", AnimatorUpdateMode::AnimatePhysics)
        .Value("UnscaledTime", AnimatorUpdateMode::UnscaledTime);
    // A snapshot, with read-only fields: it does not follow the animator. A script that waits for
    // `normalizedTime` to pass 1 must call `GetCurrentAnimatorStateInfo` again each frame, because
    // a stored copy keeps its old number.
    LuaClass<AnimatorStateInfo>("Engine", "AnimatorStateInfo", "where a layer's state is (a copy in scripts)")
        .Value()
        .Method("IsName", &AnimatorStateInfo::IsName, "name")
        .Method("IsTag", &AnimatorStateInfo::IsTag, "tag")
        .ReadOnlyField("normalizedTime", &AnimatorStateInfo::normalizedTime)
        .ReadOnlyField("length", &AnimatorStateInfo::length)
        .ReadOnlyField("loop", &AnimatorStateInfo::loop)
        .ReadOnlyField("speed", &AnimatorStateInfo::speed)
        .ReadOnlyField("speedMultiplier", &AnimatorStateInfo::speedMultiplier)
        .ReadOnlyField("shortNameHash", &AnimatorStateInfo::shortNameHash)
        .ReadOnlyField("fullPathHash", &AnimatorStateInfo::fullPathHash)
        .ReadOnlyField("tagHash", &AnimatorStateInfo::tagHash);
    // A pointer to a member function carries no default arguments, so each accepted argument count
    // of Play and CrossFade gets its own lambda. Play("Run") reaches a.Play(s), and Play("Run", 0,
    // 0.5) reaches the three-argument call; what the shorter forms leave out is decided by
    // Animator's own declaration, not here. A new optional argument in C++ therefore needs another
    // overload before scripts can pass it. The parameter methods have fixed arguments and are
    // bound directly.
    LuaClass<Animator>("Engine", "Animator", "runs an animator controller on its object")
        .Base<Behaviour>()
        .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController, &Animator::SetRuntimeAnimatorController)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable)
        .Property("layerCount", &Animator::layerCount)
        .Property("parameterCount", &Animator::parameterCount)
        .StaticMethod("StringToHash", &Animator::StringToHash, "name")
        .Method("Play", [](Animator& a, const std::string& s) { a.Play(s); }, "stateName")
        .Method("Play", [](Animator& a, const std::string& s, int layer) { a.Play(s, layer); }, "stateName, layer")
        .Method("Play", [](Animator& a, const std::string& s, int layer, float t) { a.Play(s, layer, t); },
                "stateName, layer, normalizedTime")
        .Method("PlayInFixedTime", [](Animator& a, const std::string& s, int layer, float t) { a.PlayInFixedTime(s, layer, t); },
                "stateName, layer, fixedTime")
        .Method("CrossFade", [](Animator& a, const std::string& s, float d) { a.CrossFade(s, d); }, "stateName, normalizedTransitionDuration")
        .Method("CrossFade", [](Animator& a, const std::string& s, float d, int layer) { a.CrossFade(s, d, layer); },
                "stateName, normalizedTransitionDuration, layer")
        .Method("CrossFade", [](Animator& a, const std::string& s, float d, int layer, float o) { a.CrossFade(s, d, layer, o); },
                "stateName, normalizedTransitionDuration, layer, normalizedTimeOffset")
        .Method("CrossFadeInFixedTime", [](Animator& a, const std::string& s, float d) { a.CrossFadeInFixedTime(s, d); },
                "stateName, fixedTransitionDuration")
        .Method("CrossFadeInFixedTime",
                [](Animator& a, const std::string& s, float d, int layer, float o) { a.CrossFadeInFixedTime(s, d, layer, o); },
                "stateName, fixedTransitionDuration, layer, fixedTimeOffset")
        .Method("SetTrigger", &Animator::SetTrigger, "name")
        .Method("ResetTrigger", &Animator::ResetTrigger, "name")
        .Method("SetBool", &Animator::SetBool, "name, value")
        .Method("GetBool", &Animator::GetBool, "name")
        .Method("SetFloat", &Animator::SetFloat, "name, value")
        .Method("GetFloat", &Animator::GetFloat, "name")
        .Method("SetInteger", &Animator::SetInteger, "name, value")
        .Method("GetInteger", &Animator::GetInteger, "name")
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo, "layerIndex")
        .Method("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo, "layerIndex")
        .Method("IsInTransition", &Animator::IsInTransition, "layerIndex")
        .Method("HasState", &Animator::HasState, "layerIndex, stateName")
        .Method("GetLayerName", &Animator::GetLayerName, "layerIndex")
        .Method("GetLayerIndex", &Animator::GetLayerIndex, "layerName")
        .Method("GetLayerWeight", &Animator::GetLayerWeight, "layerIndex")
        .Method("SetLayerWeight", &Animator::SetLayerWeight, "layerIndex, weight")
        .Method("Update", &Animator::Update, "deltaTime")
        .Method("Rebind", &Animator::Rebind);
}

// Declares skeleton data, the tracks that play its animations and the view that shows them. The
// local helpers `wrap` and `player` bridge two gaps: callbacks that receive a track by reference,
// and views that have no player yet.
void RegisterSkeletons() {
    LuaClass<SkeletonData>("Engine", "SkeletonData", "a skeleton's bones, slots and animations")
        .Base<Object>()
        .Property("animationCount", &SkeletonData::animationCount)
        .Property("animationNames", [](const SkeletonData& d) {
            // A new list of copied names is built on every read, in the order of `animations()`,
            // and is empty when there are none. Scripts can change it freely without touching the
            // skeleton, but should not read it again on each pass of a loop.
            std::vector<std::string> names;
            for (auto& a : d.animations()) names.push_back(a.name);
            return names;
        })
        .Method("HasAnimation", [](const SkeletonData& d, const std::string& n) { return d.FindAnimation(n) != nullptr; }, "name");
    // Read-only and copied, so a script may keep an event after the callback that delivered it has
    // returned.
    LuaClass<SkeletonEvent>("Engine", "SkeletonEvent", "an event key a skeleton animation passed (a copy in scripts)")
        .Value()
        .ReadOnlyField("name", &SkeletonEvent::name)
        .ReadOnlyField("time", &SkeletonEvent::time)
        .ReadOnlyField("intValue", &SkeletonEvent::intValue)
        .ReadOnlyField("floatValue", &SkeletonEvent::floatValue)
        .ReadOnlyField("stringValue", &SkeletonEvent::stringValue);
    using TrackFn = std::function<void(std::shared_ptr<SkeletonTrack>)>;
    using TrackEventFn = std::function<void(std::shared_ptr<SkeletonTrack>, SkeletonEvent)>;
    // Adapts a script callback, which takes a shared pointer, to the slot on a track, which passes
    // a reference. Sharing ownership lets the script keep the track after the call. It requires
    // every track to be owned by a shared_ptr already, because shared_from_this throws otherwise.
    auto wrap = [](TrackFn fn) -> std::function<void(SkeletonTrack&)> {
        // An empty function must give an empty slot. Wrapped in the lambda below, it would make
        // the slot look occupied, and calling it would throw std::bad_function_call.
        if (!fn) return nullptr;
        // The callback moves into the lambda and lives as long as the slot holds it; assigning the
        // property again releases it.
        return [fn = std::move(fn)](SkeletonTrack& t) { fn(t.shared_from_this()); };
    };
    // The four `on...` properties work as write-only: their getters return an empty function, not
    // the installed one, so a script cannot save an old handler and restore it later. Assigning
    // replaces the earlier handler. To have several handlers at once, use the listener methods of
    // SkeletonView. The class has no base and no factory; tracks come from the view's animation
    // methods.
    LuaClass<SkeletonTrack>("Engine", "SkeletonTrack", "one animation playing or queued on a track of a skeletal view")
        .Property("trackIndex", &SkeletonTrack::trackIndex)
        .Property("animationName", [](const SkeletonTrack& t) { return t.animationName(); })
        .Property("duration", &SkeletonTrack::duration)
        .Property("trackTime", &SkeletonTrack::trackTime)
        .Property("animationTime", &SkeletonTrack::animationTime)
        .Property("mixTime", &SkeletonTrack::mixTime)
        .Field("loop", &SkeletonTrack::loop)
        .Field("timeScale", &SkeletonTrack::timeScale)
        .Field("mixDuration", &SkeletonTrack::mixDuration)
        .Method("IsComplete", &SkeletonTrack::IsComplete)
        .Property("onStart", [](const SkeletonTrack&) { return TrackFn(); },
                  [wrap](SkeletonTrack& t, TrackFn fn) { t.onStart = wrap(std::move(fn)); })
        .Property("onComplete", [](const SkeletonTrack&) { return TrackFn(); },
                  [wrap](SkeletonTrack& t, TrackFn fn) { t.onComplete = wrap(std::move(fn)); })
        .Property("onEnd", [](const SkeletonTrack&) { return TrackFn(); },
                  [wrap](SkeletonTrack& t, TrackFn fn) { t.onEnd = wrap(std::move(fn)); })
        .Property("onEvent", [](const SkeletonTrack&) { return TrackEventFn(); }, [](SkeletonTrack& t, TrackEventFn fn) {
            // The same guard as in `wrap`, written out because this callback has a second
            // parameter and so a different type.
            if (!fn) {
                t.onEvent = nullptr;
                return;
            }
            // The event arrives as a reference and is passed to a by-value parameter, so the
            // script works on its own copy and not on an object that belongs to the dispatch.
            t.onEvent = [fn = std::move(fn)](SkeletonTrack& tr, const SkeletonEvent& e) { fn(tr.shared_from_this(), e); };
        });
    // Gives the track methods below a player they can use without checking. The explicit reference
    // return type is needed: with a deduced type the lambda would return a copy, and setting
    // `defaultMix` or adding a listener would be lost with it. It captures nothing, so the methods
    // can each hold a copy of it cheaply.
    auto player = [](SkeletonView& v) -> SkeletonPlayer& {
        SkeletonPlayer* p = v.player();
        // The view's name goes into the message so that a script author can tell which object was
        // used too early.
        if (!p) throw std::runtime_error("the skeletal view " + v.name() + " has no skeleton data");
        return *p;
    };
    // Members bound directly to the view, such as `skeletonData` and `startingAnimation`, do not
    // go through `player`; those that capture it throw while the view has no player. A script
    // should therefore assign `skeletonData` before it calls `SetAnimation`. Note the two speeds:
    // `timeScale` is a member of the view, `stateTimeScale` one of its player, and writing one
    // does not write the other.
    LuaClass<SkeletonView>("Engine", "SkeletonView", "shows a skeleton and plays its animations on tracks")
        .Base<Behaviour>()
        .Property("skeletonData", &SkeletonView::skeletonData, &SkeletonView::SetSkeletonData)
        .Property("animationCount", &SkeletonView::animationCount)
        .Field("startingAnimation", &SkeletonView::startingAnimation)
        .Field("startingLoop", &SkeletonView::startingLoop)
        .Field("timeScale", &SkeletonView::timeScale)
        .Field("color", &SkeletonView::color)
        .Property("alpha", &SkeletonView::alpha, &SkeletonView::SetAlpha)
        .Field("unscaledTime", &SkeletonView::unscaledTime)
        .Field("followAnimator", &SkeletonView::followAnimator)
        .Property("meshRenderer", &SkeletonView::meshRenderer)
        .Method("SetAnimation", [player](SkeletonView& v, int track, const std::string& n, bool loop) {
            // The player's result is passed back, which gives a script the new entry to set
            // `onComplete` or `mixDuration` on. The track number and the animation name are not
            // checked here.
            return player(v).SetAnimation(track, n, loop);
        }, "trackIndex, animationName, loop")
        .Method("AddAnimation", [player](SkeletonView& v, int track, const std::string& n, bool loop, float delay) {
            // Differs from `SetAnimation` in queueing instead of replacing; `delay` is passed
            // through untouched, so its meaning, including for zero or negative values, is the
            // player's.
            return player(v).AddAnimation(track, n, loop, delay);
        }, "trackIndex, animationName, loop, delay")
        .Method("SetEmptyAnimation", [player](SkeletonView& v, int track, float mix) { return player(v).SetEmptyAnimation(track, mix); },
                "trackIndex, mixDuration")
        .Method("AddEmptyAnimation", [player](SkeletonView& v, int track, float mix, float delay) {
            // An empty animation is queued in the same way as a real one, with a mix duration in
            // place of a name and a loop flag.
            return player(v).AddEmptyAnimation(track, mix, delay);
        }, "trackIndex, mixDuration, delay")
        .Method("ClearTrack", [player](SkeletonView& v, int track) { player(v).ClearTrack(track); }, "trackIndex")
        .Method("ClearTracks", [player](SkeletonView& v) { player(v).ClearTracks(); })
        .Method("GetCurrent", [player](SkeletonView& v, int track) { return player(v).GetCurrent(track); }, "trackIndex")
        .Property("stateTimeScale", [player](SkeletonView& v) { return player(v).timeScale; },
                  [player](SkeletonView& v, float s) { player(v).timeScale = s; })
        .Property("defaultMix", [player](SkeletonView& v) { return player(v).defaultMix; },
                  [player](SkeletonView& v, float s) { player(v).defaultMix = s; })
        // Listeners for every entry of the view, with an id to remove them by.
        .Method("AddCompleteListener", [player](SkeletonView& v, TrackFn fn) {
            // The listener is stored on the player and not on one track, so it hears completions
            // from all of them; it can tell them apart by the `trackIndex` of the track it
            // receives. The lambda holds its own copy of the function, because `fn` ends with this
            // call.
            return player(v).completed.Add([fn](SkeletonTrack& t) { fn(t.shared_from_this()); });
        }, "listener")
        .Method("AddEventListener", [player](SkeletonView& v, TrackEventFn fn) {
            // As above, but for event keys: the listener gets the shared track and a copy of the
            // event, and the returned id goes back to the script.
            return player(v).eventFired.Add([fn](SkeletonTrack& t, const SkeletonEvent& e) { fn(t.shared_from_this(), e); });
        }, "listener")
        .Method("RemoveListener", [player](SkeletonView& v, int id) {
            player(v).completed.Remove(id);
            player(v).eventFired.Remove(id);
        }, "id")
        .Method("Advance", &SkeletonView::Advance, "deltaTime");
}

// Declares the particle enums and range values, then the module that exposes settings of those
// types, then the system itself. Scripts reach most settings through `main`, and start, stop and
// query the system directly.
void RegisterParticles() {
    // The script name differs from the C++ one, which has no "System" in it. Search for both when
    // changing this enum.
    LuaEnum<ParticleStopBehavior>("Engine", "ParticleSystemStopBehavior")
        .Value("StopEmittingAndClear", ParticleStopBehavior::StopEmittingAndClear)
        .Value("StopEmitting", ParticleStopBehavior::StopEmitting);
    // Named differently in scripts as well. It is the type of the module's `simulationSpace`.
    LuaEnum<ParticleSimulationSpace>("Engine", "ParticleSystemSimulationSpace")
        .Value("Local", ParticleSimulationSpace::Local)
        .Value("World", ParticleSimulationSpace::World);
    // Can be built from one value or from two bounds. As a copy, it has to be assigned to a
    // setting such as `startSize` to take effect; editing `min` or `max` afterwards changes only
    // the script's own object.
    LuaClass<ParticleRange>("Engine", "ParticleRange", "a value drawn between two bounds per particle (a copy in scripts)")
        .Value()
        .Constructor<float>("value")
        .Constructor<float, float>("min, max")
        .Field("min", &ParticleRange::min)
        .Field("max", &ParticleRange::max);
    // One colour fills both bounds, so every draw between them gives that colour; two colours are
    // stored in the order given, as min and max. The order is not checked or sorted.
    LuaClass<ParticleColorRange>("Engine", "ParticleColorRange", "a colour drawn between two colours (a copy in scripts)")
        .Value()
        .Factory([](Color c) { return ParticleColorRange{c, c}; }, "color")
        .Factory([](Color a, Color b) { return ParticleColorRange{a, b}; }, "min, max")
        .Field("min", &ParticleColorRange::min)
        .Field("max", &ParticleColorRange::max);
    // Each property pairs MainGet and MainSet for one member, so every assignment copies the
    // settings and calls SetSettings once: setting `duration`, `loop` and `startSpeed` makes three
    // such rounds. Script names usually match the members, but `loop` stands for `looping`. For
    // ranges, read into a local, change it, then assign it back: `local r = m.startSize; r.max =
    // 3; m.startSize = r`. Without the last step the system keeps its old range.
    LuaClass<ParticleMainModule>("Engine", "ParticleSystemMainModule", "a particle system's main settings")
        .Value()
        .Property("duration", MainGet(&ParticleSystemSettings::duration), MainSet(&ParticleSystemSettings::duration))
        .Property("loop", MainGet(&ParticleSystemSettings::looping), MainSet(&ParticleSystemSettings::looping))
        .Property("prewarm", MainGet(&ParticleSystemSettings::prewarm), MainSet(&ParticleSystemSettings::prewarm))
        .Property("startDelay", MainGet(&ParticleSystemSettings::startDelay), MainSet(&ParticleSystemSettings::startDelay))
        .Property("startLifetime", MainGet(&ParticleSystemSettings::startLifetime), MainSet(&ParticleSystemSettings::startLifetime))
        .Property("startSpeed", MainGet(&ParticleSystemSettings::startSpeed), MainSet(&ParticleSystemSettings::startSpeed))
        .Property("startSize", MainGet(&ParticleSystemSettings::startSize), MainSet(&ParticleSystemSettings::startSize))
        .Property("startRotation", MainGet(&ParticleSystemSettings::startRotation), MainSet(&ParticleSystemSettings::startRotation))
        .Property("startColor", MainGet(&ParticleSystemSettings::startColor), MainSet(&ParticleSystemSettings::startColor))
        .Property("gravityModifier", MainGet(&ParticleSystemSettings::gravityModifier), MainSet(&ParticleSystemSettings::gravityModifier))
        .Property("simulationSpace", MainGet(&ParticleSystemSettings::simulationSpace), MainSet(&ParticleSystemSettings::simulationSpace))
        .Property("simulationSpeed", MainGet(&ParticleSystemSettings::simulationSpeed), MainSet(&ParticleSystemSettings::simulationSpeed))
        .Property("useUnscaledTime", MainGet(&ParticleSystemSettings::useUnscaledTime), MainSet(&ParticleSystemSettings::useUnscaledTime))
        .Property("maxParticles", MainGet(&ParticleSystemSettings::maxParticles), MainSet(&ParticleSystemSettings::maxParticles))
        .Property("playOnAwake", MainGet(&ParticleSystemSettings::playOnAwake), MainSet(&ParticleSystemSettings::playOnAwake))
        .Property("rateOverTime", MainGet(&ParticleSystemSettings::rateOverTime), MainSet(&ParticleSystemSettings::rateOverTime));
    // As with Animator, each argument count has its own lambda, so that C++ supplies what is left
    // out: Simulate(2) passes only the time, Simulate(2, true, false) adds the children and
    // restart flags. `main` builds a new handle on every read, but all handles of one system refer
    // to that system, so `ps.main.loop = false` works without keeping the module in a variable.
    // The state flags and `particleCount` can only be read.
    LuaClass<ParticleSystem>("Engine", "ParticleSystem", "emits and simulates particles, seeded")
        .Base<Behaviour>()
        .Method("Play", [](ParticleSystem& p) { p.Play(); })
        .Method("Play", [](ParticleSystem& p, bool children) { p.Play(children); }, "withChildren")
        .Method("Stop", [](ParticleSystem& p) { p.Stop(); })
        .Method("Stop", [](ParticleSystem& p, bool children) { p.Stop(children); }, "withChildren")
        .Method("Stop", [](ParticleSystem& p, bool children, ParticleStopBehavior b) { p.Stop(children, b); }, "withChildren, stopBehavior")
        .Method("Pause", [](ParticleSystem& p) { p.Pause(); })
        .Method("Pause", [](ParticleSystem& p, bool children) { p.Pause(children); }, "withChildren")
        .Method("Clear", [](ParticleSystem& p) { p.Clear(); })
        .Method("Clear", [](ParticleSystem& p, bool children) { p.Clear(children); }, "withChildren")
        .Method("Simulate", [](ParticleSystem& p, float t) { p.Simulate(t); }, "t")
        .Method("Simulate", [](ParticleSystem& p, float t, bool c) { p.Simulate(t, c); }, "t, withChildren")
        .Method("Simulate", [](ParticleSystem& p, float t, bool c, bool r) { p.Simulate(t, c, r); }, "t, withChildren, restart")
        .Method("Simulate", [](ParticleSystem& p, float t, bool c, bool r, bool f) { p.Simulate(t, c, r, f); },
                "t, withChildren, restart, fixedTimeStep")
        .Method("Emit", &ParticleSystem::Emit, "count")
        .Method("IsAlive", [](const ParticleSystem& p) { return p.IsAlive(); })
        .Method("IsAlive", [](const ParticleSystem& p, bool c) { return p.IsAlive(c); }, "withChildren")
        .Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isPaused", &ParticleSystem::isPaused)
        .Property("isStopped", &ParticleSystem::isStopped)
        .Property("isEmitting", &ParticleSystem::isEmitting)
        .Property("time", &ParticleSystem::time, &ParticleSystem::SetTime)
        .Property("particleCount", &ParticleSystem::particleCount)
        .Property("randomSeed", &ParticleSystem::randomSeed, [](ParticleSystem& p, uint32_t seed) {
            // Works like ParticleMainModule::Set, but is written out because two members have to
            // change together. One SetSettings call applies both, so the system never sees the new
            // seed with the automatic seed still switched on.
            ParticleSystemSettings s = p.settings();
            s.randomSeed = seed;
            // Choosing a seed also means wanting to keep it. After `ps.randomSeed = 42` the
            // settings hold 42 with automatic seeding off; with the flag left on, the settings
            // would still ask for an automatic seed.
            s.useAutoRandomSeed = false;
            p.SetSettings(std::move(s));
        })
        .Property("main", [](ParticleSystem& p) { return ParticleMainModule{Ref<ParticleSystem>(&p)}; })
        .Property("renderer", &ParticleSystem::particleRenderer);
}

}  // namespace

// The entry point for this group of bindings. The registry's types are set up first, the
// hand-written declarations follow, and the tween shortcuts come last because they extend classes
// declared by the earlier calls.
void RegisterAnim() {
    // Components without glue of their own (MeshFilter) are creatable by name too.
    RegisterAnimTypes();
    // Declares CanvasGroup, which the fade shortcuts below extend. Its renderer properties mention
    // Material, whose own declaration follows in the next call.
    RegisterRenderers();
    RegisterMaterials();
    RegisterClipsAndAnimator();
    // Declares SkeletonView and has to stay ahead of the colour shortcuts for the same reason.
    RegisterSkeletons();
    RegisterParticles();
    // The tween shortcuts of the types above.
    TweenLua::AddFadeShortcuts<CanvasGroup>();
    // Added to SkeletonView because it has a `color` to animate. A further type needs its LuaClass
    // declaration to run before its shortcuts are added here.
    TweenLua::AddColorShortcuts<SkeletonView>();
}

}  // namespace Tovela::Bindings
