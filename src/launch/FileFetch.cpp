/*
 * Carries one manifest record from its URL to its place on disk. `Start` resolves target and URL,
 * creates the landing and sends the first request; `Advance`, polled by the owner, sorts the
 * finished request into a disk, network, HTTP or content outcome. A failure worth repeating goes
 * through `Retry`, which schedules `RetryLater` on the update manager, and that sends a new
 * request into the same landing.
 */
#include "launch/FileFetch.h"

#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/web/WebRequest.h"
#include "util/ContentPath.h"

using Engine::Log;

namespace Tovela {

// Looks at one character on each side of the seam: "a/" and "/b" give "a/b", "a" and "b" give the
// same. An empty part adds no slash.
std::string FileFetch::Join(const std::string& base, const std::string& rest) {
    if (base.empty()) return rest;
    if (rest.empty()) return base;
    bool slashEnd = base.back() == '/';
    bool slashStart = rest.front() == '/';
    if (slashEnd && slashStart) return base + rest.substr(1);
    if (slashEnd || slashStart) return base + rest;
    return base + "/" + rest;
}

bool FileFetch::ReadsPackage(bool launchTimeUpdate) {
    return launchTimeUpdate && UpdateManager::Instance()->GameParam != "all";
}

std::string FileFetch::RemoteUrlOf(const VersionFileInfo& info, bool launchTimeUpdate) {
    auto* manager = UpdateManager::Instance();
    if (ReadsPackage(launchTimeUpdate)) return Join(Engine::Application::streamingAssetsPath(), info.path);
    const std::string& version = info.version.empty() ? manager->latestVersion : info.version;
    return Join(Join(manager->GetRemotePlatformPath(), version), info.path);
}

std::optional<std::string> FileFetch::LocalPathOf(const VersionFileInfo& info) {
    auto path = ContentPath::Resolve(Engine::Application::persistentDataPath(), info.path);
    if (!path) {
        Log::Error("refused to store \"" + info.path + "\": " + path.error());
        return std::nullopt;
    }
    return std::move(path).value();
}

void FileFetch::RecordInLocal(const VersionFileInfoPtr& info) {
    auto* manager = UpdateManager::Instance();
    // Loads the manifest when no one has yet, so the record is merged into the existing list and
    // not into a null pointer.
    if (!manager->localVersionInfo) manager->localVersionInfo = GloablVersionTool::EnsureLocalVersion();
    manager->localVersionInfo->UpdateVersionFileInfo(info);
}

void FileFetch::Start(VersionFileInfoPtr info) {
    info_ = std::move(info);
    retryPending_ = false;
    // The request goes before the landing, because its body sink holds a plain pointer to that
    // landing.
    request_.reset();
    landing_.reset();
    auto target = LocalPathOf(*info_);
    if (!target) {
        // No request exists on this path; the next `Advance` reports the failure, so the owner
        // hears it the same way as others.
        refused_ = true;
        return;
    }
    url_ = RemoteUrlOf(*info_, options_.launchTimeUpdate);
    readsPackage_ = ReadsPackage(options_.launchTimeUpdate);
    // The body's file work runs on the writer threads: the frame that pumps the transfers stays short.
    landing_ = std::make_unique<FileLanding>(*target, info_->size, true);
    Attempt();
}

void FileFetch::Attempt() {
    retryPending_ = false;
    request_.reset();
    // Remembers the running total so `Advance` can tell whether this attempt alone brought any
    // bytes.
    receivedAtAttempt_ = landing_->receivedBytes();
    request_ = Engine::WebRequest::Get(url_);
    // Must precede the send: it sets the body sink and, for a resume, the range headers.
    landing_->Prepare(*request_);
    request_->SendWebRequest();
}

bool FileFetch::Transferring() const { return request_ && !retryPending_ && !request_->IsDone(); }

// The count can fall: when the server sends the whole file again, the kept bytes restart at 0.
uint64_t FileFetch::BytesSoFar() const { return landing_ ? landing_->keptBytes() : 0; }

bool FileFetch::IsDone() const { return request_ && request_->IsDone(); }

FileFetch::Step FileFetch::Retry(FetchAttempts::Verdict verdict, const std::string& why, bool backOff) {
    if (attempts_.ShouldWarn() || verdict == FetchAttempts::Verdict::GiveUp) {
        Log::Warning("download of " + info_->path + " failed (attempt " + std::to_string(attempts_.attempts()) +
                     "): " + why + (verdict == FetchAttempts::Verdict::GiveUp ? "; giving up" : "; retrying"));
    }
    if (verdict == FetchAttempts::Verdict::GiveUp) {
        failure_ = attempts_.failure();
        request_.reset();
        return Step::Failed;
    }
    // The failed request is still held and still done; without this flag `Advance` would count the
    // same failure again on the next frame.
    retryPending_ = true;
    float wait = backOff ? attempts_.NextNetworkWait()
                         : Engine::Random::Range(options_.retryMinSeconds, options_.retryMaxSeconds);
    // The shared pointer keeps this fetch alive through the wait, even if its owner lets go of it.
    UpdateManager::Instance()->StartTask(RetryLater(shared_from_this(), info_, wait));
    return Step::Running;
}

Engine::Task FileFetch::RetryLater(std::shared_ptr<FileFetch> self, VersionFileInfoPtr info, float seconds) {
    co_await Engine::WaitForSeconds(seconds);
    // The record may have been started afresh meanwhile; then this retry is not its own.
    if (self->info_ == info && self->retryPending_) self->Attempt();
}

FileFetch::Step FileFetch::Advance() {
    if (refused_) {
        failure_ = EUpdateError::NetError;
        return Step::Failed;
    }
    if (!request_ || retryPending_ || !request_->IsDone()) return Step::Running;
    // Asked only once the request is done, since it waits for the queued writes to finish. It
    // comes before the network check because a refused write also stops the transfer.
    if (landing_->diskRefused()) {
        // The disk, not the network, failed: waiting does not bring the space back.
        Log::Error("cannot store " + landing_->target() + ": " + landing_->writeError());
        // The enum has no code for a disk fault, so it is reported as `NetError`.
        failure_ = EUpdateError::NetError;
        request_.reset();
        return Step::Failed;
    }
    if (request_->isNetworkError()) {
        if (readsPackage_) return Retry(attempts_.OnUnreadableLocalFile(), request_->error(), false);
        // Any byte of progress shows the way works again: the waits start over.
        if (landing_->receivedBytes() > receivedAtAttempt_) attempts_.OnProgress();
        return Retry(attempts_.OnNetworkError(), request_->error(), true);
    }
    if (request_->isHttpError()) {
        // A 416 or a proxy's error page: what was kept no longer counts.
        landing_->Forget();
        return Retry(attempts_.OnHttpError(), request_->error(), false);
    }
    std::string detail;
    switch (landing_->Land(*request_, info_.get(), &detail)) {
        case FileLanding::Result::Stored:
            storedSize_ = landing_->landedSize();
            request_->TakeData();
            return Step::Stored;
        // `Land` has already dropped the temporary file and its validator, so the next attempt
        // starts from the first byte.
        case FileLanding::Result::Mismatch:
            return Retry(attempts_.OnMismatch(), "the bytes do not match the manifest (" + detail + ")", false);
        // Closing the file or moving it into place can still fail after every byte has matched;
        // this ends the fetch without a retry.
        case FileLanding::Result::WriteFailed:
            Log::Error("cannot store " + landing_->target() + ": " + detail);
            failure_ = EUpdateError::NetError;
            request_.reset();
            return Step::Failed;
    }
    return Step::Running;
}

}  // namespace Tovela
