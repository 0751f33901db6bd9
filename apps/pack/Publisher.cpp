/*
 * Turns a built package into one more version on an update server. Publish first checks the
 * platform, the folders, the package manifest and the existing channel list; then it either
 * confirms that the version is already there or assembles its folder; last it rewrites the channel
 * list. Errors go into the caller's Diagnostics and end the work with false. Manifests come in
 * through ReadManifest, so the paths and folder names in their records are checked before a file
 * path is built from them.
 */
#include "Publisher.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "PackFiles.h"
#include "launch/AppConfig.h"
#include "launch/ChannelVersion.h"
#include "launch/VersionInfo.h"
#include "launch/VersionNumber.h"
#include "util/ContentPath.h"
#include "util/ContentPlatform.h"

namespace Tovela::Pack {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives nullopt, an empty one gives an empty string. Publish relies
// on the difference: without a version.txt it starts a new list, while an empty one still goes to
// the parser.
std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A version folder name must be one safe path segment.
bool IsFolderName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && ContentPath::IsSafeName(name).ok();
}

// Null comes back exactly when an error was put in `d`, so callers just test the pointer and add
// no message of their own.
std::shared_ptr<VersionInfo> ReadManifest(const std::string& path, Diagnostics& d) {
    auto text = ReadText(path);
    if (!text) {
        d.Error(path, "is missing or cannot be read");
        return nullptr;
    }
    auto parsed = VersionInfo::Parse(*text, true);
    if (!parsed.ok()) {
        d.Error(path, parsed.error);
        return nullptr;
    }
    bool ok = true;
    // A bad record does not end the loop, so one run reports all of them.
    for (const auto& record : parsed.info->records()) {
        const auto r = record.ToInfo();
        if (Status safe = ContentPath::IsSafeName(r->path); !safe) {
            d.Error(path, "names \"" + r->path + "\": " + safe.error());
            ok = false;
        }
        // An empty version folder is allowed here. Publish takes it to mean the folder of the
        // manifest that holds the record.
        if (!r->version.empty() && !IsFolderName(r->version)) {
            d.Error(path, "gives \"" + r->path + "\" the version folder \"" + r->version + "\", which is no folder name");
            ok = false;
        }
    }
    return ok ? parsed.info : nullptr;
}

std::string ChannelListJson(const std::vector<ChannelVersion>& list) {
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
    w.SetIndent(' ', 2);
    w.StartArray();
    for (const auto& c : list) {
        w.StartObject();
        w.Key("channel");
        w.Int(c.channel);
        w.Key("version");
        w.String(c.version.c_str(), static_cast<rapidjson::SizeType>(c.version.size()));
        w.EndObject();
    }
    w.EndArray();
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

}  // namespace

bool Publisher::Publish(const std::string& packageDir, const std::string& serverRoot, const PublishOptions& options,
                        Diagnostics& d, PublishSummary* summary) {
    auto platform = ContentPlatform::CanonicalFolder(options.platform);
    if (!platform) {
        d.Error("--platform", "\"" + options.platform + "\" is not a platform the client asks for (" +
                                  ContentPlatform::FolderList() + ")");
        return false;
    }
    const std::string platformDir = serverRoot + "/version/" + *platform;
    {
        // The next build replaces the package folder as a whole, server tree and all.
        std::error_code ec;
        // The server folder may not exist yet on a first publish, which weakly_canonical accepts.
        // Resolving links and ".." first keeps them from hiding that one folder lies in the other.
        fs::path server = fs::weakly_canonical(serverRoot, ec), package = fs::weakly_canonical(packageDir, ec);
        // The comparison goes by path component, not by character. With the package at /a/pkg, the
        // root /a/pkg-server differs in the last component and passes, while /a/pkg/server uses up
        // the whole package path and is refused, as is /a/pkg itself.
        auto [p, s] = std::mismatch(package.begin(), package.end(), server.begin(), server.end());
        if (p == package.end()) {
            d.Error(serverRoot, "lies inside the package folder; choose a folder beside it");
            return false;
        }
    }
    auto manifest = ReadManifest(packageDir + "/versions.csv", d);
    if (!manifest) return false;
    const std::string version = manifest->version;
    if (!IsFolderName(version) || !VersionNumber::Parse(version)) {
        d.Error(packageDir + "/versions.csv", "content version \"" + version + "\" is not a dotted version number");
        return false;
    }

    // After this block the list holds at least one channel, which the call to channels.front()
    // below needs.
    std::vector<int32_t> channels = options.channels;
    if (channels.empty()) {
        auto text = ReadText(packageDir + "/config.bytes");
        auto config = text ? AppConfig::FromJson(*text) : Result<AppConfig>::Fail("is missing; name the channel with --channel");
        if (!config) {
            d.Error(packageDir + "/config.bytes", config.error());
            return false;
        }
        channels.push_back(config->channel);
    }

    std::vector<ChannelVersion> list;
    const std::string listPath = platformDir + "/version.txt";
    // With no list yet, publishing starts from an empty one. A list that does not parse stops the
    // run, since writing a new one over it would drop the entries of the other channels.
    if (auto text = ReadText(listPath)) {
        auto read = ChannelVersion::ParseList(*text);
        if (!read) {
            d.Error(listPath, read.error());
            return false;
        }
        list = std::move(read).value();
    }
    const std::string target = platformDir + "/" + version;
    std::error_code ec;
    std::string previous = options.previous;
    size_t uploaded = 0, kept = 0;
    uint64_t uploadBytes = 0;
    bool already = fs::exists(target, ec);
    if (already) {
        // Publishing the same package again only points the channels at it.
        auto existing = ReadManifest(target + "/versions.csv", d);
        if (!existing) return false;
        // Records are compared by position, so the same files in another order count as different
        // content. The version folder is left out of the comparison, because a published record
        // may name an earlier folder.
        bool same = existing->RecordCount() == manifest->RecordCount();
        for (size_t i = 0; same && i < manifest->RecordCount(); ++i) {
            const auto a = existing->Record(i);
            const auto b = manifest->Record(i);
            same = a.path == b.path && a.md5 == b.md5 && a.size == b.size;
        }
        if (!same) {
            d.Error(target, "version " + version + " is already published with other content; build a new version");
            return false;
        }
        // Nothing was compared with an earlier version on this path, so the summary names none.
        previous.clear();
    } else {
        // A version given in the options wins. Otherwise the first list entry of the first channel
        // decides, even when several channels are published.
        if (previous.empty())
            for (const auto& c : list)
                if (c.channel == channels.front()) {
                    previous = c.version;
                    break;
                }
        // The name becomes part of a path just below, and neither the options nor the channel list
        // had it checked so far.
        if (!previous.empty() && !IsFolderName(previous)) {
            d.Error(listPath, "names the version \"" + previous + "\", which is no folder name");
            return false;
        }
        std::shared_ptr<VersionInfo> before;
        if (!previous.empty()) {
            before = ReadManifest(platformDir + "/" + previous + "/versions.csv", d);
            if (!before) return false;
            before->CreateDict();
        }

        // Per file: keep the earlier folder, or upload into the new one.
        VersionInfo next;
        next.version = version;
        struct Upload {
            std::string path;
            std::string md5;
            uint64_t size;
        };
        std::vector<Upload> uploads;
        for (const auto& record : manifest->records()) {
            const auto r = record.ToInfo();
            std::string folder = version;
            if (before) {
                auto old = before->GetVersionFileInfo(r->path);
                // A record points straight at the folder that holds its file. If 1.0.2 lists a
                // file in folder 1.0.0 and the file is still the same in 1.0.3, the record in
                // 1.0.3 names 1.0.0 too, not 1.0.2.
                std::string oldFolder = old && !old->version.empty() ? old->version : previous;
                if (old && old->md5 == r->md5 && old->size == r->size) {
                    std::error_code sizeError;
                    // The stored copy is checked by its size alone, without reading it. If it is
                    // missing or has another size, `folder` stays at the new version and the file
                    // is uploaded.
                    uint64_t there = fs::file_size(platformDir + "/" + oldFolder + "/" + r->path, sizeError);
                    if (!sizeError && there == r->size) folder = oldFolder;
                    else d.Warning(platformDir + "/" + oldFolder + "/" + r->path, "is missing or damaged; it is uploaded again");
                }
            }
            if (folder == version) {
                uploads.push_back({r->path, r->md5, r->size});
                uploadBytes += r->size;
            } else {
                ++kept;
            }
            next.AddFileInfo(std::make_shared<VersionFileInfo>(r->path, r->md5, r->size, folder));
        }
        uploaded = uploads.size();

        // Staging sits beside the target, so the later rename stays within one parent folder.
        // Leftovers of an interrupted run are cleared first, and the folder is created even when
        // no file has to be uploaded, since versions.csv goes there.
        const std::string staging = target + ".partial";
        fs::remove_all(staging, ec);
        fs::create_directories(staging, ec);
        if (ec) {
            d.Error(staging, "cannot be created: " + ec.message());
            return false;
        }
        if (options.progress) options.progress->Start("publish", uploadBytes);
        // The call for index i writes slot i and no other, so the workers need no lock here, and
        // the errors are reported in upload order.
        std::vector<std::string> errors(uploads.size());
        RunParallel(uploads.size(), options.jobs, [&](size_t i) {
            const Upload& u = uploads[i];
            auto digest = CopyAndHash(packageDir + "/" + u.path, staging + "/" + u.path, [&](uint64_t n) {
                if (options.progress) options.progress->Advance(n);
            });
            if (!digest) errors[i] = digest.error();
            else if (digest.value() != u.md5)
                errors[i] = packageDir + "/" + u.path + ": does not match its record in versions.csv; rebuild the package";
        });
        if (options.progress) options.progress->Finish();
        for (const auto& e : errors)
            if (!e.empty()) d.errors.push_back(e);
        // This looks at the whole of d.errors, not just at this copy, so `d` must arrive without
        // errors.
        if (d.errors.empty())
            if (Status s = WriteFileAtomically(staging + "/versions.csv", "\xEF\xBB\xBF" + next.CreateCsvFile()); !s)
                d.errors.push_back(s.error());
        if (d.errors.empty()) {
            // The target did not exist when it was checked above, so the complete folder appears
            // under its final name in one step.
            fs::rename(staging, target, ec);
            if (ec) d.Error(target, "cannot be put in place: " + ec.message());
        }
        if (!d.errors.empty()) {
            fs::remove_all(staging, ec);
            return false;
        }
    }

    // One entry per channel, moved to the new version in place; other channels stay as they are.
    for (int32_t channel : channels) {
        // The first entry of the channel is updated where it stands and later duplicates are
        // erased. Publishing 1.1.0 to channel 1 turns (1, 1.0.0), (2, 1.0.0), (1, 0.9.0) into (1,
        // 1.1.0), (2, 1.0.0).
        auto it = std::find_if(list.begin(), list.end(), [&](const ChannelVersion& c) { return c.channel == channel; });
        if (it == list.end()) {
            list.push_back({channel, version});
            continue;
        }
        it->version = version;
        list.erase(std::remove_if(std::next(it), list.end(), [&](const ChannelVersion& c) { return c.channel == channel; }),
                   list.end());
    }
    // If this write fails, the version folder stays. The next run finds it, compares it with the
    // package and comes back to this step without copying anything.
    if (Status s = WriteFileAtomically(listPath, ChannelListJson(list)); !s) {
        d.errors.push_back(s.error());
        return false;
    }
    // The summary is filled on success only. For a version that was already there, the upload and
    // keep counts are 0.
    if (summary) {
        summary->version = version;
        summary->previous = previous;
        summary->channels = channels;
        summary->uploaded = uploaded;
        summary->kept = kept;
        summary->uploadedBytes = uploadBytes;
        summary->alreadyPublished = already;
    }
    return true;
}

}  // namespace Tovela::Pack
