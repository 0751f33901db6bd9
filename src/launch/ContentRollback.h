// Keeps downloaded content whose scripts cannot start from bricking the app.
//
// After every script start the launcher reports whether `GameMain.Start` returned. Two starts
// in a row of the same downloaded content version that did not return make the next boot mark
// that version bad, remove the installed content (so the first-start copy installs the shipped
// content again) and start on the shipped content. An update check that is offered a version
// marked bad stays on what is installed ("no need update") until the server offers another
// version. The shipped content is never counted or marked: it is what the app falls back to.
//
// Both records live in the preference store, each in one key, so every change is one durable
// write and a kill can never leave a count that belongs to another version:
//   "contentStartFailures"  "<count> <version>": failed starts in a row of that version
//   "badContentVersions"    the versions marked bad, one per line
// A start is counted only once it has ended: a kill while the scripts start (or between boots)
// counts nothing, so it can cost a rollback that was due but never marks good content bad.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

namespace Tovela {

class ContentRollback {
public:
    static constexpr const char* kFailuresKey = "contentStartFailures";
    static constexpr const char* kBadVersionsKey = "badContentVersions";
    static constexpr int kFailedStartsBeforeRollback = 2;

    // The launcher, once a script start has ended: `returned` tells whether `GameMain.Start`
    // ran to its end. A start that returned clears the count.
    static void StartEnded(bool returned);

    // The launcher, before the first-start check: when the installed (downloaded) content
    // failed its last starts or is marked bad, marks it bad and removes it, so that the check
    // answers that the shipped content must be copied. True when it removed content.
    static bool RollBackIfFailing();

    // The update check, offered `offered` while `installed` is installed: true (with the log
    // line "content <offered> failed to start before; staying on <installed>") when the
    // offered version is marked bad, so the check answers that no update is needed.
    static bool RefusesUpdate(const std::string& offered, const std::string& installed);

    static bool IsBad(const std::string& version);
    static std::vector<std::string> BadVersions();
    // Failed starts in a row of `version` (0 when the count belongs to another version).
    static int FailedStarts(const std::string& version);
};

}  // namespace Tovela
