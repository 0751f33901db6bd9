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
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "PackFiles.h"
#include "launch/VersionInfo.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/bundle/AssetBundleManifest.h"
#include "platform/bundle/BundleGraph.h"
#include "platform/bundle/BundleWriter.h"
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

std::string ReadAll(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
    std::fclose(f);
    return bytes;
}

// Engine objects take their instance number from a counter that is not shared between threads,
// so textures for the picture check are made one at a time; decoding itself runs in parallel.
std::mutex objectCreation;

// Every sound is decoded whole by the client's own decoder, streaming ones too: a sound that
// fails here would fail on every phone. No engine object is made, so this runs in parallel.
void CheckSounds(const PlannedBundle& b, std::vector<std::string>& errors) {
    for (const auto& a : b.assets) {
        if (a.kind != AssetKind::AudioClip) continue;
        const std::string& source = b.entries.at(a.entry);
        std::string bytes = ReadAll(source);
        auto shared = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
        const double limit = Engine::AudioClip::maxLengthSeconds();
        auto decoder = Engine::AudioDecoder::Open(shared, limit);
        if (!decoder) {
            errors.push_back(source + ": " + decoder.error());
            continue;
        }
        auto decoded = Engine::AudioDecoder::DecodeAll(std::move(decoder).value(), limit);
        if (!decoded) errors.push_back(source + ": " + decoded.error());
    }
}

// The client's own decoder decides, and every sprite cut from a picture must lie inside it.
void CheckPictures(const PlannedBundle& b, std::vector<std::string>& errors) {
    std::map<std::string, std::vector<const Engine::BundleAssetInfo*>> byEntry;
    for (const auto& a : b.assets)
        if (a.kind == AssetKind::Texture2D || a.kind == AssetKind::Sprite) byEntry[a.entry].push_back(&a);
    for (const auto& [entry, assets] : byEntry) {
        const std::string& source = b.entries.at(entry);
        std::string bytes = ReadAll(source);
        std::shared_ptr<Engine::Texture2D> texture;
        {
            std::lock_guard lock(objectCreation);
            texture = Engine::Texture2D::Create(1, 1);
        }
        if (!texture->LoadImage(bytes)) {
            errors.push_back(source + ": is not a PNG or JPEG picture that the client can decode");
            continue;
        }
        const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        for (const auto* a : assets) {
            if (!a->rect) continue;
            const Engine::Rect& r = *a->rect;
            if (r.x < 0 || r.y < 0 || r.x + r.width > w || r.y + r.height > h)
                errors.push_back(source + ": sprite \"" + a->name.substr(a->name.find_last_of('/') + 1) +
                                 "\" reaches outside the " + std::to_string(texture->width()) + "x" +
                                 std::to_string(texture->height()) + " picture");
        }
        std::lock_guard lock(objectCreation);
        texture.reset();
    }
}

// Compiles every script without running it, so a syntax error fails the build and not a phone.
void CheckScripts(const PlannedBundle& b, std::vector<std::string>& errors) {
    lua_State* L = luaL_newstate();
    if (!L) {
        errors.push_back(b.sourceDir + ": no Lua state for checking the scripts");
        return;
    }
    for (const auto& a : b.assets) {
        const std::string& source = b.entries.at(a.entry);
        std::string code = ReadAll(source);
        // The chunk name the client gives the module: its path with ".lua".
        std::string chunk = "@" + a.name.substr(std::string("assets/luabytes/").size(),
                                                a.name.size() - std::string("assets/luabytes/").size() - 6);
        if (luaL_loadbufferx(L, code.data(), code.size(), chunk.c_str(), "bt") != LUA_OK)
            errors.push_back(source + ": " + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "does not compile"));
        lua_settop(L, 0);
    }
    lua_close(L);
}

std::optional<Output> Measure(const std::string& root, const std::string& path, std::vector<std::string>& errors) {
    std::string full = root + "/" + path;
    auto digest = Md5::OfFile(full);
    std::error_code ec;
    uint64_t size = fs::file_size(full, ec);
    if (!digest || ec) {
        errors.push_back(full + ": cannot be measured: " + (digest ? ec.message() : digest.error()));
        return std::nullopt;
    }
    if (size > kLargestListedFile) {
        errors.push_back(path + ": is " + std::to_string(size) + " bytes; the version manifest holds sizes below 4 GiB");
        return std::nullopt;
    }
    return Output{path, digest.value(), size};
}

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

bool IsPackageFolder(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_empty(dir, ec)) return true;
    return fs::is_regular_file(dir / "versions.csv", ec) && fs::is_regular_file(dir / "FileInfos.txt", ec);
}

}  // namespace

bool PackageBuilder::Build(const ContentPlan& plan, const std::string& outText, const BuildOptions& options,
                           Diagnostics& d, BuildSummary* summary) {
    fs::path out = fs::path(outText).lexically_normal();
    if (out.filename().empty()) out = out.parent_path();
    std::error_code ec;
    // Replacing the output as a whole must never take the sources with it, and a package inside
    // its own sources would be packed into the next build.
    if (!plan.sourceRoot.empty()) {
        fs::path a = fs::weakly_canonical(out, ec), b = fs::weakly_canonical(plan.sourceRoot, ec);
        auto inside = [](const fs::path& inner, const fs::path& outer) {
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
    fs::path staging = out.string() + ".partial";
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) {
        d.Error(staging.string(), "cannot be created: " + ec.message());
        return false;
    }
    const std::string root = staging.string();

    uint64_t totalBytes = plan.configText.size();
    for (const auto& b : plan.bundles)
        for (const auto& a : b.assets) totalBytes += a.size;
    for (const auto& f : plan.files) totalBytes += f.size;
    for (const auto& f : plan.packageOnly) totalBytes += f.size;
    if (options.progress) options.progress->Start("build", totalBytes);
    auto advance = [&](uint64_t n) {
        if (options.progress) options.progress->Advance(n);
    };

    // One task per bundle and per file; each fills its own slots, so the order of the results
    // does not depend on which thread finished first.
    std::vector<std::function<void(std::vector<std::string>&, std::vector<Output>&)>> tasks;
    for (const auto& b : plan.bundles) {
        tasks.push_back([&, bp = &b](std::vector<std::string>& errors, std::vector<Output>& outputs) {
            const PlannedBundle& bundle = *bp;
            size_t before = errors.size();
            if (bundle.lua) CheckScripts(bundle, errors);
            else {
                CheckPictures(bundle, errors);
                CheckSounds(bundle, errors);
            }
            uint64_t bytes = 0;
            for (const auto& a : bundle.assets) bytes += a.size;
            if (errors.size() == before) {
                Engine::BundleWriter writer(bundle.name);
                for (const auto& [entry, source] : bundle.entries) writer.AddEntryFromFile(entry, source);
                for (const auto& a : bundle.assets) writer.AddAsset(a);
                std::string why;
                if (!writer.WriteToFile(root + "/" + bundle.name, &why)) errors.push_back(why);
                else if (auto o = Measure(root, bundle.name, errors)) outputs.push_back(*o);
            }
            advance(bytes);
        });
    }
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
        tasks.push_back([&, fp = &f](std::vector<std::string>& errors, std::vector<Output>& outputs) {
            auto digest = CopyAndHash(fp->source, root + "/" + fp->path, advance);
            std::error_code sizeError;
            uint64_t size = digest ? fs::file_size(root + "/" + fp->path, sizeError) : 0;
            if (!digest) errors.push_back(digest.error());
            else if (sizeError) errors.push_back(root + "/" + fp->path + ": cannot be measured: " + sizeError.message());
            else outputs.push_back({fp->path, digest.value(), size});
        });
    }
    for (const auto& f : plan.packageOnly) {
        tasks.push_back([&, fp = &f](std::vector<std::string>& errors, std::vector<Output>&) {
            auto digest = CopyAndHash(fp->source, root + "/" + fp->path, advance);
            if (!digest) errors.push_back(digest.error());
        });
    }

    std::vector<std::vector<std::string>> errors(tasks.size());
    std::vector<std::vector<Output>> outputs(tasks.size());
    RunParallel(tasks.size(), options.jobs, [&](size_t i) { tasks[i](errors[i], outputs[i]); });
    if (options.progress) options.progress->Finish();

    for (const auto& list : errors)
        for (const auto& e : list) d.errors.push_back(e);
    if (!d.errors.empty()) {
        fs::remove_all(staging, ec);
        return false;
    }

    std::vector<Output> records;
    for (auto& list : outputs) records.insert(records.end(), list.begin(), list.end());
    std::sort(records.begin(), records.end(), [](const Output& a, const Output& b) { return a.path < b.path; });
    VersionInfo manifest;
    manifest.version = plan.version;
    uint64_t bytes = 0;
    for (const auto& r : records) {
        manifest.AddFileInfo(std::make_shared<VersionFileInfo>(r.path, r.md5, r.size, plan.version));
        bytes += r.size;
    }
    Status s = WriteFileAtomically(root + "/versions.csv", "\xEF\xBB\xBF" + manifest.CreateCsvFile());
    if (s) s = WriteFileAtomically(root + "/FileInfos.txt", FileInfosJson(records));
    if (!s) {
        d.errors.push_back(s.error());
        fs::remove_all(staging, ec);
        return false;
    }

    fs::path old = out.string() + ".old";
    fs::remove_all(old, ec);
    bool hadOld = fs::exists(out, ec);
    if (hadOld) fs::rename(out, old, ec);
    if (!ec) fs::rename(staging, out, ec);
    if (ec) {
        d.Error(out.string(), "cannot be put in place: " + ec.message());
        if (hadOld && !fs::exists(out)) fs::rename(old, out, ec);
        return false;
    }
    fs::remove_all(old, ec);
    if (summary) *summary = {plan.bundles.size() + 1, records.size(), bytes};
    return true;
}

}  // namespace Tovela::Pack
