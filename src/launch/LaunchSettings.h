// Build settings of the launch layer: values a build may change without touching code. The
// defaults are the shipped ones. The attribution token here is a credential-like value: it is
// passed to the attribution service and never written to a log.
#pragma once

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
    // Bodies at least this large stream to their temporary file instead of memory.
    unsigned long long streamToFileFrom = 256 * 1024;

    static LaunchSettings& Get();
    // Back to the shipped defaults (tests).
    static void Restore();
};

}  // namespace Tovela
