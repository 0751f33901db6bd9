/*
 * Keeps a scene as JSON text and builds objects from it on request. BuildInto hands the text to
 * TemplateReader::Read on each call and moves the finished roots into the scene only once the
 * whole document has been read.
 */
#include "platform/bundle/SceneAsset.h"

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/TemplateReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace Engine {

std::shared_ptr<SceneAsset> SceneAsset::Create(const std::string& name, std::string json,
                                               AssetBundle* bundle) {
    // make_shared needs a public constructor; this local subclass has one, while SceneAsset's own
    // is protected.
    struct Made : SceneAsset {};
    auto asset = std::make_shared<Made>();
    asset->SetName(name);
    asset->json_ = std::move(json);
    asset->bundle_ = bundle;
    return asset;
}

bool SceneAsset::BuildInto(Scene& scene) const {
    AssetBundle* bundle = bundle_.Get();
    auto resolve = [bundle](std::string_view b, std::string_view a, const AssetKind* k) -> Object* {
        return bundle ? bundle->ResolveForTemplate(b, a, k) : nullptr;
    };
    std::string why;
    std::string document = (bundle ? bundle->name() + ":" : std::string()) + name();
    auto roots = TemplateReader::Read(json_, document, resolve, &why);
    // Read treats a document without objects as an error, so an empty result is a failure with its
    // reason in `why`.
    if (roots.empty()) {
        Log::Error("Scene " + document + ": " + why);
        return false;
    }
    for (auto& r : roots) scene.AddRootObject(std::move(r));
    return true;
}

}  // namespace Engine
