// The mechanics shared by the per-file download tasks: where a record is fetched from and
// stored to, one request at a time with retries on the update manager, the retry budget, and
// the verified landing. The task kinds wrap one each and add their own callbacks and byte counts.
//
// A fetch is driven by `Advance()` once per frame; it reports `Stored` or `Failed` exactly once,
// then it is finished. Retries wait on the update manager's component, so they stop with it.
// Every attempt at the file shares one landing, so an attempt that breaks after some bytes of a
// large file leaves them for the next one to continue (FileLanding). Network-error retries back
// off (FetchAttempts); any byte of progress in the failed attempt starts the waits over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "launch/EUpdateError.h"
#include "launch/FetchAttempts.h"
#include "launch/FileLanding.h"
#include "launch/VersionFileInfo.h"
#include "platform/engine/Task.h"

namespace Engine {
class WebRequest;
}

namespace Tovela {

class FileFetch : public std::enable_shared_from_this<FileFetch> {
public:
    struct Options {
        float retryMinSeconds = 0.15f;
        float retryMaxSeconds = 0.35f;
        // The launch-time update reads from the package data directory in package-only mode.
        bool launchTimeUpdate = false;
    };
    enum class Step { Running, Stored, Failed };

    explicit FileFetch(Options options) : options_(options) {}

    // Remote URL of a record: platform path / version folder (or the newest version when the
    // record names none) / path; the package data directory instead in package-only mode for
    // the launch-time update.
    static std::string RemoteUrlOf(const VersionFileInfo& info, bool launchTimeUpdate);
    // True when RemoteUrlOf names a file of the package rather than the server.
    static bool ReadsPackage(bool launchTimeUpdate);
    // Joins with exactly one "/" between the parts.
    static std::string Join(const std::string& base, const std::string& rest);
    // Where a record lands under the writable data directory, or none (with an error line).
    static std::optional<std::string> LocalPathOf(const VersionFileInfo& info);

    // Merges an arrived record into the update manager's local manifest (in memory).
    static void RecordInLocal(const VersionFileInfoPtr& info);

    // Starts the fetch of `info` afresh, replacing any earlier request and what it kept.
    void Start(VersionFileInfoPtr info);
    Step Advance();

    // A request is on its way (not done and no retry waiting).
    bool Transferring() const;
    // Bytes of the file received so far: what earlier attempts kept and this one added.
    uint64_t BytesSoFar() const;
    // Body bytes received over every attempt (a measure of what the retries cost).
    uint64_t receivedBytes() const { return landing_ ? landing_->receivedBytes() : 0; }
    int attempts() const { return attempts_.attempts(); }
    bool IsDone() const;
    uint64_t storedSize() const { return storedSize_; }
    EUpdateError failure() const { return failure_; }
    const VersionFileInfoPtr& info() const { return info_; }
    const std::string& url() const { return url_; }
    const std::shared_ptr<Engine::WebRequest>& request() const { return request_; }

private:
    static Engine::Task RetryLater(std::shared_ptr<FileFetch> self, VersionFileInfoPtr info, float seconds);
    void Attempt();
    Step Retry(FetchAttempts::Verdict verdict, const std::string& why, bool backOff);

    Options options_;
    VersionFileInfoPtr info_;
    std::string url_;
    // Declared before the request: a request still in flight is ended before its landing goes.
    std::unique_ptr<FileLanding> landing_;
    std::shared_ptr<Engine::WebRequest> request_;
    uint64_t receivedAtAttempt_ = 0;
    FetchAttempts attempts_;
    bool retryPending_ = false;  // a retry has been scheduled for the failed request
    bool refused_ = false;       // the record's path may not be written
    bool readsPackage_ = false;  // the source is a file of the package, not the server
    EUpdateError failure_ = EUpdateError::None;
    uint64_t storedSize_ = 0;
};

}  // namespace Tovela
