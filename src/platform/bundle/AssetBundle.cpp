/*
 * Opens zip archives as asset bundles and builds engine objects from their entries on demand. Open
 * checks the index and sizes first, then puts the bundle in a registry that owns it until Unload.
 * LoadAsset finds an asset in the index, returns the object already built for it or has Build make
 * one, and remembers the result in `loaded_`. Templates, materials, atlases and the like call back
 * into LoadAsset for what they name, so one load can cause others. Scenes, shaders and fonts are
 * also offered to the engine through providers that look into the open bundles.
 */
#include "platform/bundle/AssetBundle.h"

#include <algorithm>
#include <cctype>
#include <zip.h>

#include "platform/audio/AudioClip.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/ParticleSystemSettings.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/anim/SkeletonData.h"
#include "platform/bundle/AssetBundleCreateRequest.h"
#include "platform/bundle/AssetBundleManifest.h"
#include "platform/bundle/SceneAsset.h"
#include "platform/bundle/TemplateReader.h"
#include "platform/bundle/TextAsset.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/media/FontLibrary.h"
#include "platform/media/Material.h"
#include "platform/media/Shader.h"
#include "platform/media/Sprite.h"
#include "platform/media/SpriteAtlas.h"
#include "platform/media/Texture2D.h"

namespace Engine {

// The open archive, and for a bundle from memory the bytes libzip reads from.
struct BundleArchive {
    zip_t* zip = nullptr;
    std::vector<uint8_t> bytes;
    ~BundleArchive() {
        // Closes the archive without writing anything back. This body runs before `bytes` is
        // destroyed, so libzip lets go of the buffer while it still exists.
        if (zip) zip_discard(zip);
    }
};

namespace {

// 16 MiB. Compared with the index's stated size before a buffer of that size is allocated.
constexpr uint64_t kMaxIndexBytes = 16u << 20;
// 512 MiB unless changed. Only Open consults it, so a new limit does not touch bundles that are
// already open.
uint64_t maxAssetBytesSetting = 512ull << 20;

// Kept on the heap and never freed: bundles may still be open when static destructors run, and
// their assets must not outlive the engine they belong to.
std::vector<std::shared_ptr<AssetBundle>>& Registry() {
    static auto* bundles = new std::vector<std::shared_ptr<AssetBundle>>();
    return *bundles;
}

// "ui/icons/star.png" becomes "star" and "a.tar.gz" becomes "a.tar". The folder is cut first, so a
// dot in a folder name does no harm, and a name that starts with its only dot, such as ".cfg",
// stays whole.
std::string ShortName(const std::string& name) {
    size_t slash = name.find_last_of('/');
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return (dot == std::string::npos || dot == 0) ? file : file.substr(0, dot);
}

// zip_open reports a bare code, so a temporary error object is built to get its text. The text is
// copied into the string before zip_error_fini releases it.
std::string ZipOpenError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Reads a whole entry of exactly `size` bytes. Reading on to the end is what makes libzip check
// the entry's CRC, so damaged bytes are caught here and not handed out.
bool ReadWhole(zip_t* zip, zip_uint64_t index, uint64_t size, std::vector<uint8_t>* out,
               std::string* why) {
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file) {
        *why = zip_error_strerror(zip_get_error(zip));
        return false;
    }
    out->resize(size);
    uint64_t done = 0;
    bool ok = true;
    // One zip_fread may return fewer bytes than asked for, so the loop goes on from `done` until
    // the size is reached.
    while (done < size) {
        zip_int64_t n = zip_fread(file, out->data() + done, size - done);
        if (n <= 0) {
            ok = false;
            *why = n < 0 ? zip_error_strerror(zip_file_get_error(file)) : "entry ends early";
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    if (ok) {
        // This read must return 0: a 1 means the entry holds more than `size` bytes, and a
        // negative value is a read or CRC error. For an entry of size 0 it is the only read.
        uint8_t extra;
        zip_int64_t n = zip_fread(file, &extra, 1);
        if (n != 0) {
            ok = false;
            *why = n < 0 ? zip_error_strerror(zip_file_get_error(file)) : "entry is longer than its size";
        }
    }
    // The file is closed on failure too, but an earlier reason is kept rather than replaced by
    // this one.
    if (zip_fclose(file) != 0 && ok) {
        ok = false;
        *why = "entry is damaged";
    }
    // A caller never sees a partly filled buffer after a failure.
    if (!ok) out->clear();
    return ok;
}

}  // namespace

AssetBundle::AssetBundle() = default;

AssetBundle::~AssetBundle() {
    // Unload sets the id to 0, so this acts only for a bundle destroyed without having been
    // unloaded.
    if (sceneProvider_) SceneManager::RemoveProvider(sceneProvider_);
}

uint64_t AssetBundle::maxAssetBytes() { return maxAssetBytesSetting; }
void AssetBundle::SetMaxAssetBytes(uint64_t bytes) { maxAssetBytesSetting = bytes; }

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) { return OpenFile(path); }

AssetBundle* AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes) {
    return OpenMemory(std::move(bytes));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    return AssetBundleCreateRequest::Enqueue(path, {}, false);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::vector<uint8_t> bytes) {
    return AssetBundleCreateRequest::Enqueue({}, std::move(bytes), true);
}

AssetBundle* AssetBundle::OpenFile(const std::string& path) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers with each other and refuse one that
    // is inconsistent.
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        Log::Error("AssetBundle: cannot open \"" + path + "\": " + ZipOpenError(code));
        return nullptr;
    }
    // From here the BundleArchive owns the handle, so every early return in Open closes it.
    auto archive = std::make_unique<BundleArchive>();
    archive->zip = zip;
    return Open(std::move(archive), path, "\"" + path + "\"");
}

AssetBundle* AssetBundle::OpenMemory(std::vector<uint8_t> bytes) {
    auto archive = std::make_unique<BundleArchive>();
    // Moved to its final place before the source is created: with a free flag of 0 libzip neither
    // copies nor frees the buffer, it reads from this address for as long as the archive is open.
    // Passing the unique_ptr on to Open does not move the vector.
    archive->bytes = std::move(bytes);
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &e);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &e) : nullptr;
    if (!zip) {
        Log::Error(std::string("AssetBundle: cannot open bundle from memory: ") + zip_error_strerror(&e));
        // zip_open_from_source takes over the source only when it succeeds; after a failure it
        // still has to be freed here.
        if (source) zip_source_free(source);
        zip_error_fini(&e);
        return nullptr;
    }
    zip_error_fini(&e);
    archive->zip = zip;
    return Open(std::move(archive), "", "from memory");
}

// Validates everything before it creates the bundle, so a failure logs one error, closes the
// archive and leaves no trace in the registry or the providers.
AssetBundle* AssetBundle::Open(std::unique_ptr<BundleArchive> archive, const std::string& path,
                               const std::string& source) {
    auto fail = [&source](const std::string& why) -> AssetBundle* {
        Log::Error("AssetBundle: cannot open bundle " + source + ": " + why);
        return nullptr;
    };
    zip_t* zip = archive->zip;
    zip_int64_t indexEntry = zip_name_locate(zip, BundleIndex::kEntryName, 0);
    if (indexEntry < 0) return fail("it has no index (not a bundle)");
    zip_stat_t st;
    // libzip marks in `valid` which fields it filled in; without the size bit st.size means
    // nothing.
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(indexEntry), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return fail("its index cannot be read");
    if (st.size > kMaxIndexBytes) return fail("its index is " + std::to_string(st.size) + " bytes");
    std::vector<uint8_t> json;
    std::string why;
    if (!ReadWhole(zip, static_cast<zip_uint64_t>(indexEntry), st.size, &json, &why))
        return fail("its index cannot be read: " + why);

    // Lets the index parser ask whether an entry exists in the archive and how large it is;
    // nullopt covers both a missing entry and an unknown size.
    auto lookup = [zip](std::string_view entry) -> std::optional<uint64_t> {
        std::string name(entry);
        zip_int64_t i = zip_name_locate(zip, name.c_str(), 0);
        zip_stat_t s;
        if (i < 0 || zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &s) != 0 || !(s.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        return s.size;
    };
    std::optional<BundleIndex> index = BundleIndex::Parse(
        std::string_view(reinterpret_cast<const char*>(json.data()), json.size()), lookup, &why);
    if (!index) return fail(why);
    // A single asset above the limit refuses the whole bundle, before any asset entry is read. A
    // size equal to the limit passes.
    for (const auto& a : index->assets()) {
        if (a.size > maxAssetBytesSetting)
            return fail("asset \"" + a.name + "\" is " + std::to_string(a.size) + " bytes, above the limit of " +
                        std::to_string(maxAssetBytesSetting));
    }

    // Adds nothing to AssetBundle but an implicit public constructor for make_shared to call.
    struct Made : AssetBundle {};
    std::shared_ptr<AssetBundle> bundle = std::make_shared<Made>();
    bundle->archive_ = std::move(archive);
    bundle->index_ = std::move(*index);
    bundle->path_ = path;
    bundle->SetName(bundle->index_.bundleName());
    // Needs the index in place, because it scans it for scenes, and needs the shared_ptr above,
    // because it calls weak_from_this.
    bundle->RegisterSceneProvider();
    Registry().push_back(bundle);
    RegisterShaderProvider();
    RegisterFontProvider();
    // The registry holds the owning reference; the returned pointer is good until the bundle is
    // unloaded, unless someone else keeps the object alive.
    return bundle.get();
}

void AssetBundle::RegisterSceneProvider() {
    bool hasScenes = std::any_of(index_.assets().begin(), index_.assets().end(),
                                 [](const BundleAssetInfo& a) { return a.kind == AssetKind::Scene; });
    if (!hasScenes) return;
    // The provider holds no owning reference, so being registered does not keep the bundle alive.
    // `self` may be used only after the expiry check.
    std::weak_ptr<Object> weak = weak_from_this();
    AssetBundle* self = this;
    sceneProvider_ = SceneManager::AddProvider([weak, self](const std::string& name, Scene& scene) {
        if (weak.expired() || !self->IsLoaded()) return false;
        auto* asset = self->LoadAsset<SceneAsset>(name);
        return asset && asset->BuildInto(scene);
    });
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> out;
    for (auto& b : Registry()) out.push_back(b.get());
    return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // A copy, because each Unload erases its bundle from the registry and would upset a loop over
    // the original.
    auto all = Registry();
    for (auto& b : all) b->Unload(unloadAllObjects);
}

// Key and kind must both match, since a texture is stored under its entry and other assets under
// their name, and the two could be equal.
Object* AssetBundle::Cached(const std::string& key, AssetKind kind) const {
    for (const auto& l : loaded_)
        if (l.kind == kind && l.key == key) return l.object.get();
    return nullptr;
}

// Repeated loads of one asset return the same object while the bundle is open. A failed build is
// not remembered, so the next call tries again and logs again.
Object* AssetBundle::LoadAsset(std::string_view assetName, AssetKind kind) {
    if (!IsLoaded()) return nullptr;
    const BundleAssetInfo* info = index_.Find(assetName, kind);
    if (!info) return nullptr;
    // A picture is decoded once per entry, however many sprites cut it.
    bool sharedPicture = kind == AssetKind::Texture2D;
    // The Sprite case in Build stores its picture under the entry as well; a texture keyed by its
    // name would miss that copy and be decoded twice.
    const std::string& key = sharedPicture ? info->entry : info->name;
    if (Object* cached = Cached(key, kind)) return cached;
    std::shared_ptr<Object> object = Build(*info, kind);
    if (!object) return nullptr;
    // Added only after Build returns, because Build can itself append to `loaded_` through a
    // sprite's picture or the assets a document names. Those dependencies therefore come earlier
    // in the list.
    loaded_.push_back({key, kind, object});
    return object.get();
}

bool AssetBundle::ReadEntry(const std::string& entry, uint64_t size, std::vector<uint8_t>* out) {
    zip_int64_t i = zip_name_locate(archive_->zip, entry.c_str(), 0);
    // The reason reported when the lookup fails; ReadWhole replaces it when the entry exists but
    // cannot be read.
    std::string why = "entry is missing";
    if (i >= 0 && ReadWhole(archive_->zip, static_cast<zip_uint64_t>(i), size, out, &why)) return true;
    Log::Error("AssetBundle " + name() + ": cannot read entry \"" + entry + "\": " + why);
    return false;
}

// Makes a new object on each call and leaves storing it to LoadAsset. `requested` can differ from
// info.kind: a sprite's record is also used to build the texture behind it.
std::shared_ptr<Object> AssetBundle::Build(const BundleAssetInfo& info, AssetKind requested) {
    std::vector<uint8_t> bytes;
    switch (requested) {
        case AssetKind::TextAsset:
            if (!ReadEntry(info.entry, info.size, &bytes)) return nullptr;
            return TextAsset::Create(ShortName(info.name), std::move(bytes));
        case AssetKind::AssetBundleManifest: {
            if (!ReadEntry(info.entry, info.size, &bytes)) return nullptr;
            std::string why;
            auto graph = BundleGraph::Parse(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why);
            if (!graph) {
                Log::Error("AssetBundle " + name() + ": asset \"" + info.name + "\": " + why);
                return nullptr;
            }
            return AssetBundleManifest::Create(std::move(*graph));
        }
        case AssetKind::Texture2D: {
            if (!ReadEntry(info.entry, info.size, &bytes)) return nullptr;
            auto texture = Texture2D::Create();
            if (!texture->LoadImage(bytes)) {
                Log::Error("AssetBundle " + name() + ": asset \"" + info.name + "\" is not a picture");
                return nullptr;
            }
            // Named after the entry and not the asset, since several sprites may share it:
            // "art/hero.png" gives "hero".
            texture->SetName(ShortName(info.entry));
            return texture;
        }
        case AssetKind::Sprite: {
            // The picture is shared with every other sprite cut from the same entry.
            Object* picture = Cached(info.entry, AssetKind::Texture2D);
            if (!picture) {
                auto built = Build(info, AssetKind::Texture2D);
                if (!built) return nullptr;
                // Stored here because this path bypasses LoadAsset. The picture stays cached even
                // if the sprite then cannot be created.
                loaded_.push_back({info.entry, AssetKind::Texture2D, built});
                picture = built.get();
            }
            auto texture = std::static_pointer_cast<Texture2D>(picture->shared_from_this());
            Rect whole(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
            // Without a rectangle in the index the sprite covers the whole picture: 256 by 128
            // pixels give (0, 0, 256, 128).
            auto sprite = Sprite::Create(texture, info.rect.value_or(whole), info.pivot, info.pixelsPerUnit);
            if (!sprite) return nullptr;
            sprite->SetBorder(info.border);
            sprite->SetName(ShortName(info.name));
            return sprite;
        }
        case AssetKind::GameObject:
            return BuildTemplate(info);
        case AssetKind::Scene:
            if (!ReadEntry(info.entry, info.size, &bytes)) return nullptr;
            return SceneAsset::Create(ShortName(info.name), std::string(bytes.begin(), bytes.end()), this);
        case AssetKind::AudioClip: {
            // A streaming clip keeps the encoded bytes and decodes them as it plays.
            if (!ReadEntry(info.entry, info.size, &bytes)) return nullptr;
            auto clip = AudioClip::Decode(ShortName(info.name),
                                          std::make_shared<const std::vector<uint8_t>>(std::move(bytes)),
                                          info.streaming ? AudioClipLoadType::Streaming
                                                         : AudioClipLoadType::DecompressOnLoad);
            if (!clip) {
                Log::Error("AssetBundle " + name() + ": asset \"" + info.name + "\" " + clip.error());
                return nullptr;
            }
            return std::move(clip).value();
        }
        case AssetKind::AnimationClip:
        case AssetKind::AnimatorController:
        case AssetKind::SkeletonData:
        case AssetKind::ParticleSystem:
        case AssetKind::Material:
        case AssetKind::Shader:
        case AssetKind::SpriteAtlas:
            return BuildJsonAsset(info, requested);
    }
    return nullptr;
}

// Reads the template's objects and hands each reference in it to ResolveForTemplate. Exactly one
// root is accepted; none is reported with the reader's reason, several with their count.
std::shared_ptr<Object> AssetBundle::BuildTemplate(const BundleAssetInfo& info) {
    std::vector<uint8_t> bytes;
    if (!ReadEntry(info.entry, info.size, &bytes)) return nullptr;
    std::string why;
    auto resolve = [this](std::string_view bundle, std::string_view asset, const AssetKind* kind) {
        return ResolveForTemplate(bundle, asset, kind);
    };
    auto roots = TemplateReader::Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      name() + ":" + info.name, resolve, &why);
    if (roots.empty()) {
        Log::Error("AssetBundle " + name() + ": template \"" + info.name + "\": " + why);
        return nullptr;
    }
    if (roots.size() != 1) {
        Log::Error("AssetBundle " + name() + ": template \"" + info.name + "\" holds " +
                   std::to_string(roots.size()) + " objects at its top; a template has one");
        return nullptr;
    }
    return roots.front();
}

Object* AssetBundle::ResolveForTemplate(std::string_view bundle, std::string_view asset,
                                        const AssetKind* kind) {
    AssetBundle* from = nullptr;
    // An empty bundle name means this bundle. Its own name is tested before the registry, so
    // another open bundle of the same name cannot take its place.
    if (bundle.empty() || bundle == name()) {
        from = this;
    } else {
        // Only bundles that are already open are considered, the earliest opened first; nothing is
        // opened to satisfy a reference.
        for (auto& b : Registry())
            if (b->IsLoaded() && b->name() == bundle) {
                from = b.get();
                break;
            }
    }
    if (!from) return nullptr;
    if (kind) return from->LoadAsset(asset, *kind);
    // Without a kind the index decides: the first lookup yields the full name and kind, and the
    // load then uses both.
    const BundleAssetInfo* info = from->index_.FindAny(asset);
    return info ? from->LoadAsset(info->name, info->kind) : nullptr;
}

bool AssetBundle::Contains(std::string_view assetName) const {
    // The loaded check is needed because Unload leaves the index filled.
    return IsLoaded() && index_.FindAny(assetName) != nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    if (!IsLoaded()) return out;
    for (const auto& a : index_.assets()) out.push_back(a.name);
    return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> out;
    if (!IsLoaded()) return out;
    for (const auto& a : index_.assets())
        if (a.kind == AssetKind::Scene) out.push_back(a.name);
    return out;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // An unloaded bundle has no archive, so a second call ends here.
    if (!archive_) return;
    // Erasing the registry entry below may drop the last other reference; this one keeps the
    // object alive until MarkDestroyed has run.
    auto keep = shared_from_this();
    archive_.reset();
    if (sceneProvider_) {
        SceneManager::RemoveProvider(sceneProvider_);
        sceneProvider_ = 0;
    }
    fonts_.clear();
    // The list is emptied before any object is destroyed, so code that runs during destruction and
    // comes back to this bundle finds no stale entries and cannot disturb the loop.
    auto loaded = std::move(loaded_);
    loaded_.clear();
    if (unloadAllLoadedObjects)
        for (auto& l : loaded) Object::DestroyImmediate(l.object.get());
    // Gives up the bundle's references. When the objects were not destroyed above, those held
    // elsewhere live on and the rest are freed.
    loaded.clear();
    std::erase_if(Registry(), [this](const std::shared_ptr<AssetBundle>& b) { return b.get() == this; });
    MarkDestroyed();
}

// Destroying the bundle like any other object closes it but does not destroy the assets it handed
// out.
void AssetBundle::DestroyNow() {
    Unload(false);
    Object::DestroyNow();
}

void AssetBundle::RegisterShaderProvider() {
    // One provider serves all bundles: it walks the registry at each lookup, so bundles opened
    // later are found without registering again.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Shader::Find asks the open bundles first: a shader asset answers to the name inside it.
    Shader::AddProvider([](const std::string& shaderName) -> std::shared_ptr<Shader> {
        for (auto& b : Registry()) {
            if (!b->IsLoaded()) continue;
            for (const auto& a : b->index_.assets()) {
                if (a.kind != AssetKind::Shader) continue;
                // The name to compare is inside the shader's document, so each shader has to be
                // loaded until one matches. LoadAsset keeps them, which makes later lookups
                // cheaper; one that fails to load is skipped.
                auto* shader = static_cast<Shader*>(b->LoadAsset(a.name, AssetKind::Shader));
                if (shader && shader->name() == shaderName)
                    return std::static_pointer_cast<Shader>(shader->shared_from_this());
            }
        }
        return nullptr;
    });
}

namespace {

std::string LowerName(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which a plain char can hold for bytes above
    // 127; hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Fonts travel as text assets whose entry ends in .ttf or .otf. Case is ignored, and either the
// asset's name or the file name without its extension may match: the entry "fonts/Title.TTF"
// answers to "title".
std::shared_ptr<Font> AssetBundle::FontFor(const std::string& fontName) {
    const std::string wanted = LowerName(fontName);
    for (const auto& a : index_.assets()) {
        if (a.kind != AssetKind::TextAsset) continue;
        const std::string entry = LowerName(a.entry);
        const size_t dot = entry.find_last_of('.');
        if (dot == std::string::npos) continue;
        const std::string ext = entry.substr(dot);
        if (ext != ".ttf" && ext != ".otf") continue;
        const size_t slash = entry.find_last_of('/');
        // For "fonts/title.ttf" the slash is at 5 and the dot at 11, so this takes 5 characters
        // from 6. The extension test above ensures the dot lies after the slash, which keeps the
        // length from wrapping below zero.
        const std::string stem = entry.substr(slash == std::string::npos ? 0 : slash + 1,
                                              dot - (slash == std::string::npos ? 0 : slash + 1));
        if (LowerName(a.name) != wanted && stem != wanted) continue;
        // A stored null counts as an answer too: a font that failed is not read or reported again.
        if (auto it = fonts_.find(a.entry); it != fonts_.end()) return it->second;
        std::vector<uint8_t> bytes;
        std::shared_ptr<Font> font;
        if (ReadEntry(a.entry, a.size, &bytes)) {
            auto made = Font::FromBytes(std::move(bytes), fontName);
            if (made) font = std::move(made).value();
            else Log::Warning("AssetBundle " + name() + ": font \"" + a.name + "\" is not drawn: " + made.error());
        }
        // Stored under the entry, so asking by asset name or by file name gives the same font.
        fonts_[a.entry] = font;
        return font;
    }
    return nullptr;
}

void AssetBundle::RegisterFontProvider() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Bundles are asked in the order they were opened, and one that has no usable font passes the
    // request on to the next.
    FontLibrary::AddProvider([](const std::string& fontName) -> std::shared_ptr<Font> {
        for (auto& b : Registry())
            if (b->IsLoaded())
                if (auto font = b->FontFor(fontName)) return font;
        return nullptr;
    });
}

// Each kind parses its own document and fills either `made` or `error`; logging and naming are
// shared at the end. The callbacks given to the parsers load what the document names through
// LoadAsset, so those assets are cached and shared as well.
std::shared_ptr<Object> AssetBundle::BuildJsonAsset(const BundleAssetInfo& info, AssetKind kind) {
    std::vector<uint8_t> bytes;
    if (!ReadEntry(info.entry, info.size, &bytes)) return nullptr;
    const std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string document = name() + ":" + info.name;
    // What an asset names is looked up in this bundle; a miss leaves that part empty.
    auto find = [this, &info](const std::string& asset, AssetKind k) -> Object* {
        Object* o = LoadAsset(asset, k);
        if (!o)
            Log::Warning("AssetBundle " + name() + ": asset \"" + info.name + "\" names " + AssetKindName(k) + " \"" +
                         asset + "\", which the bundle does not hold");
        return o;
    };
    // Passes a missing asset on as null. The casts at the call sites rely on `find` having asked
    // for the matching kind.
    auto shared = [](Object* o) { return o ? o->shared_from_this() : nullptr; };
    std::shared_ptr<Object> made;
    std::string error;
    switch (kind) {
        case AssetKind::AnimationClip: {
            auto r = AnimationClip::FromJson(json, document);
            if (r) made = std::move(r).value();
            else error = r.error();
            break;
        }
        case AssetKind::AnimatorController: {
            auto r = RuntimeAnimatorController::FromJson(json, document, [&](const std::string& clip) {
                return std::static_pointer_cast<AnimationClip>(shared(find(clip, AssetKind::AnimationClip)));
            });
            if (r) made = std::move(r).value();
            else error = r.error();
            break;
        }
        case AssetKind::SkeletonData: {
            auto r = SkeletonData::FromJson(json, document, [&](const std::string& sprite) {
                return std::static_pointer_cast<Sprite>(shared(find(sprite, AssetKind::Sprite)));
            });
            if (r) made = std::move(r).value();
            else error = r.error();
            break;
        }
        case AssetKind::ParticleSystem: {
            auto r = ParticleSystemPreset::FromJson(json, document);
            if (r) made = std::move(r).value();
            else error = r.error();
            break;
        }
        case AssetKind::Material: {
            // The shader goes through Shader::Find, which can also reach other open bundles, while
            // textures are looked up in this bundle only.
            Material::Lookup lookup{[](const std::string& shader) { return Shader::Find(shader); },
                                    [&](const std::string& texture) {
                                        return std::static_pointer_cast<Texture2D>(shared(find(texture, AssetKind::Texture2D)));
                                    }};
            auto r = Material::FromJson(json, document, lookup);
            if (r) made = std::move(r).value();
            else error = r.error();
            break;
        }
        case AssetKind::SpriteAtlas: {
            // The page is the bundle's texture asset, shared with the sprite assets cut from it.
            auto r = SpriteAtlas::FromJson(json, document, [&](const std::string& page) {
                return std::static_pointer_cast<Texture2D>(shared(find(page, AssetKind::Texture2D)));
            });
            if (r) made = std::move(r).value();
            else error = r.error();
            break;
        }
        case AssetKind::Shader: {
            auto r = Shader::FromJson(json, document);
            // Returns before the SetName below: the shader provider compares name() with the
            // requested name, and the asset's short name would hide the shader from it.
            if (r) return std::move(r).value();  // a shader keeps the name it declares
            error = r.error();
            break;
        }
        // Build sends only the seven kinds handled above.
        default: return nullptr;
    }
    if (!made) {
        Log::Error("AssetBundle " + error);
        return nullptr;
    }
    // Replaces whatever name the parser gave with the asset's own: "anim/run.json" becomes "run".
    made->SetName(ShortName(info.name));
    return made;
}

}  // namespace Engine
