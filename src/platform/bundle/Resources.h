// The built-in resource lookup: assets that ship inside the app's package, in its own folder
// "Resources" of the package data directory (a content tree puts them in package/Resources/),
// found by their path below that folder without the extension, as the engines do:
// `Resources::Load("ui/coin")` reads "Resources/ui/coin.png".
//
// Kinds follow the file name as in bundles: pictures (.png, .jpg, .jpeg) are textures and serve
// sprite requests with a sprite of the whole picture; sounds (.wav, .ogg, .flac) are audio
// clips; "*.prefab.json" is an object template (its {"asset": ...} values name other resources
// by path); anything else is a text asset. A path may also be given with its extension, and a
// template by the name bundles give it ("Ball.prefab" for "Ball.prefab.json"). When several
// files answer a path, one of the asked kind wins, then the first by name.
//
// Paths stay inside the folder: an absolute path, a ".." or "." part, an empty part, a
// backslash, or a link that leads out of the folder finds nothing (with a warning), so a name
// from a script or a server can never read another file of the device.
//
// Each resource is read once and the same object is handed out again until UnloadAsset or
// UnloadUnusedAssets lets it go (an object something still holds strongly stays valid).
// Not for: content that is updated (bundles are); main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/AssetKind.h"

namespace Engine {

class Object;

class Resources {
public:
    // The folder: "<package data directory>/Resources".
    static std::string root();

    // The resource at `path` of any kind (a picture as a texture), or nullptr.
    static Object* Load(std::string_view path);
    // The resource at `path` that serves `kind`, or nullptr.
    static Object* Load(std::string_view path, AssetKind kind);
    template <class T>
    static T* Load(std::string_view path) {
        return static_cast<T*>(Load(path, AssetKindOf<T>::value));
    }
    // Every resource in the folder `path` and below it (all of them for ""), by path; with a
    // kind, only those that serve it.
    static std::vector<Object*> LoadAll(std::string_view path);
    static std::vector<Object*> LoadAll(std::string_view path, AssetKind kind);

    // Forgets one resource; the next Load reads it again.
    static void UnloadAsset(Object* asset);
    // Forgets every resource that nothing outside the lookup holds.
    static void UnloadUnusedAssets();
    static size_t loadedCount();
};

}  // namespace Engine
