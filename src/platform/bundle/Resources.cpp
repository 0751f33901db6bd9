/*
 * Loads loose files from the resources folder as engine objects and keeps them in one process-wide
 * cache. A request runs through Find, which checks the path and picks a file, then LoadFile, which
 * looks in the cache, and on a miss Build, which reads and decodes. Build can come back to
 * LoadFile or Resources::Load for a sprite's picture or a template's references, so one request
 * may add several entries. The cache owns the objects and callers get plain pointers, which do not
 * keep an object alive through an unload or reset. The cache has no lock of its own.
 */
#include "platform/bundle/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/AudioClip.h"
#include "platform/bundle/TemplateReader.h"
#include "platform/bundle/TextAsset.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture2D.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// File and kind together are the key. One picture can therefore have two entries, one as a texture
// and one as a sprite.
struct Loaded {
    std::string file;  // canonical path
    AssetKind kind;
    std::shared_ptr<Object> object;
};

struct Cache {
    std::vector<Loaded> loaded;
    bool hooked = false;
};

Cache& C() {
    static Cache c;
    // The hook is registered on first use and only once. The flag is set before registering, so a
    // nested call to C() would not register a second hook.
    if (!c.hooked) {
        c.hooked = true;
        // Objects of one test run must not reach the next.
        Runtime::Get().AddFrameHook(FramePhase::Reset, [] { C().loaded.clear(); });
    }
    return c;
}

// The length test must come first, since the unsigned subtraction would wrap around for a suffix
// longer than `s`.
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Judges by extension alone, in either case, and never answers Sprite: a picture file is a texture
// until a sprite is asked for. A plain ".json" is text; only ".prefab.json" is a template.
AssetKind KindOfFile(const std::string& name) {
    const std::string lower = Lower(name);
    if (EndsWith(lower, ".png") || EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg")) return AssetKind::Texture2D;
    if (EndsWith(lower, ".wav") || EndsWith(lower, ".ogg") || EndsWith(lower, ".flac")) return AssetKind::AudioClip;
    if (EndsWith(lower, ".prefab.json")) return AssetKind::GameObject;
    return AssetKind::TextAsset;
}

// The name a file answers to without its extension ("Ball" for "Ball.prefab.json").
std::string Stem(const std::string& name) {
    // 12 is the length of ".prefab.json". Lower keeps the length, so the cut fits the original
    // spelling too.
    if (EndsWith(Lower(name), ".prefab.json")) return name.substr(0, name.size() - 12);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Whether the file `name` answers to `base`: its whole name, its name without the extension,
// and for a template also its name without ".json" ("Ball.prefab"), the name bundles give it.
bool AnswersTo(const std::string& name, const std::string& base) {
    // Names compare with case here, unlike extensions: "ball" does not find "Ball.png".
    if (name == base || Stem(name) == base) return true;
    // Dropping the 5 characters of ".json" turns "Ball.prefab.json" into "Ball.prefab".
    return EndsWith(Lower(name), ".prefab.json") && std::string_view(name).substr(0, name.size() - 5) == base;
}

bool Serves(AssetKind file, AssetKind requested) {
    return file == requested || (file == AssetKind::Texture2D && requested == AssetKind::Sprite);
}

// Splits a path below the folder into its parts; false for anything that could leave it.
bool Parts(std::string_view path, bool allowEmpty, std::vector<std::string>* parts) {
    parts->clear();
    // An empty path means the folder itself, which makes sense for LoadAll but not for a single
    // file.
    if (path.empty()) return allowEmpty;
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The loop also runs with `start` at the very end, so a trailing slash yields an empty part
    // and is refused: "ui/" gives "ui", then "".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (part.empty() || part == "." || part == "..") return false;
        parts->push_back(std::move(part));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

// Compares whole path components, so "/a/Resources2/x" does not count as inside "/a/Resources", as
// it would by text prefix. Both paths must be canonical, and the root itself is not inside.
bool Inside(const fs::path& file, const fs::path& canonicalRoot) {
    auto [r, f] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), file.begin(), file.end());
    return r == canonicalRoot.end() && f != file.end();
}

// Declared ahead because LoadFile and Build call each other.
std::shared_ptr<Object> Build(const fs::path& file, AssetKind kind);

// `file` must be canonical, so that different routes to one file share an entry. A failed build is
// not remembered, and the next request tries again.
Object* LoadFile(const fs::path& file, AssetKind kind) {
    Cache& c = C();
    for (const auto& l : c.loaded)
        if (l.kind == kind && l.file == file.string()) return l.object.get();
    std::shared_ptr<Object> object = Build(file, kind);
    if (!object) return nullptr;
    // Added only after Build returns, because Build may itself append to this vector; no reference
    // to an element may be held across that call. A sprite's picture thus stands before the
    // sprite.
    c.loaded.push_back({file.string(), kind, object});
    return object.get();
}

std::shared_ptr<Object> Build(const fs::path& file, AssetKind kind) {
    const std::string stem = Stem(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened sets the fail bit without the end bit and stops here. An
    // empty file passes and goes on with no bytes.
    if (!in.good() && !in.eof()) {
        Log::Error("Resources: cannot read \"" + file.string() + "\"");
        return nullptr;
    }
    switch (kind) {
        case AssetKind::TextAsset: return TextAsset::Create(stem, std::move(bytes));
        case AssetKind::Texture2D: {
            auto texture = Texture2D::Create();
            if (!texture->LoadImage(bytes)) {
                Log::Error("Resources: \"" + file.string() + "\" is not a picture");
                return nullptr;
            }
            texture->SetName(stem);
            return texture;
        }
        case AssetKind::Sprite: {
            // The picture is shared with texture requests for the same file.
            Object* picture = LoadFile(file, AssetKind::Texture2D);
            if (!picture) return nullptr;
            // shared_from_this joins the ownership the cache already has, so the sprite's picture
            // stays alive even after its own cache entry is dropped. The cast holds because the
            // entry was built as Texture2D.
            auto sprite = Sprite::Create(std::static_pointer_cast<Texture2D>(picture->shared_from_this()));
            if (sprite) sprite->SetName(stem);
            return sprite;
        }
        case AssetKind::AudioClip: {
            auto clip = AudioClip::Decode(stem, std::make_shared<const std::vector<uint8_t>>(std::move(bytes)),
                                          AudioClipLoadType::DecompressOnLoad);
            if (!clip) {
                Log::Error("Resources: \"" + file.string() + "\" " + clip.error());
                return nullptr;
            }
            return std::move(clip).value();
        }
        case AssetKind::GameObject: {
            std::string why;
            // References inside a template resolve against this same folder, whatever the first
            // argument says. A null kind accepts a file of any kind.
            auto resolve = [](std::string_view, std::string_view asset, const AssetKind* k) -> Object* {
                return k ? Resources::Load(asset, *k) : Resources::Load(asset);
            };
            auto roots = TemplateReader::Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                              "Resources:" + file.filename().string(), resolve, &why);
            // An empty result means reading failed and `why` has the reason. Several top objects
            // are refused, because a request returns a single object.
            if (roots.size() != 1) {
                Log::Error("Resources: template \"" + file.string() + "\": " +
                           (roots.empty() ? why : "holds " + std::to_string(roots.size()) + " objects at its top; a template has one"));
                return nullptr;
            }
            return roots.front();
        }
        default: return nullptr;
    }
}

// The file that answers `path` for `kind` (any kind when null), or an empty path.
fs::path Find(std::string_view path, const AssetKind* kind, AssetKind* found) {
    std::vector<std::string> parts;
    if (!Parts(path, false, &parts)) {
        Log::Warning("Resources: \"" + std::string(path) + "\" is not a path inside the resources folder");
        return {};
    }
    std::error_code ec;
    // The root is made canonical as well, or a link on the way to it would make Inside refuse each
    // file. If the folder is missing, the answer is simply empty.
    const fs::path root = fs::canonical(Resources::root(), ec);
    if (ec) return {};
    fs::path dir = root;
    // All parts but the last are folders. Parts never succeeds with an empty list here, so back()
    // below is valid.
    for (size_t i = 0; i + 1 < parts.size(); ++i) dir /= parts[i];
    const std::string& base = parts.back();
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || EndsWith(name, ".meta") || !it->is_regular_file(ec)) continue;
        if (AnswersTo(name, base)) names.push_back(std::move(name));
    }
    // Directory order is unspecified, and sorting makes the choice repeatable. It also puts an
    // exact name ahead of longer names that answer to it: "Ball.png" comes before "Ball.png.txt".
    std::sort(names.begin(), names.end());
    // One of the asked kind wins over one that merely serves it (a texture for a sprite).
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& name : names) {
            AssetKind k = KindOfFile(name);
            // KindOfFile never answers Sprite, so a sprite request finds nothing in pass 0 and
            // takes "Ball.png" in pass 1. Without a kind, the first name that stays inside the
            // folder wins.
            if (kind && !(pass == 0 ? k == *kind : Serves(k, *kind))) continue;
            // Parts has only checked the text of the path. Resolving links here is what lets
            // Inside see where the file really lies; a name that fails is skipped and the next may
            // still answer.
            fs::path file = fs::canonical(dir / name, ec);
            if (ec || !Inside(file, root)) {
                Log::Warning("Resources: \"" + std::string(path) + "\" leads outside the resources folder");
                continue;
            }
            *found = kind ? *kind : k;
            return file;
        }
    return {};
}

}  // namespace

std::string Resources::root() { return Application::streamingAssetsPath() + "/Resources"; }

// `kind` is set only when Find returns a file, so the empty path has to be tested before it is
// used.
Object* Resources::Load(std::string_view path) {
    AssetKind kind;
    fs::path file = Find(path, nullptr, &kind);
    return file.empty() ? nullptr : LoadFile(file, kind);
}

// `found` comes back as the asked kind, not the file's own, so a picture requested as a sprite is
// built as one.
Object* Resources::Load(std::string_view path, AssetKind kind) {
    AssetKind found;
    fs::path file = Find(path, &kind, &found);
    return file.empty() ? nullptr : LoadFile(file, found);
}

// Walks all folders below `path`; an empty path means the whole tree. Files that fail to load are
// left out and the rest are still returned.
std::vector<Object*> Resources::LoadAll(std::string_view path) {
    std::vector<Object*> out;
    std::vector<std::string> parts;
    if (!Parts(path, true, &parts)) {
        Log::Warning("Resources: \"" + std::string(path) + "\" is not a path inside the resources folder");
        return out;
    }
    std::error_code ec;
    const fs::path root = fs::canonical(Resources::root(), ec);
    if (ec) return out;
    fs::path dir = root;
    for (const auto& p : parts) dir /= p;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || EndsWith(name, ".meta")) {
            // Skipping the entry alone would still descend into a hidden or ".meta" folder, so
            // recursion is switched off for it.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // Kept relative to the root and with forward slashes, the form in which Load accepts a
        // path.
        if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(root).generic_string());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        if (Object* o = Load(f)) out.push_back(o);
    return out;
}

// Loads everything below `path` first and filters afterwards, so files of other kinds end up in
// the cache too.
std::vector<Object*> Resources::LoadAll(std::string_view path, AssetKind kind) {
    std::vector<Object*> out;
    for (Object* o : LoadAll(path)) {
        if (kind == AssetKind::Sprite && dynamic_cast<Texture2D*>(o)) {
            // A picture answers a sprite request with its sprite.
            std::string file;
            // The path is copied out before LoadFile runs, since that call may grow the vector and
            // invalidate references into it.
            for (const auto& l : C().loaded)
                if (l.object.get() == o) file = l.file;
            if (Object* s = file.empty() ? nullptr : LoadFile(file, AssetKind::Sprite)) out.push_back(s);
            continue;
        }
        for (const auto& l : C().loaded)
            if (l.object.get() == o && l.kind == kind) out.push_back(o);
    }
    return out;
}

// Drops the cache's share only: an object with another owner lives on, and a later Load builds a
// fresh one. Null matches nothing, as LoadFile never stores a null object.
void Resources::UnloadAsset(Object* asset) {
    std::erase_if(C().loaded, [asset](const Loaded& l) { return l.object.get() == asset; });
}

void Resources::UnloadUnusedAssets() {
    // A sprite holds its picture, so freeing sprites can free pictures: repeat until settled.
    for (bool changed = true; changed;) {
        size_t before = C().loaded.size();
        // A count of 1 means the cache is the sole owner; plain pointers handed out by Load do not
        // count. With a picture and its sprite otherwise unowned, the first round removes the
        // sprite, the second the picture, and the third finds no change and ends the loop.
        std::erase_if(C().loaded, [](const Loaded& l) { return l.object.use_count() == 1; });
        changed = C().loaded.size() != before;
    }
}

// Counts entries, not files: a picture loaded as texture and as sprite counts twice.
size_t Resources::loadedCount() { return C().loaded.size(); }

}  // namespace Engine
