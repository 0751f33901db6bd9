// Resources for scripts: `Tovela.ResourcesManager` (typed getters with callbacks, scenes, remote
// pictures), `Tovela.EngineObjectExtention.IsNull`, and the platform asset types they hand out.
#include "script/bindings/Bindings.h"

#include <stdexcept>

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/Resources.h"
#include "platform/bundle/TextAsset.h"
#include "platform/lua/LuaClass.h"
#include "resources/AssetBundleMgr.h"
#include "resources/AssetBundleMgrMonitor.h"
#include "resources/EngineObjectExtention.h"
#include "resources/ImageLoader.h"
#include "resources/LoadImageTool.h"
#include "resources/ResCatch.h"
#include "resources/ResourcesManager.h"
#include "resources/UIBlueprintConfig.h"
#include "resources/UIRawImage.h"
#if __has_include("platform/media/Sprite.h")
#include "platform/media/Sprite.h"
#include "platform/media/Texture2D.h"
#include "platform/ui/RawImage.h"
// Only Sprite.h is probed, and the texture and raw image headers are included on the strength of
// it, so the three have to be present together. Without them the macro stays undefined and
// ResourcesManager is registered without its sprite, raw image and picture cache methods. Scripts
// then find those names missing, while text, sound, scene and object loading remain.
#define TOVELA_HAS_MEDIA 1
#endif

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// The types a resource can be asked for by name; a name of no such type is a script error.
AssetKind ResourceKind(const std::string& type) {
    // The table is built once, on the first call, and kept. The names are what scripts write as
    // the second argument of Load and LoadAll, so they are part of the script interface and do not
    // have to match the enumerator's spelling.
    static const std::pair<const char*, AssetKind> types[] = {
        {"TextAsset", AssetKind::TextAsset}, {"Texture2D", AssetKind::Texture2D}, {"Sprite", AssetKind::Sprite},
        {"AudioClip", AssetKind::AudioClip}, {"GameObject", AssetKind::GameObject}};
    // Names are compared exactly, case included. "Sprite" passes over TextAsset and Texture2D and
    // returns the third row's kind, while "sprite" matches no row and falls through to the error.
    for (auto& [name, kind] : types)
        if (type == name) return kind;
    // The message spells out the accepted names by hand, so a row added to the table must be added
    // here too. Throwing, rather than returning some default kind, keeps a misspelt type from
    // looking like an asset that does not exist.
    throw std::runtime_error("Resources: \"" + type + "\" is not a type resources are loaded as (TextAsset, Texture2D, Sprite, AudioClip, GameObject)");
}

}  // namespace

// TextAsset and AssetBundle are registered first, then the static Resources class, and the manager
// that hands out assets comes last. Load and LoadAll each appear twice under one name and are told
// apart by their arguments: a path alone asks for no particular type, while a path with a type
// name goes through ResourceKind first.
void RegisterResources() {
    LuaClass<TextAsset>("Engine", "TextAsset", "the raw bytes of a file stored in a bundle")
        .Base<Object>()
        .Property("bytes", &TextAsset::bytes)
        .Property("text", &TextAsset::text);
    // LoadAsset is a template, and a script cannot choose a template argument, so the bundle
    // offers it only as LoadTextAsset with the type fixed to TextAsset. Another asset type would
    // need a method of its own here.
    LuaClass<AssetBundle>("Engine", "AssetBundle", "an open asset bundle")
        .Base<Object>()
        .Method("Contains", [](const AssetBundle& b, const std::string& n) { return b.Contains(n); }, "assetName")
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("GetAllScenePaths", &AssetBundle::GetAllScenePaths)
        .Method("Unload", &AssetBundle::Unload, "unloadAllLoadedObjects")
        .Method("LoadTextAsset", [](AssetBundle& b, const std::string& n) { return b.LoadAsset<TextAsset>(n); }, "assetName");

    // `Engine.Resources.Load("ui/coin", "Sprite")`: the second argument names the type wanted.
    LuaClass<Resources>("Engine", "Resources", "assets shipped in the package's own folder \"Resources\", by path")
        .Static()
        .StaticMethod("Load", [](const std::string& path) { return Resources::Load(path); }, "path")
        .StaticMethod("Load", [](const std::string& path, const std::string& type) { return Resources::Load(path, ResourceKind(type)); },
                      "path, typeName")
        .StaticMethod("LoadAll", [](const std::string& path) { return Resources::LoadAll(path); }, "path")
        .StaticMethod("LoadAll", [](const std::string& path, const std::string& type) { return Resources::LoadAll(path, ResourceKind(type)); },
                      "path, typeName")
        .StaticMethod("UnloadAsset", &Resources::UnloadAsset, "assetToUnload")
        .StaticMethod("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);

    // Component types that templates and scenes in bundles carry without glue of their own.
    TypeRegistry::Register<UIRawImage>();
    TypeRegistry::Register<UIBlueprintConfig>();
    TypeRegistry::Register<LoadImageTool>();
    TypeRegistry::Register<ImageLoader>();
    TypeRegistry::Register<AssetBundleMgrMonitor>();

    // The same check is offered in two forms, as a function taking the object and as a method on
    // it. Both lambdas call the one native function, so the two answers cannot differ.
    LuaClass<EngineObjectExtention>("Tovela", "EngineObjectExtention", "null checks of engine objects")
        .Static()
        .StaticMethod("IsNull", [](Object* o) { return EngineObjectExtention::IsNull(o); }, "obj");
    // `obj:IsNull()` on every engine object, a destroyed one included (which is what it is for).
    LuaExtensionMethod<Object>("IsNull", [](Object* o) { return EngineObjectExtention::IsNull(o); });

    // As a value type, an entry reaches a script as a copy: changing its holders there does not
    // release or retain the cached asset. Scripts give up their hold through the manager's
    // ReleaseRequester, using the requester name they passed when loading.
    LuaClass<ResCatch>("Tovela", "ResCatch", "one cached asset and the requesters holding it")
        .Value()
        .Field("bundleName", &ResCatch::bundleName)
        .Field("assetName", &ResCatch::assetName)
        .Field("res", &ResCatch::res)
        .Field("holders", &ResCatch::holders);

    using RM = ResourcesManager;
    // The instance is supplied as a function and not fetched here, so registration does not itself
    // ask for the manager. GetRawImageSync has two native overloads, and the casts pick each one
    // out: with a callback it returns nothing, without one it returns the texture. Most loaders
    // take the requester name as their last argument, so a script calling a callback form must
    // fill the callback's place before it.
    LuaClass<RM>("Tovela", "ResourcesManager", "typed, cached access to bundled assets for scripts")
        .Base<Behaviour>()
        .Instance([] { return RM::Instance(); })
#ifdef TOVELA_HAS_MEDIA
        .Method("GetSpriteSync", &RM::GetSpriteSync, "bundleName, assetName, callback, requesterName")
        .Method("GetSpriteAsync", &RM::GetSpriteAsync, "bundleName, assetName, callback, requesterName")
        .Method("GetRawImageSync",
                static_cast<void (RM::*)(const std::string&, const std::string&, RM::TextureCallBack, const std::string&)>(
                    &RM::GetRawImageSync),
                "bundleName, assetName, callback, requesterName")
        .Method("GetRawImageSync",
                static_cast<Texture2D* (RM::*)(const std::string&, const std::string&, const std::string&)>(&RM::GetRawImageSync),
                "bundleName, assetName, requesterName")
        .Method("GetRawImageAsync", &RM::GetRawImageAsync, "bundleName, assetName, callback, requesterName")
        .Method("GetSprite", &RM::GetSprite, "bundleName, assetName, requesterName")
        .Method("GetSpriteAtlas", &RM::GetSpriteAtlas, "bundleName, assetName, requesterName")
        .Method("LoadImageFromLocalOrURL", &RM::LoadImageFromLocalOrURL, "imageName, imageUrl, callback")
        .Method("AddCatchImage", &RM::AddCatchImage, "imageName, texture")
        // A frame task run on the resources manager; the handle tells when the picture is shown.
        .Method("ShowRawImage",
                [](RM& rm, Ref<RawImage> widget, const std::string& name, bool setNativeSize) {
                    // ShowRawImage produces the task, and StartTask sets it going with the manager
                    // as its owner. The script receives what StartTask returns, so it gets a
                    // handle at once and has to ask that handle whether the picture is there yet.
                    return rm.StartTask(rm.ShowRawImage(widget, name, setNativeSize));
                },
                "widget, rawImageName, setNativeSize")
#endif
        .Method("GetSceneObjectSync", &RM::GetSceneObjectSync, "bundleName, assetName, callback, requesterName")
        .Method("GetSceneObjectAsync", &RM::GetSceneObjectAsync, "bundleName, assetName, callback, requesterName")
        .Method("GetTextSync", &RM::GetTextSync, "bundleName, assetName, callback, requesterName")
        .Method("GetTextAsync", &RM::GetTextAsync, "bundleName, assetName, callback, requesterName")
        .Method("GetSoundSync", &RM::GetSoundSync, "bundleName, assetName, callback, requesterName")
        .Method("GetSoundAsync", &RM::GetSoundAsync, "bundleName, assetName, callback, requesterName")
        .Method("GetSound", &RM::GetSound, "bundleName, assetName, requesterName")
        .Method("GetText", &RM::GetText, "bundleName, assetName, requesterName")
        .Method("GetSceneObject", &RM::GetSceneObject, "bundleName, assetName, requesterName")
        .Method("LoadScene", &RM::LoadScene, "bundleName, sceneName, mode, callback, requesterName")
        .Method("UnloadScene", &RM::UnloadScene, "sceneName")
        .Method("UnloadAsset", &RM::UnloadAsset, "assetBundleName")
        .Method("GetStreamingPathStr", &RM::GetStreamingPathStr, "path")
        .Method("ReleaseRequester", &RM::ReleaseRequester, "requesterName")
        .Method("Rest", &RM::Rest)
        .Method("GetMillonTicks", &RM::GetMillonTicks)
        .Method("LoadLuaModule", &RM::LoadLuaModule, "module")
        .Method("UnLoadLuaModule", &RM::UnLoadLuaModule, "module")
        .Method("PreLeadAsset", &RM::PreLeadAsset, "assetBundleName, requesterName")
        .Method("LoadImageOnly", &RM::LoadImageOnly, "imageName, imageUrl")
        .Method("ClearLoadImage", &RM::ClearLoadImage)
        .Field("imageLoaderTem", &RM::imageLoaderTem)
        .Field("list", &RM::list)
        .Field("LoadtImageTimeOut", &RM::LoadtImageTimeOut)
        .Field("canRemoteDownLoad", &RM::canRemoteDownLoad)
        .Field("retryCount", &RM::retryCount)
        .Field("loadImageRromURLTimeOut", &RM::loadImageRromURLTimeOut);
}

}  // namespace Tovela::Bindings
