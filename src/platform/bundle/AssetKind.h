// The kinds of asset a bundle can hold, and the mapping from an engine class to its kind.
//
// A kind is what a caller asks for (`bundle->LoadAsset<Sprite>("coin")`) and what the bundle's
// index records for each asset. The names are those written in a bundle's index; they never
// change, because bundles built by older content builds stay on players' devices.
#pragma once

#include <optional>
#include <string_view>

namespace Engine {

enum class AssetKind {
    TextAsset,            // raw bytes: scripts, JSON, tables ("text")
    Texture2D,            // a decoded picture ("texture")
    Sprite,               // a rectangle of a picture, with pivot and border ("sprite")
    AudioClip,            // encoded sound ("audio")
    GameObject,           // an object template stored as JSON ("template")
    Scene,                // a scene stored as JSON, loaded through the scene manager ("scene")
    AssetBundleManifest,  // the dependency graph of all bundles of a build ("manifest")
    AnimationClip,        // curves and event keys as JSON ("clip")
    AnimatorController,   // an animator's state machine as JSON ("controller")
    SkeletonData,         // a 2D skeleton and its animations as JSON ("skeleton")
    ParticleSystem,       // a particle system's settings as JSON ("particles")
    Material,             // a shader's property values and keywords as JSON ("material")
    Shader,               // a shader's name, declared properties and keywords as JSON ("shader")
    SpriteAtlas,          // named sprites cut from one packed page texture, as JSON ("atlas")
};

// The name written in a bundle index for a kind, and back; nullopt for an unknown name.
const char* AssetKindName(AssetKind kind);
std::optional<AssetKind> ParseAssetKind(std::string_view name);

// Whether an asset stored as `stored` can be handed out to a caller asking for `requested`.
// A sprite asset also answers a texture request (its picture), as the engines do for pictures
// imported as sprites; every other kind answers only itself.
bool AssetKindServes(AssetKind stored, AssetKind requested);

class TextAsset;
class Texture2D;
class Sprite;
class AudioClip;
class GameObject;
class SceneAsset;
class AssetBundleManifest;
class AnimationClip;
class RuntimeAnimatorController;
class SkeletonData;
class ParticleSystemPreset;
class Material;
class Shader;
class SpriteAtlas;

template <class T>
struct AssetKindOf;
template <> struct AssetKindOf<TextAsset> { static constexpr AssetKind value = AssetKind::TextAsset; };
template <> struct AssetKindOf<Texture2D> { static constexpr AssetKind value = AssetKind::Texture2D; };
template <> struct AssetKindOf<Sprite> { static constexpr AssetKind value = AssetKind::Sprite; };
template <> struct AssetKindOf<AudioClip> { static constexpr AssetKind value = AssetKind::AudioClip; };
template <> struct AssetKindOf<GameObject> { static constexpr AssetKind value = AssetKind::GameObject; };
template <> struct AssetKindOf<SceneAsset> { static constexpr AssetKind value = AssetKind::Scene; };
template <> struct AssetKindOf<AssetBundleManifest> {
    static constexpr AssetKind value = AssetKind::AssetBundleManifest;
};
template <> struct AssetKindOf<AnimationClip> { static constexpr AssetKind value = AssetKind::AnimationClip; };
template <> struct AssetKindOf<RuntimeAnimatorController> {
    static constexpr AssetKind value = AssetKind::AnimatorController;
};
template <> struct AssetKindOf<SkeletonData> { static constexpr AssetKind value = AssetKind::SkeletonData; };
template <> struct AssetKindOf<ParticleSystemPreset> { static constexpr AssetKind value = AssetKind::ParticleSystem; };
template <> struct AssetKindOf<Material> { static constexpr AssetKind value = AssetKind::Material; };
template <> struct AssetKindOf<Shader> { static constexpr AssetKind value = AssetKind::Shader; };
template <> struct AssetKindOf<SpriteAtlas> { static constexpr AssetKind value = AssetKind::SpriteAtlas; };

}  // namespace Engine
