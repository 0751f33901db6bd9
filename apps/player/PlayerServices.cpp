/*
 * Gives the command line its access to the outside services. PrintEvents is a report on its own:
 * it reads the journal of a data directory, prints it and returns an exit code. StartServices
 * prepares a run instead, handing over the page address first and then opening the push socket,
 * and its result tells the caller whether to go on.
 */
#include "PlayerServices.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "PlayerOptions.h"
#include "platform/services/LocalMessaging.h"
#include "platform/services/ServiceJournal.h"
#include "services/FireBaseMgr.h"
#include "services/WebGLManager.h"
#include "services/WebGLReceiver.h"

namespace Tovela::Player {

namespace {

// The whole seconds go through the calendar conversion and the rest is appended as milliseconds,
// cut off rather than rounded: 1.5 gives 1970-01-01T00:00:01.500Z.
std::string Utc(double unixSeconds) {
    std::time_t whole = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>((unixSeconds - static_cast<double>(whole)) * 1000));
    return std::string(text) + millis;
}

}  // namespace

int PrintEvents(const std::string& dataDir) {
    std::error_code ec;
    // The absolute path is what the messages name, so a relative argument shows where it really
    // pointed.
    std::string dir = std::filesystem::absolute(dataDir, ec).string();
    Engine::ServiceJournal journal(Engine::ServiceJournal::PathIn(dir));
    // A directory without a journal is a normal answer with exit code 0; a journal that cannot be
    // opened or read gives 2.
    if (!std::filesystem::exists(journal.path(), ec)) {
        std::printf("tovela-player: no services journal in %s (nothing was reported yet)\n", dir.c_str());
        return 0;
    }
    if (Tovela::Status opened = journal.Open(true); !opened) {
        std::fprintf(stderr, "tovela-player: %s\n", opened.error().c_str());
        return 2;
    }
    auto events = journal.Events();
    auto calls = journal.Calls();
    // Both lists are read before anything is printed, so a failed read leaves no half report on
    // the output.
    if (!events || !calls) {
        std::fprintf(stderr, "tovela-player: %s\n", (!events ? events.error() : calls.error()).c_str());
        return 2;
    }
    std::printf("attribution events (%zu):\n", events.value().size());
    for (const auto& e : events.value()) {
        std::string line = "  " + Utc(e.time) + "  " + e.service + "  " + e.kind;
        if (!e.event.empty()) line += "  " + e.event;
        // Revenue is optional, and the currency is printed only along with it. The %g format drops
        // trailing zeros, so 4.50 shows as 4.5.
        if (e.revenue) {
            char amount[64];
            std::snprintf(amount, sizeof amount, "%g", *e.revenue);
            line += std::string("  revenue ") + amount + " " + e.currency;
        }
        if (!e.parameters.empty()) line += "  " + Engine::ServiceJournal::PairsToJson(e.parameters);
        std::printf("%s\n", line.c_str());
    }
    std::printf("platform calls (%zu):\n", calls.value().size());
    for (const auto& c : calls.value()) {
        std::printf("  %s  %s  %s  %s  %s\n", Utc(c.time).c_str(), c.action.c_str(), c.target.c_str(),
                    Engine::ServiceJournal::PairsToJson(c.details).c_str(), c.outcome.c_str());
    }
    return 0;
}

bool StartServices(const PlayerOptions& options) {
    if (!options.pageUrl.empty()) {
        WebGLManager* manager = WebGLManager::Instance();
        // An existing receiver is reused, so a second component is not added to the manager's
        // object.
        if (!manager->receiver) manager->receiver = manager->gameObject()->AddComponent<WebGLReceiver>();
        manager->receiver->OnUrlCallback(options.pageUrl);
    }
    if (options.pushListen) {
        auto messaging = Engine::MessagingServices::Local();
        if (Tovela::Status listening = messaging->Listen(); !listening) {
            std::fprintf(stderr, "tovela-player: --push-listen: %s\n", listening.error().c_str());
            return false;
        }
        // The manager registers for messages on its first frame, as an app's first scene has it.
        FireBaseMgr::Instance();
        std::printf("tovela-player: listening for push messages on %s\n", messaging->socketPath().c_str());
        // Output to a pipe is buffered in blocks; without the flush, a program waiting for this
        // line might not see it until much later.
        std::fflush(stdout);
    }
    return true;
}

}  // namespace Tovela::Player
