/*
 * Sorts file names into JSON asset kinds and runs the planned JSON assets through the engine's
 * `FromJson` readers, adding what they refuse to the caller's `Diagnostics`. The check takes two
 * passes over one list of loaded texts: the first parses the shaders into a map shared by all
 * bundles, the second parses the rest and looks names up in that map or in an index of the file's
 * own bundle. The parsed objects are dropped at the end; only errors and warnings leave here.
 */
#include "AnimationAssets.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/ParticleSystemSettings.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/anim/SkeletonData.h"
#include "platform/media/AssetJson.h"
#include "platform/media/Material.h"
#include "platform/media/Shader.h"
#include "platform/ui/UITypes.h"

namespace Tovela::Pack {

namespace fs = std::filesystem;
using Engine::AssetKind;

namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// These kinds have a reader in `CheckAnimationAssets`. Templates and scenes are JSON too but are
// not among them, so the check passes over them.
bool IsJsonAsset(AssetKind k) {
    return k == AssetKind::AnimationClip || k == AssetKind::AnimatorController || k == AssetKind::SkeletonData ||
           k == AssetKind::ParticleSystem || k == AssetKind::Material || k == AssetKind::Shader;
}

// Opened as binary, so the text reaches the reader byte for byte. A file that cannot be opened
// gives nullopt, while an empty file gives an empty string.
std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Called from inside the lookups handed to the readers, so the exception leaves in the middle of a
// `FromJson` call. The lookups count on it not returning.
[[noreturn]] void Missing(const std::string& what, const std::string& name, const std::string& bundle) {
    throw Engine::AssetJsonError("names " + what + " \"" + name + "\", which bundle \"" + bundle + "\" does not hold");
}

}  // namespace

// The suffixes are compared as they stand, so the caller must pass a lowered name: "win.anim.json"
// gives a clip, "Win.Anim.json" gives nullopt.
std::optional<AssetKind> JsonAssetKind(const std::string& lower) {
    static const std::pair<const char*, AssetKind> suffixes[] = {
        {".anim.json", AssetKind::AnimationClip},      {".controller.json", AssetKind::AnimatorController},
        {".skeleton.json", AssetKind::SkeletonData},   {".particles.json", AssetKind::ParticleSystem},
        {".mat.json", AssetKind::Material},            {".shader.json", AssetKind::Shader},
    };
    for (auto& [suffix, kind] : suffixes)
        if (EndsWith(lower, suffix)) return kind;
    return std::nullopt;
}

void CheckAnimationAssets(const std::map<std::string, PlannedBundle>& bundles, const std::string& sourceRoot,
                          Diagnostics& d) {
    // Clip properties are checked against the component types the client registers.
    Engine::RegisterUITypes();
    Engine::RegisterAnimTypes();

    // Points into `bundles`, which is const here, so the pointers hold for the whole check.
    struct File {
        const PlannedBundle* bundle;
        const Engine::BundleAssetInfo* asset;
        std::string shown;
        std::string text;
    };
    std::vector<File> files;
    for (const auto& [name, b] : bundles) {
        for (const auto& a : b.assets) {
            if (!IsJsonAsset(a.kind)) continue;
            auto src = b.entries.find(a.entry);
            if (src == b.entries.end()) continue;
            std::string shown = fs::path(src->second).lexically_relative(sourceRoot).generic_string();
            auto text = ReadText(src->second);
            if (!text) {
                d.Error(shown, "cannot be read");
                continue;
            }
            files.push_back({&b, &a, shown, std::move(*text)});
        }
    }

    // Shaders first: materials anywhere in the build may name them.
    std::map<std::string, std::shared_ptr<Engine::Shader>> shaders;
    // The file that first declared each shader name, for the message about a second one. The first
    // declaration stays, in order of bundle name.
    std::map<std::string, std::string> shaderFile;
    for (const File& f : files) {
        if (f.asset->kind != AssetKind::Shader) continue;
        auto r = Engine::Shader::FromJson(f.text, f.shown);
        if (!r) {
            d.errors.push_back(r.error());
            continue;
        }
        const std::string& n = r.value()->name();
        if (shaderFile.count(n)) {
            d.Error(f.shown, "declares shader \"" + n + "\", which " + shaderFile[n] + " declares too");
            continue;
        }
        shaderFile[n] = f.shown;
        shaders[n] = r.value();
    }

    for (const File& f : files) {
        // Holds the assets of one bundle only, so a clip of the same name in another bundle does
        // not satisfy the lookups below.
        Engine::BundleIndex index;
        for (const auto& a : f.bundle->assets) index.Add(a);
        const std::string& bundle = f.bundle->name;
        auto has = [&](const std::string& n, AssetKind k) { return index.Find(n, k) != nullptr; };
        std::string error;
        switch (f.asset->kind) {
            case AssetKind::AnimationClip: {
                auto r = Engine::AnimationClip::FromJson(f.text, f.shown);
                if (!r) error = r.error();
                break;
            }
            case AssetKind::AnimatorController: {
                auto r = Engine::RuntimeAnimatorController::FromJson(f.text, f.shown, [&](const std::string& clip) {
                    if (!has(clip, AssetKind::AnimationClip)) Missing("clip", clip, bundle);
                    // An empty pointer is enough: the lookup only proves that the name exists, and
                    // the clip's own file gets its own turn in this loop.
                    return std::shared_ptr<Engine::AnimationClip>();
                });
                if (!r) error = r.error();
                break;
            }
            case AssetKind::SkeletonData: {
                auto r = Engine::SkeletonData::FromJson(f.text, f.shown, [&](const std::string& sprite) {
                    if (!has(sprite, AssetKind::Sprite)) Missing("sprite", sprite, bundle);
                    return std::shared_ptr<Engine::Sprite>();
                });
                if (!r) error = r.error();
                break;
            }
            case AssetKind::ParticleSystem: {
                auto r = Engine::ParticleSystemSettings::FromJson(f.text, f.shown);
                if (!r) error = r.error();
                break;
            }
            case AssetKind::Material: {
                Engine::Material::Lookup lookup{
                    [&](const std::string& shader) {
                        auto it = shaders.find(shader);
                        if (it != shaders.end()) return it->second;
                        d.Warning(f.shown, "names shader \"" + shader +
                                               "\", which no shader asset of this build declares; the client uses a bare "
                                               "shader of that name, without declared properties");
                        // Gives the reader a named shader to go on with, since an unknown shader
                        // is no error.
                        auto bare = std::make_shared<Engine::Shader>();
                        bare->SetName(shader);
                        return bare;
                    },
                    [&](const std::string& texture) {
                        if (!has(texture, AssetKind::Texture2D)) Missing("texture", texture, bundle);
                        return std::shared_ptr<Engine::Texture2D>();
                    }};
                auto r = Engine::Material::FromJson(f.text, f.shown, lookup);
                if (!r) error = r.error();
                break;
            }
            // Shaders end here: the first pass has parsed them and reported their faults already.
            default: break;
        }
        if (!error.empty()) d.errors.push_back(error);
    }
}

}  // namespace Tovela::Pack
