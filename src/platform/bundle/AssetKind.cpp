/*
 * Translates between asset kinds and their index names through one table, and decides which stored
 * kind may answer a request. Both directions scan the same rows, so a name written for a kind
 * parses back to it.
 */
#include "platform/bundle/AssetKind.h"

#include <array>
#include <utility>

namespace Engine {

namespace {
// The size must match the rows: a spare slot would hold a null name, which ParseAssetKind would
// then compare as a string.
constexpr std::array<std::pair<AssetKind, const char*>, 14> kNames{{
    {AssetKind::TextAsset, "text"},
    {AssetKind::Texture2D, "texture"},
    {AssetKind::Sprite, "sprite"},
    {AssetKind::AudioClip, "audio"},
    {AssetKind::GameObject, "template"},
    {AssetKind::Scene, "scene"},
    {AssetKind::AssetBundleManifest, "manifest"},
    {AssetKind::AnimationClip, "clip"},
    {AssetKind::AnimatorController, "controller"},
    {AssetKind::SkeletonData, "skeleton"},
    {AssetKind::ParticleSystem, "particles"},
    {AssetKind::Material, "material"},
    {AssetKind::Shader, "shader"},
    {AssetKind::SpriteAtlas, "atlas"},
}};
}  // namespace

const char* AssetKindName(AssetKind kind) {
    for (auto& [k, n] : kNames)
        if (k == kind) return n;
    return "unknown";
}

std::optional<AssetKind> ParseAssetKind(std::string_view name) {
    for (auto& [k, n] : kNames)
        if (name == n) return k;
    return std::nullopt;
}

bool AssetKindServes(AssetKind stored, AssetKind requested) {
    if (stored == requested) return true;
    // One-way: a stored texture does not answer a sprite request.
    return stored == AssetKind::Sprite && requested == AssetKind::Texture2D;
}

}  // namespace Engine
