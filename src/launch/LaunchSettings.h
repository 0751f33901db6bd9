// Build settings of the launch layer: values a build may change without touching code. The
// defaults are the shipped ones. The attribution token here is a credential-like value: it is
// passed to the attribution service and never written to a log.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tovela {

struct LaunchSettings {
    // Adjust app token used when "config.bytes" names none (or cannot be read).
    std::string defaultAdjustToken = "tqhrzuvo5k2b";
    // Update domains of a configuration without "updateUrls". Placeholders on a closed loopback
    // port: a build that ships real domains sets them here; until then a configuration must
    // name its server ("updateUrls", or "updateUrl" with an empty "updateUrls" list).
    std::vector<std::string> defaultUpdateUrls = {"http://127.0.0.1:9/update-domain-1",
                                                  "http://127.0.0.1:9/update-domain-2",
                                                  "http://127.0.0.1:9/update-domain-3"};

    // A downloaded file whose size or digest differs from its record is fetched again at most
    // this many times in a run before the file counts as failed.
    int maxDigestRetries = 3;
    // This many HTTP errors (status >= 400) in a row for one file end its download as failed.
    int maxConsecutiveHttpErrors = 10;
    // Network failures retry without limit; every this many attempts a warning names the file.
    int networkWarningEvery = 20;
    // Network-error retries of one file wait longer each time: from the first wait, doubling,
    // at most the longest. Each wait is drawn from [(1 - jitter) x, x] for the wait x due, so
    // clients that failed together do not come back together. Any byte of progress starts the
    // waits over. Seconds on the engine's clock (frames on the stepped clock of tests).
    float retryFirstWaitSeconds = 0.5f;
    float retryLongestWaitSeconds = 30.f;
    float retryJitter = 0.5f;
    // A broken transfer of a file at least this large asks only for the rest (Range / If-Range).
    unsigned long long resumeFrom = 1024 * 1024;

    // Before an update or a game download, the bytes to download plus this margin must fit in
    // the free space of the writable data directory: `freeSpaceMarginPercent` of the bytes and
    // `freeSpaceMarginBytes` more.
    unsigned freeSpaceMarginPercent = 10;
    unsigned long long freeSpaceMarginBytes = 16ull * 1024 * 1024;
    // The free bytes of the file system holding `folder`, or none when it cannot be told (then
    // nothing is refused). The shipped probe asks statvfs; tests put a small disk here.
    std::function<std::optional<unsigned long long>(const std::string& folder)> freeSpaceProbe;

    // The statvfs probe: bytes available to an unprivileged writer.
    static std::optional<unsigned long long> StatvfsFreeBytes(const std::string& folder);

    static LaunchSettings& Get();
    // Back to the shipped defaults (tests).
    static void Restore();
};

}  // namespace Tovela
