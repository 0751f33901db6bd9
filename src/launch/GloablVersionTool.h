// The process-wide manifests and the operations on them: reading the local manifest, parsing a
// server or packaged one, the comparisons that pick the files to download, merging one arrived
// file, saving the local manifest, and the first-start check.
//
// Saving is crash-safe: the manifest is written to a temporary file, flushed and renamed over
// "versions.csv", after the files it names have been made durable. A reader therefore sees the
// old manifest or the new one, and every file either one names is complete.
//
// Main thread only (the manifests are plain shared state).
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "launch/EUpdateError.h"
#include "launch/VersionInfo.h"
#include "util/Result.h"

namespace Tovela {

// The local manifest read on a helper thread while the caller goes on: the update check reads
// it while its requests are in flight, instead of in the frame their answer arrives. The
// helper also builds the manifest's index. Only the file is touched there; `Take` (main
// thread) waits for it and answers as `ReadLocalVersion` does, setting what that sets. When
// the process-wide local manifest was read or set in the meantime (a game download merged into
// it), `Take` answers that one and drops the helper's read, which may predate its merges.
// Dropping the read untaken waits for the helper and discards its manifest.
class LocalVersionRead {
public:
    // A manifest file as read: `opened` is false when it could not be opened.
    struct FileRead {
        bool opened = false;
        VersionInfo::ParseResult parsed;
    };

    LocalVersionRead() = default;  // nothing started
    explicit LocalVersionRead(const std::string& dir);
    bool started() const { return read_.valid(); }
    Result<VersionInfoPtr> Take();

private:
    std::string path_;
    VersionInfoPtr startedWith_;  // the process-wide local manifest when the read began
    std::future<FileRead> read_;
};

class GloablVersionTool {
public:
    static VersionInfoPtr localVersionInfo;
    static VersionInfoPtr remoteVersionInfo;
    static std::function<void(const VersionInfoPtr&)> callBack;

    // Reads dir + "/versions.csv". A failure when the file is missing or its first line is; a
    // later bad line also fails, but the records before it are kept in `localVersionInfo`
    // (what they miss is simply downloaded again).
    static Result<VersionInfoPtr> ReadLocalVersion(const std::string& dir);
    // The same read started on a helper thread; see `LocalVersionRead`.
    static LocalVersionRead StartReadLocalVersion(const std::string& dir) { return LocalVersionRead(dir); }
    // Parses manifest text into `remoteVersionInfo` (same failure rules). On a failure
    // `remoteVersionInfo` is left as it was. The text becomes the manifest's storage: move it in
    // when it is not needed afterwards.
    static Result<VersionInfoPtr> ToRemoteVersionInfo(std::string content);
    // The version a manifest's first line names, without reading its records; empty when the
    // text has no readable first line. A captive portal's or a proxy's page fails this test
    // before anything else is read.
    static std::string ManifestVersionOf(std::string_view content);
    // Package-only mode: reads the packaged manifest and hands it to `cb`. On a failure it logs,
    // `cb` is not called, and `onFail` (when given) hears HttpUrlError for a manifest that could
    // not be read or JosonError for one that does not parse.
    static void ReadStreamingAssetsVersion(std::function<void(const VersionInfoPtr&)> cb,
                                           std::function<void(EUpdateError)> onFail = nullptr);

    static VersionFileQueuePtr GetNeedDownLoad(uint64_t& total);
    static VersionFileQueuePtr GetGameNeedDownLoad(const std::string& gameName, uint64_t& total);
    static VersionFileQueuePtr GetNeedDownLoadWebgl(uint64_t& total);
    static VersionFileInfoPtr GetRemoreVersionFileInfo(const std::string& fileName);

    // The local manifest to merge into: the one in memory, else the one on disk, else an empty
    // one (nothing installed is readable). Its index is built. Never null.
    static VersionInfoPtr EnsureLocalVersion();

    // Merges the record into `localVersionInfo` and saves it.
    static void UpdateLocalVersion(const VersionFileInfoPtr& info);

    // Writes `info` as the local manifest (writable data directory + "/versions.csv"), formatted
    // and written a piece at a time. False, with an error line, when it cannot be written; the
    // old manifest is then untouched.
    static bool SaveLocalVersion(const VersionInfo& info);
    // Writes `info` without the records of `paths` that differ from `replacements` (the files
    // about to be replaced): a crash while they are being replaced then leaves a manifest that
    // only names files still complete on disk. In memory nothing changes.
    static bool SaveLocalVersionExcept(const VersionInfo& info, const VersionFileQueue& replacements);

    // True when the shipped content must be copied into the writable data directory.
    static bool NeedCopy();

    // Drops both manifests and the callback (tests and restarts of the process state).
    static void Clear();
};

}  // namespace Tovela
