/*
 * Opens URLs with the desktop's opener command and writes each request to the service journal with
 * its outcome. OpenURL and ComposeSms go through Open, which starts a command only on a desktop
 * and only for text shaped like a URL; elsewhere the request is just recorded. Android messages
 * and shared text are recorded without a command. Each started command gets a detached thread that
 * reaps it and lowers a shared count, which WaitForCommands waits on.
 */
#include "platform/services/PlatformOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/services/ServiceJournal.h"
#include "platform/services/ServiceSettings.h"

extern char** environ;

namespace Engine {

namespace {

// Commands started and not yet ended; each has a waiter thread that reaps it.
struct Running {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
};

Running& Commands() {
    static Running r;
    return r;
}

bool IsDesktop() {
    auto p = Application::platform();
    return !Application::isMobilePlatform() && p != RuntimePlatform::WebGLPlayer;
}

// A URL has a scheme ("https:", "sms:", "whatsapp:"); it never starts with "-" (an option to
// the command) and holds no control characters.
bool LooksLikeUrl(const std::string& url) {
    if (url.empty() || url[0] == '-') return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(url[0])) return false;
    // Checks the rest of the scheme, up to the first colon: "whatsapp:" passes, while "my app:x"
    // fails at the space. What follows the colon is not examined here.
    for (size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!(alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
    }
    return true;
}

std::string FindCommand(const std::string& command) {
    if (command.empty()) return {};
    // A command with a slash is taken as a path and not searched for in PATH.
    if (command.find('/') != std::string::npos) return ::access(command.c_str(), X_OK) == 0 ? command : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The bound is inclusive so that the last entry ends the loop cleanly. For "/usr/bin:/bin", 13
    // characters long, start goes 0, 9, then 14, which stops it. Empty entries are skipped.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + command;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Starts `program url` without a shell; the outcome as the journal records it.
std::string Start(const std::string& url, TextPairs& details) {
    const std::string& command = ServiceSettings::Get().openerCommand;
    std::string program = FindCommand(command);
    // Added before the early return, so a "no opener" entry still names the command that was
    // looked for.
    details.emplace_back("command", command);
    if (program.empty()) return "no opener";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The command's standard input is /dev/null, so it cannot take input meant for this program.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // argv needs writable char pointers, hence the local copies. The URL is a single argument and
    // no shell parses it, so spaces, quotes or '&' in it have no special effect.
    std::string arg0 = command, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn() returns the error number itself instead of setting errno.
    if (rc != 0) return std::string("failed: ") + std::strerror(rc);
    {
        std::lock_guard lock(Commands().m);
        // Raised before the waiter thread exists, so a command that ends at once cannot lower the
        // count first.
        ++Commands().count;
    }
    // Waiting for the child keeps it from staying a zombie. The exit status is not used: "started"
    // says only that the launch worked.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        auto& r = Commands();
        std::lock_guard lock(r.m);
        --r.count;
        r.cv.notify_all();
    }).detach();
    return "started";
}

void Record(JournalCall call, const std::string& logLine) {
    Log::Info("PlatformOpener: " + logLine + " (" + call.outcome + ")");
    // The journal is written after the outcome is known. If that fails, the error is logged and
    // the caller is not told.
    Tovela::Status stored = ServiceJournal::Get().AppendCall(call);
    if (!stored) Log::Error("PlatformOpener: " + stored.error());
}

void Open(const std::string& action, const std::string& url, const std::string& logLine) {
    JournalCall call;
    call.action = action;
    call.target = url;
    call.details.emplace_back("platform", RuntimePlatformName(Application::platform()));
    // The order matters: off the desktop even malformed text is "recorded", and on it the check
    // runs before anything is started. Start also adds the command to the same details.
    if (!IsDesktop()) call.outcome = "recorded";
    else if (!LooksLikeUrl(url)) call.outcome = "refused: not a URL";
    else call.outcome = Start(url, call.details);
    Record(std::move(call), logLine);
}

}  // namespace

void PlatformOpener::OpenURL(const std::string& url) {
    Application::OpenURL(url);
    Open("open_url", url, "open " + url);
}

// On every platform this only logs and records the text; no command is started.
void PlatformOpener::ShareText(const std::string& text) {
    JournalCall call;
    call.action = "share_text";
    call.target = text;
    call.details.emplace_back("platform", RuntimePlatformName(Application::platform()));
    call.outcome = "recorded";
    Record(std::move(call), "share text " + text);
}

void PlatformOpener::ComposeSms(const std::string& phoneNumber, const std::string& message) {
    if (Application::platform() == RuntimePlatform::Android) {
        JournalCall call;
        call.action = "android_intent";
        // The number goes in as given, unlike in the URL below, where it is escaped.
        call.target = "smsto:" + phoneNumber;
        call.details = {{"platform", "Android"},
                        {"intent_class", "android.content.Intent"},
                        {"action_field", "ACTION_SENDTO"},
                        {"action", "android.intent.action.SENDTO"},
                        {"set_action", "setAction"},
                        {"uri_class", "android.net.Uri"},
                        {"uri_parse", "parse"},
                        {"set_data", "setData"},
                        {"put_extra", "putExtra"},
                        {"extra sms_body", message},
                        {"start", "currentActivity.startActivity"}};
        call.outcome = "recorded";
        std::string line = "Android intent android.intent.action.SENDTO " + call.target + " sms_body " + message;
        Record(std::move(call), line);
        return;
    }
    // For example, number "+1 555" and message "Hi you" give "sms:%2B1%20555?body=Hi%20you". An
    // empty message leaves out the "?body=" part.
    std::string url = "sms:" + EscapeDataString(phoneNumber);
    if (!message.empty()) url += "?body=" + EscapeDataString(message);
    Open("sms", url, "compose SMS " + url);
}

std::string PlatformOpener::EscapeDataString(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, so a multi-byte character gives several escapes: "é" in UTF-8 becomes
    // "%C3%A9". The unsigned type keeps bytes above 127 from becoming negative indexes into the
    // hex table.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool PlatformOpener::WaitForCommands(double seconds) {
    auto& r = Commands();
    std::unique_lock lock(r.m);
    // Returns true at once when nothing is running, and false if a command is still running when
    // the time is up. The commands themselves are left alone.
    return r.cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return r.count == 0; });
}

}  // namespace Engine
