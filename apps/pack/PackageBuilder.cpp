/*
 * Turns a content plan into a finished package folder. Build checks the output path, lays out one
 * task per bundle and per file plus two for the bundle manifest and the configuration, and runs
 * them in parallel. The tasks check their sources, write below a staging folder and leave records
 * and error texts in slots of their own. Once all threads have joined, any error removes the
 * staging folder; otherwise the records become the manifests and the folder is renamed into place.
 * Incremental builds compare input fingerprints with stamps kept in the earlier package to decide
 * what can be taken over.
 */
#include "PackageBuilder.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "AtlasPacker.h"
#include "PackFiles.h"
#include "launch/VersionInfo.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/bundle/AssetBundleManifest.h"
#include "platform/bundle/BundleGraph.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/media/PictureDecoder.h"
#include "platform/media/SpriteAtlas.h"
#include "platform/media/Texture2D.h"
#include "util/Md5.h"

namespace Tovela::Pack {

namespace fs = std::filesystem;
using Engine::AssetKind;

namespace {

constexpr uint64_t kLargestListedFile = 0xFFFFFFFFull;

struct Output {
    std::string path;  // relative to the package root
    std::string md5;
    uint64_t size = 0;
};

// A file that cannot be opened gives the same empty string as an empty file. Reading the stamps
// and the manifest of an earlier package relies on this when there is none.
std::string ReadAll(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
    std::fclose(f);
    return bytes;
}

// A source file as messages name it: relative to the source tree, as every scan message is.
std::string Shown(const std::string& sourceRoot, const std::string& source) {
    if (sourceRoot.empty()) return source;
    // With the root "src", "src/lua/A.lua" is shown as "lua/A.lua". "other/x.png" would become
    // "../other/x.png", which starts with "..", so it is shown as given.
    std::string rel = fs::path(source).lexically_relative(sourceRoot).generic_string();
    return rel.empty() || rel.rfind("..", 0) == 0 ? source : rel;
}

// Engine objects take their instance number from a counter that is not shared between threads,
// so textures for the picture check are made one at a time; decoding itself runs in parallel.
std::mutex objectCreation;

// Every sound is decoded whole by the client's own decoder, streaming ones too: a sound that
// fails here would fail on every phone. No engine object is made, so this runs in parallel.
void CheckSounds(const PlannedBundle& b, const std::string& sourceRoot, std::vector<std::string>& errors) {
    for (const auto& a : b.assets) {
        if (a.kind != AssetKind::AudioClip) continue;
        const std::string& source = b.entries.at(a.entry);
        std::string bytes = ReadAll(source);
        auto shared = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
        const double limit = Engine::AudioClip::maxLengthSeconds();
        auto decoder = Engine::AudioDecoder::Open(shared, limit);
        // A bad sound adds its message and the loop moves on, so one build lists all the failing
        // sounds of the bundle and not just the first.
        if (!decoder) {
            errors.push_back(Shown(sourceRoot, source) + ": " + decoder.error());
            continue;
        }
        auto decoded = Engine::AudioDecoder::DecodeAll(std::move(decoder).value(), limit);
        if (!decoded) errors.push_back(Shown(sourceRoot, source) + ": " + decoded.error());
    }
}

// The client's own decoder decides, and every sprite cut from a picture must lie inside it.
// Atlas pages are made by the build and checked as they are packed.
void CheckPictures(const PlannedBundle& b, const std::string& sourceRoot, std::vector<std::string>& errors) {
    // Grouping by entry means a picture is read and decoded once, however many sprites are cut
    // from it. Entries missing from the bundle's source files, such as atlas pages, are left out
    // here.
    std::map<std::string, std::vector<const Engine::BundleAssetInfo*>> byEntry;
    for (const auto& a : b.assets)
        if ((a.kind == AssetKind::Texture2D || a.kind == AssetKind::Sprite) && b.entries.count(a.entry))
            byEntry[a.entry].push_back(&a);
    for (const auto& [entry, assets] : byEntry) {
        const std::string& source = b.entries.at(entry);
        std::string bytes = ReadAll(source);
        std::shared_ptr<Engine::Texture2D> texture;
        {
            std::lock_guard lock(objectCreation);
            texture = Engine::Texture2D::Create(1, 1);
        }
        if (!texture->LoadImage(bytes)) {
            errors.push_back(Shown(sourceRoot, source) + ": is not a PNG or JPEG picture that the client can decode");
            continue;
        }
        const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        for (const auto* a : assets) {
            // An asset without a rectangle has nothing to compare with the picture's size;
            // decoding was its whole check.
            if (!a->rect) continue;
            const Engine::Rect& r = *a->rect;
            // Touching the edge is allowed: in a picture 256 wide, x 200 with width 56 ends at 256
            // and passes, while width 57 ends at 257 and is reported.
            if (r.x < 0 || r.y < 0 || r.x + r.width > w || r.y + r.height > h)
                errors.push_back(Shown(sourceRoot, source) + ": sprite \"" + a->name.substr(a->name.find_last_of('/') + 1) +
                                 "\" reaches outside the " + std::to_string(texture->width()) + "x" +
                                 std::to_string(texture->height()) + " picture");
        }
        std::lock_guard lock(objectCreation);
        texture.reset();
    }
}

// The pages and atlas documents of a bundle's atlases, and the rectangle of every sprite cut
// from them. Pictures are decoded by the client's own decoder, which makes no engine object, so
// this runs in parallel.
struct BuiltAtlases {
    std::map<std::string, std::vector<uint8_t>> entries;  // page and atlas entries
    std::map<std::string, Engine::Rect> rects;            // sprite asset -> rectangle on its page
};

// Each atlas is decoded, packed into one page, encoded as PNG and described in JSON. A failure at
// any step adds a message and skips that atlas only, so the others are still checked. The caller
// writes the bundle only when no message was added, so a partly filled result is not used.
BuiltAtlases PackAtlases(const PlannedBundle& b, const std::string& sourceRoot, std::vector<std::string>& errors) {
    BuiltAtlases out;
    for (const auto& atlas : b.atlases) {
        std::vector<AtlasPicture> pictures;
        bool decoded = true;
        for (const auto& p : atlas.pictures) {
            std::string bytes = ReadAll(p.source);
            auto picture = Engine::PictureDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                          Engine::Texture2D::maxDecodeDimension());
            if (!picture) {
                errors.push_back(Shown(sourceRoot, p.source) + ": is not a PNG or JPEG picture that the client can decode");
                decoded = false;
                continue;
            }
            pictures.push_back({p.sprite, picture->width, picture->height, std::move(picture->pixels)});
        }
        // Packing needs every picture: the loop below matches rects[i] with atlas.pictures[i], and
        // a skipped picture would shift all the rectangles after it.
        if (!decoded) continue;
        auto packed = AtlasPacker::Pack(pictures, atlas.padding, atlas.maxSize);
        if (!packed) {
            errors.push_back(atlas.folder + ": " + packed.error());
            continue;
        }
        auto png = AtlasPacker::EncodePng(packed.value().width, packed.value().height, packed.value().rgba);
        if (!png) {
            errors.push_back(atlas.folder + ": " + png.error());
            continue;
        }
        std::vector<Engine::SpriteAtlas::Entry> sprites;
        for (size_t i = 0; i < atlas.pictures.size(); ++i) {
            const Engine::Rect& r = packed.value().rects[i];
            // Keyed by asset name, because Build looks the rectangle up by the name of the sprite
            // asset when it adds the assets to the bundle.
            out.rects[atlas.pictures[i].asset] = r;
            sprites.push_back({atlas.pictures[i].sprite, r, {0.5f, 0.5f}, atlas.pixelsPerUnit});
        }
        std::string json = Engine::SpriteAtlas::ToJson(atlas.page, sprites);
        out.entries[atlas.page] = std::move(png).value();
        out.entries[atlas.asset] = std::vector<uint8_t>(json.begin(), json.end());
    }
    return out;
}

// Compiles every script without running it, so a syntax error fails the build and not a phone.
void CheckScripts(const PlannedBundle& b, const std::string& sourceRoot, std::vector<std::string>& errors) {
    lua_State* L = luaL_newstate();
    if (!L) {
        errors.push_back(b.sourceDir + ": no Lua state for checking the scripts");
        return;
    }
    for (const auto& a : b.assets) {
        const std::string& source = b.entries.at(a.entry);
        std::string code = ReadAll(source);
        // Lua's message starts with the chunk name: the file's path in the source tree, so the
        // line reads "lua/Start/Lua/GameMain.lua:12: ..." as an editor's error list wants it.
        std::string chunk = "@" + Shown(sourceRoot, source);
        // Loading only compiles: the chunk is left on the stack and never called. When it fails,
        // the message is there instead, and if that is no string the file's name, without the
        // leading "@", is used.
        if (luaL_loadbufferx(L, code.data(), code.size(), chunk.c_str(), "bt") != LUA_OK)
            errors.push_back(lua_tostring(L, -1) ? lua_tostring(L, -1) : chunk.substr(1) + ": does not compile");
        // Drops the compiled chunk or the message, so the stack does not grow with the number of
        // scripts.
        lua_settop(L, 0);
    }
    lua_close(L);
}

// Takes the hash and size from the finished file on disk, so the record describes the bytes that
// were really written. Any failure adds a message and gives no record, and the caller then adds
// nothing to its outputs.
std::optional<Output> Measure(const std::string& root, const std::string& path, std::vector<std::string>& errors) {
    std::string full = root + "/" + path;
    auto digest = Md5::OfFile(full);
    std::error_code ec;
    uint64_t size = fs::file_size(full, ec);
    if (!digest || ec) {
        errors.push_back(full + ": cannot be measured: " + (digest ? ec.message() : digest.error()));
        return std::nullopt;
    }
    // A size of 4294967295 bytes still passes; one byte more is refused.
    if (size > kLargestListedFile) {
        errors.push_back(path + ": is " + std::to_string(size) + " bytes; the version manifest holds sizes below 4 GiB");
        return std::nullopt;
    }
    return Output{path, digest.value(), size};
}

// Lists the package paths in the order of the records, each with its folder: "lua/start" has the
// folder "lua", and a file at the root has an empty one.
std::string FileInfosJson(const std::vector<Output>& records) {
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
    w.SetIndent(' ', 2);
    w.StartArray();
    auto entry = [&w](const std::string& pathName) {
        size_t slash = pathName.find_last_of('/');
        std::string folder = slash == std::string::npos ? "" : pathName.substr(0, slash);
        w.StartObject();
        w.Key("path");
        w.String(folder.c_str(), static_cast<rapidjson::SizeType>(folder.size()));
        w.Key("pathName");
        w.String(pathName.c_str(), static_cast<rapidjson::SizeType>(pathName.size()));
        w.EndObject();
    };
    for (const auto& r : records) entry(r.path);
    // The manifest goes last: a copy cut short leaves a manifest-less install, which the next
    // start copies again, never a manifest that names files not yet copied.
    entry("versions.csv");
    w.EndArray();
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

// What an incremental build remembers of one output: the fingerprint of its inputs and what it
// measured.
struct Stamp {
    std::string fingerprint;
    std::string md5;
    uint64_t size = 0;
};
constexpr const char* kStampFile = ".tovela-build.json";

// Stands for the content of a source without reading it: path, size and modification time. An edit
// that leaves both size and time as they were is not noticed.
std::string SourceStamp(const std::string& source) {
    std::error_code ec;
    uint64_t size = fs::file_size(source, ec);
    auto time = fs::last_write_time(source, ec).time_since_epoch().count();
    return source + "|" + std::to_string(size) + "|" + std::to_string(static_cast<long long>(time)) + "\n";
}

std::string Fingerprint(const std::string& text) { return Md5::OfBytes(text).value_or(""); }

// Gathers what the plan says of the bundle, with the stamps of its source files and atlas
// pictures, into one text and hashes it. A setting that changes the bundle's bytes must be added
// to this text, or an incremental build would take over an outdated bundle.
std::string BundleFingerprint(const PlannedBundle& b) {
    std::string s = b.name + (b.lua ? "|lua\n" : "\n");
    for (const auto& dep : b.dependencies) s += "dep|" + dep + "\n";
    for (const auto& a : b.assets) {
        s += a.name + "|" + Engine::AssetKindName(a.kind) + "|" + a.entry + "|" + std::to_string(a.size);
        if (a.rect) s += "|" + std::to_string(a.rect->x) + "," + std::to_string(a.rect->y) + "," +
                         std::to_string(a.rect->width) + "," + std::to_string(a.rect->height);
        s += "|" + std::to_string(a.pivot.x) + "," + std::to_string(a.pivot.y) + "|" + std::to_string(a.pixelsPerUnit) +
             "|" + std::to_string(a.border.x) + "," + std::to_string(a.border.y) + "," + std::to_string(a.border.z) +
             "," + std::to_string(a.border.w) + "\n";
    }
    for (const auto& [entry, source] : b.entries) s += entry + "|" + SourceStamp(source);
    for (const auto& a : b.atlases) {
        s += "atlas|" + a.asset + "|" + std::to_string(a.padding) + "|" + std::to_string(a.maxSize) + "|" +
             std::to_string(a.pixelsPerUnit) + "\n";
        for (const auto& p : a.pictures) s += p.sprite + "|" + p.asset + "|" + SourceStamp(p.source);
    }
    return Fingerprint(s);
}

// A missing or unreadable stamp file gives an empty map, so everything is made anew. An entry with
// a missing or mistyped field is skipped, and only that output is rebuilt.
std::map<std::string, Stamp> ReadStamps(const fs::path& out) {
    std::map<std::string, Stamp> stamps;
    std::string text = ReadAll((out / kStampFile).string());
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return stamps;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        const auto& v = m->value;
        if (!v.IsObject() || !v.HasMember("fingerprint") || !v["fingerprint"].IsString() || !v.HasMember("md5") ||
            !v["md5"].IsString() || !v.HasMember("size") || !v["size"].IsUint64())
            continue;
        stamps[m->name.GetString()] = {v["fingerprint"].GetString(), v["md5"].GetString(), v["size"].GetUint64()};
    }
    return stamps;
}

std::string StampsJson(const std::map<std::string, Stamp>& stamps) {
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
    w.SetIndent(' ', 1);
    w.StartObject();
    for (const auto& [key, st] : stamps) {
        w.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        w.StartObject();
        w.Key("fingerprint");
        w.String(st.fingerprint.c_str());
        w.Key("md5");
        w.String(st.md5.c_str());
        w.Key("size");
        w.Uint64(st.size);
        w.EndObject();
    }
    w.EndObject();
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

// Puts an output of the earlier build into the new one without copying its bytes.
bool Reuse(const fs::path& out, const std::string& root, const std::string& path) {
    std::error_code ec;
    fs::path from = out / path, to = fs::path(root) / path;
    // An output deleted from the earlier package since its stamp was written cannot be taken over;
    // the false makes the caller build it again.
    if (!fs::is_regular_file(from, ec)) return false;
    fs::create_directories(to.parent_path(), ec);
    fs::create_hard_link(from, to, ec);
    // A hard link can be refused, for instance by a file system without them, so the bytes are
    // copied instead. Only when that fails too is the output rebuilt.
    if (ec) {
        ec.clear();
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    }
    return !ec;
}

// Decides whether a folder may be replaced. It must be empty or hold both files that Build writes
// beside the content; one of them alone is not enough.
bool IsPackageFolder(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_empty(dir, ec)) return true;
    return fs::is_regular_file(dir / "versions.csv", ec) && fs::is_regular_file(dir / "FileInfos.txt", ec);
}

}  // namespace

bool PackageBuilder::Build(const ContentPlan& plan, const std::string& outText, const BuildOptions& options,
                           Diagnostics& d, BuildSummary* summary) {
    fs::path out = fs::path(outText).lexically_normal();
    // A trailing slash leaves an empty file name: "dist/pkg/" becomes "dist/pkg" here. Otherwise
    // adding ".partial" would name a folder inside the output and not one beside it.
    if (out.filename().empty()) out = out.parent_path();
    std::error_code ec;
    // Replacing the output as a whole must never take the sources with it, and a package inside
    // its own sources would be packed into the next build.
    if (!plan.sourceRoot.empty()) {
        fs::path a = fs::weakly_canonical(out, ec), b = fs::weakly_canonical(plan.sourceRoot, ec);
        auto inside = [](const fs::path& inner, const fs::path& outer) {
            // Compares whole path components: "/w/src/out" lies inside "/w/src" because all of the
            // outer path is matched, but "/w/src2" does not, since "src2" differs from "src".
            // Equal paths count as inside.
            auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
            return o == outer.end();
        };
        if (inside(a, b) || inside(b, a)) {
            d.Error(out.string(), "is the source tree, lies inside it or holds it; choose a folder beside it");
            return false;
        }
    }
    if (fs::exists(out, ec) && (!fs::is_directory(out, ec) || !IsPackageFolder(out))) {
        d.Error(out.string(), "is not empty and holds no package of an earlier build; choose another folder or empty it");
        return false;
    }
    // Staging lies beside the output, so the move at the end is a rename within the same parent
    // folder. What a broken-off build left there is removed first, or its files could end up in
    // this package.
    fs::path staging = out.string() + ".partial";
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) {
        d.Error(staging.string(), "cannot be created: " + ec.message());
        return false;
    }
    const std::string root = staging.string();

    // The total is the sum of the planned sizes, and tasks advance by those sizes or by the bytes
    // they copy. The bundle manifest is not counted, so its task does not advance.
    uint64_t totalBytes = plan.configText.size();
    for (const auto& b : plan.bundles)
        for (const auto& a : b.assets) totalBytes += a.size;
    for (const auto& f : plan.files) totalBytes += f.size;
    for (const auto& f : plan.packageOnly) totalBytes += f.size;
    if (options.progress) options.progress->Start("build", totalBytes);
    // Tasks call this from several threads at once.
    auto advance = [&](uint64_t n) {
        if (options.progress) options.progress->Advance(n);
    };

    // One task per bundle and per file; each fills its own slots, so the order of the results
    // does not depend on which thread finished first.
    // Incremental: an output whose inputs carry the fingerprint of the earlier build is taken
    // over as it is. Each task writes only its own stamp slot.
    const std::map<std::string, Stamp> oldStamps = options.incremental ? ReadStamps(out) : std::map<std::string, Stamp>{};
    // All slots are added before the threads start. A push_back during the run could move the
    // vector while other tasks write to it.
    std::vector<std::pair<std::string, Stamp>> stamps;
    // Elements of type char can be written by different threads at the same time; vector<bool>
    // packs its bits together and would not allow that.
    std::vector<char> reused;
    // Takes over the earlier output when the fingerprints are equal and the file can be linked or
    // copied. Hash and size then come from the old stamp, so the file is not read again. On false
    // the caller must build the output itself.
    auto reuse = [&](size_t slot, const std::string& key, const std::string& path, std::vector<Output>* outputs) {
        auto it = oldStamps.find(key);
        if (it == oldStamps.end() || it->second.fingerprint != stamps[slot].second.fingerprint) return false;
        if (!Reuse(out, root, path)) return false;
        stamps[slot].second = it->second;
        if (outputs) outputs->push_back({path, it->second.md5, it->second.size});
        reused[slot] = 1;
        return true;
    };
    auto remember = [&](size_t slot, const Output& o) {
        stamps[slot].second.md5 = o.md5;
        stamps[slot].second.size = o.size;
    };
    // Adds the stamp and the reuse mark together, so that one index fits both vectors.
    auto newSlot = [&](std::string key, std::string fingerprint) {
        stamps.push_back({std::move(key), Stamp{options.incremental ? std::move(fingerprint) : "", "", 0}});
        reused.push_back(0);
        return stamps.size() - 1;
    };

    std::vector<std::function<void(std::vector<std::string>&, std::vector<Output>&)>> tasks;
    for (const auto& b : plan.bundles) {
        // The prefix keeps the stamps of a bundle "ui" and a loose file "ui" apart, since both
        // kinds share one map.
        size_t slot = newSlot("bundle:" + b.name, options.incremental ? BundleFingerprint(b) : "");
        // The task runs after this loop has ended, so the bundle's address and the slot are copied
        // into it. The plan must stay unchanged until the tasks are done.
        tasks.push_back([&, bp = &b, slot](std::vector<std::string>& errors, std::vector<Output>& outputs) {
            const PlannedBundle& bundle = *bp;
            if (options.incremental && reuse(slot, "bundle:" + bundle.name, bundle.name, &outputs)) {
                uint64_t bytes = 0;
                for (const auto& a : bundle.assets) bytes += a.size;
                advance(bytes);
                return;
            }
            size_t before = errors.size();
            BuiltAtlases atlases;
            if (bundle.lua) CheckScripts(bundle, plan.sourceRoot, errors);
            else {
                CheckPictures(bundle, plan.sourceRoot, errors);
                CheckSounds(bundle, plan.sourceRoot, errors);
                atlases = PackAtlases(bundle, plan.sourceRoot, errors);
            }
            uint64_t bytes = 0;
            for (const auto& a : bundle.assets) bytes += a.size;
            // Written only if the checks above added no message. The progress still advances by
            // the whole bundle below, so the bar keeps in step when a bundle fails.
            if (errors.size() == before) {
                Engine::BundleWriter writer(bundle.name);
                for (const auto& [entry, source] : bundle.entries) writer.AddEntryFromFile(entry, source);
                for (auto& [entry, data] : atlases.entries) writer.AddEntry(entry, std::move(data));
                // Works on a copy because the plan is const and shared by the tasks. A sprite from
                // an atlas gets the rectangle found by the packing, which the plan could not know.
                for (auto a : bundle.assets) {
                    if (auto r = atlases.rects.find(a.name); r != atlases.rects.end() && a.kind == AssetKind::Sprite)
                        a.rect = r->second;
                    writer.AddAsset(std::move(a));
                }
                std::string why;
                if (!writer.WriteToFile(root + "/" + bundle.name, &why)) errors.push_back(why);
                else if (auto o = Measure(root, bundle.name, errors)) {
                    outputs.push_back(*o);
                    remember(slot, *o);
                }
            }
            advance(bytes);
        });
    }
    // Builds the bundle manifest from names and dependencies. Like the configuration it has no
    // slot, so it is made anew in every build and counts neither as rebuilt nor as reused.
    tasks.push_back([&](std::vector<std::string>& errors, std::vector<Output>& outputs) {
        Engine::BundleGraph graph;
        for (const auto& b : plan.bundles) graph.AddBundle(b.name, b.dependencies);
        std::string why;
        if (!graph.Resolve(&why)) {
            errors.push_back("bundle manifest: " + why);
            return;
        }
        Engine::BundleWriter writer(Engine::AssetBundleManifest::kBundleName);
        std::string json = graph.ToJson();
        writer.AddAsset(Engine::AssetBundleManifest::kAssetName, AssetKind::AssetBundleManifest,
                        std::vector<uint8_t>(json.begin(), json.end()));
        if (!writer.WriteToFile(root + "/manifest", &why)) errors.push_back(why);
        else if (auto o = Measure(root, "manifest", errors)) outputs.push_back(*o);
    });
    tasks.push_back([&](std::vector<std::string>& errors, std::vector<Output>& outputs) {
        Status s = WriteFileAtomically(root + "/config.bytes", plan.configText);
        if (!s) errors.push_back(s.error());
        else if (auto o = Measure(root, "config.bytes", errors)) outputs.push_back(*o);
        advance(plan.configText.size());
    });
    for (const auto& f : plan.files) {
        size_t slot = newSlot("file:" + f.path, options.incremental ? Fingerprint(SourceStamp(f.source)) : "");
        tasks.push_back([&, fp = &f, slot](std::vector<std::string>& errors, std::vector<Output>& outputs) {
            if (options.incremental && reuse(slot, "file:" + fp->path, fp->path, &outputs)) {
                advance(fp->size);
                return;
            }
            // The hash comes from the copying itself, so the file is not read a second time. The
            // size is taken from the copy and not from the plan.
            auto digest = CopyAndHash(fp->source, root + "/" + fp->path, advance);
            std::error_code sizeError;
            uint64_t size = digest ? fs::file_size(root + "/" + fp->path, sizeError) : 0;
            if (!digest) errors.push_back(digest.error());
            else if (sizeError) errors.push_back(root + "/" + fp->path + ": cannot be measured: " + sizeError.message());
            else {
                outputs.push_back({fp->path, digest.value(), size});
                remember(slot, outputs.back());
            }
        });
    }
    for (const auto& f : plan.packageOnly) {
        size_t slot = newSlot("package:" + f.path, options.incremental ? Fingerprint(SourceStamp(f.source)) : "");
        // These files are copied into the package but add no record, so neither versions.csv nor
        // FileInfos.txt names them. That is also why the reuse call gets no output list.
        tasks.push_back([&, fp = &f, slot](std::vector<std::string>& errors, std::vector<Output>&) {
            if (options.incremental && reuse(slot, "package:" + fp->path, fp->path, nullptr)) {
                advance(fp->size);
                return;
            }
            auto digest = CopyAndHash(fp->source, root + "/" + fp->path, advance);
            if (!digest) errors.push_back(digest.error());
            else remember(slot, {fp->path, digest.value(), fp->size});
        });
    }

    // Each task writes to its own lists, so no lock is needed. Merging them by task index keeps
    // the messages in the order of the plan, whichever thread finished first.
    std::vector<std::vector<std::string>> errors(tasks.size());
    std::vector<std::vector<Output>> outputs(tasks.size());
    RunParallel(tasks.size(), options.jobs, [&](size_t i) { tasks[i](errors[i], outputs[i]); });
    if (options.progress) options.progress->Finish();

    for (const auto& list : errors)
        for (const auto& e : list) d.errors.push_back(e);
    // Messages that were in d.errors before the call stop the build here as well.
    if (!d.errors.empty()) {
        fs::remove_all(staging, ec);
        return false;
    }

    std::vector<Output> records;
    for (auto& list : outputs) records.insert(records.end(), list.begin(), list.end());
    // Sorting by path gives both manifests an order that does not depend on how the tasks were
    // laid out.
    std::sort(records.begin(), records.end(), [](const Output& a, const Output& b) { return a.path < b.path; });
    VersionInfo manifest;
    manifest.version = plan.version;
    uint64_t bytes = 0;
    for (const auto& r : records) {
        manifest.AddFileInfo(std::make_shared<VersionFileInfo>(r.path, r.md5, r.size, plan.version));
        bytes += r.size;
    }
    Status s = WriteFileAtomically(root + "/versions.csv", "\xEF\xBB\xBF" + manifest.CreateCsvFile());
    // Each step runs only if the one before it worked, so s keeps the first failure, which is
    // handled after the comparison below.
    if (s) s = WriteFileAtomically(root + "/FileInfos.txt", FileInfosJson(records));
    if (s && options.incremental) {
        std::map<std::string, Stamp> next(stamps.begin(), stamps.end());
        s = WriteFileAtomically(root + "/" + kStampFile, StampsJson(next));
    }
    // What differs from the package this one replaces, by the records of the two manifests.
    std::vector<std::string> changed;
    {
        // Must be read before the folders are swapped, because afterwards this path leads to the
        // new manifest.
        auto before = VersionInfo::Parse(ReadAll((out / "versions.csv").string()), true);
        std::map<std::string, std::string> old;
        if (before.ok())
            for (const auto& r : before.info->records()) old[std::string(r.path)] = r.md5;
        for (const auto& r : records) {
            auto it = old.find(r.path);
            if (it == old.end() || it->second != r.md5) changed.push_back(r.path);
            // Matched paths are removed, so what stays in the map is missing from the new package.
            // With old a:1, b:2, c:3 and new a:1, b:9, d:4, the loop notes b and d, c is left
            // over, and the sorted result is b, c, d.
            if (it != old.end()) old.erase(it);
        }
        for (const auto& [path, md5] : old) changed.push_back(path);
        std::sort(changed.begin(), changed.end());
    }
    if (!s) {
        d.errors.push_back(s.error());
        fs::remove_all(staging, ec);
        return false;
    }

    fs::path old = out.string() + ".old";
    // A leftover ".old" folder would make the rename below fail, since a directory cannot be
    // renamed onto one that is not empty.
    fs::remove_all(old, ec);
    bool hadOld = fs::exists(out, ec);
    if (hadOld) fs::rename(out, old, ec);
    // Runs only if the old package was moved aside. Until then the old package is whole, and its
    // copy is deleted only after the new one is in place.
    if (!ec) fs::rename(staging, out, ec);
    if (ec) {
        d.Error(out.string(), "cannot be put in place: " + ec.message());
        // If the old package was moved away but the new one did not arrive, the old one is moved
        // back.
        if (hadOld && !fs::exists(out)) fs::rename(old, out, ec);
        return false;
    }
    fs::remove_all(old, ec);
    if (summary) {
        *summary = {plan.bundles.size() + 1, records.size(), bytes, 0, 0, std::move(changed)};
        // One mark per slot, so bundles, loose files and package-only files are all counted here.
        for (char r : reused) ++(r ? summary->reused : summary->rebuilt);
    }
    return true;
}

}  // namespace Tovela::Pack
