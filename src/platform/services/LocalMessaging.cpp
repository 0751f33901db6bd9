/*
 * Runs a messaging client on one backend thread fed by two sources: jobs queued with Post and
 * connections on a Unix socket. Run drains the jobs, then sleeps in poll() until a byte in the
 * wake pipe or a new connection arrives. A connection goes through Serve, which reads the text,
 * and Deliver, which hands the message to its handler or queues it until there is one.
 * Notification texts take another way: Deliver queues them and the frame hook passes them on from
 * the main thread. The mutex guards the queues and is released before a handler runs.
 */
#include "platform/services/LocalMessaging.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/services/PushSocket.h"
#include "platform/services/ServiceSettings.h"

namespace Engine {

using Tovela::Result;
using Tovela::Status;

namespace {

// Messages or notifications kept for a handler that is not there yet; beyond this the sender
// is told to try later rather than the client growing without bound.
constexpr size_t kMaxWaiting = 256;
// A sender must finish its message within this long.
constexpr int kReadDeadlineMs = 2000;

// Accepts 32 to 512 characters of letters, digits, '-', '_' and ':'. An empty or cut-off token
// file fails on length, which makes EnsureToken replace it.
bool PlainToken(const std::string& t) {
    if (t.size() < 32 || t.size() > 512) return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
              c == ':'))
            return false;
    return true;
}

// Resumes after partial sends and gives up silently on an error. MSG_NOSIGNAL matters because a
// sender that has already gone would otherwise end the process with SIGPIPE.
void WriteAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

template <class F, class... A>
void CallGuarded(const char* what, const F& f, const A&... args) {
    // A handler that throws must not take the backend's thread down with it.
    try {
        f(args...);
    } catch (const std::exception& e) {
        Log::Error(std::string("messaging: the ") + what + " handler failed: " + e.what());
    } catch (...) {
        Log::Error(std::string("messaging: the ") + what + " handler failed");
    }
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "UnavailableOther";
}

LocalMessaging::LocalMessaging(std::string dataDir) : dataDir_(std::move(dataDir)) {
    // Both ends are non-blocking: Run reads the pipe until it is empty, and Post must not stall
    // when it is full. A full pipe already holds bytes that will wake the thread, so a failed
    // write there loses nothing.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    hook_ = Runtime::Get().AddFrameHook(FramePhase::Pump, [this] { PumpNotifications(); });
    // Started last, in the constructor body, so every member Run touches is already initialized.
    thread_ = std::thread([this] { Run(); });
}

LocalMessaging::~LocalMessaging() {
    // The hook captures this, so it goes before anything else is torn down.
    Runtime::Get().RemoveFrameHook(hook_);
    // Set before the wake byte is written, so the woken thread sees it and leaves its loop. Jobs
    // still queued may be dropped.
    stop_ = true;
    if (wake_[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
    // The descriptors are closed only after the join, because the thread may be polling or
    // accepting on them until then.
    if (thread_.joinable()) thread_.join();
    int fd = listen_.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(socketPath().c_str());
    }
    for (int& w : wake_)
        if (w >= 0) ::close(w);
}

std::string LocalMessaging::socketPath() const { return PushSocketPath(dataDir_); }

// Jobs run in the order they were posted. The job is queued before the byte is written, so a
// thread woken by that byte finds it.
void LocalMessaging::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    if (wake_[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
}

bool LocalMessaging::Drain(double seconds) {
    struct Flag {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    // Shared with the job because the wait may time out first; the job can then still set the flag
    // after this call has returned.
    auto flag = std::make_shared<Flag>();
    // The queue is first in, first out, so when this job runs, those posted before it have
    // finished. On the backend's own thread the job could not run during the wait, so the call
    // would time out.
    Post([flag] {
        std::lock_guard lock(flag->m);
        flag->done = true;
        flag->cv.notify_all();
    });
    std::unique_lock lock(flag->m);
    return flag->cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return flag->done; });
}

void LocalMessaging::Run() {
    while (!stop_) {
        for (;;) {
            std::function<void()> job;
            {
                // Held only while one job is taken out, so the job itself may call Post without a
                // deadlock.
                std::lock_guard lock(mutex_);
                if (jobs_.empty()) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            CallGuarded("completion", job);
        }
        if (stop_) break;
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {listen_.load(), POLLIN, 0}};
        // Until Listen has stored a socket, only the wake pipe is polled.
        int n = fds[1].fd >= 0 ? 2 : 1;
        if (::poll(fds, static_cast<nfds_t>(n), -1) < 0 && errno != EINTR) break;
        // Emptied before the loop returns to the job queue. A byte read here had its job queued
        // first, so the next pass finds that job; a later Post writes a new byte and ends the next
        // poll().
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            while (::read(wake_[0], buffer, sizeof buffer) > 0) {}
        }
        if (n == 2 && (fds[1].revents & POLLIN)) {
            int client = ::accept4(fds[1].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // Connections are served one at a time, and jobs wait meanwhile. The read deadline
                // bounds how long a slow sender can hold up the thread.
                Serve(client);
                ::close(client);
            }
        }
    }
}

void LocalMessaging::Serve(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    // The kernel supplies the peer's user id, so it does not depend on anything the sender writes.
    // It is checked before any message bytes are read.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
        WriteAll(fd, "refused: the sender runs as another user\n");
        return;
    }
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadDeadlineMs);
    char buffer[4096];
    for (;;) {
        // The time left counts down to one deadline for the whole message. If 1500 ms have passed,
        // the next poll() waits at most 500 ms, so sending a byte now and then does not extend the
        // limit.
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0) {
            WriteAll(fd, "refused: the message did not end within " + std::to_string(kReadDeadlineMs / 1000) +
                             " s (the sender must close its side after the message)\n");
            return;
        }
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        // There is no length prefix: recv() returning 0, once the sender has closed its side,
        // marks the end of the message.
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        // Checked after each chunk, so the text exceeds the limit by at most one buffer, 4096
        // bytes, before it is refused.
        if (text.size() > kMaxPushMessageBytes) {
            WriteAll(fd, "refused: the message is larger than " + std::to_string(kMaxPushMessageBytes) + " bytes\n");
            return;
        }
    }
    WriteAll(fd, Deliver(text) + "\n");
}

std::string LocalMessaging::Deliver(std::string_view json) {
    auto parsed = ParsePushMessage(json);
    if (!parsed) return "refused: " + parsed.error();
    PushMessage message = std::move(parsed).value();
    std::function<void(const MessageReceivedEventArgs&)> handler;
    {
        std::lock_guard lock(mutex_);
        // Both limits are tested before either queue changes, so a refused message leaves nothing
        // half stored and the sender can repeat it whole. With 256 notifications waiting, the next
        // message that carries one is refused, even if a message handler is set.
        if (message.Notification && notifications_.size() >= kMaxWaiting)
            return "refused: the client is not taking notifications yet; try again later";
        if (!messageHandler_ && undelivered_.size() >= kMaxWaiting)
            return "refused: the client is not taking messages yet; try again later";
        if (message.Notification) notifications_.push_back(*message.Notification);
        // Copied under the lock and called after it is released, so the handler may itself set a
        // new handler.
        if (messageHandler_) handler = messageHandler_;
        else undelivered_.push_back(message);
    }
    // The sender gets "ok" even if the handler throws, since CallGuarded only logs that.
    if (handler) CallGuarded("message", handler, MessageReceivedEventArgs{std::move(message)});
    return "ok";
}

void LocalMessaging::PumpNotifications() {
    // Without a handler the texts stay queued, up to the limit Deliver enforces, and go out in the
    // first pump after one is set.
    if (!notificationHandler_) return;
    std::deque<std::string> ready;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue at once keeps the lock short and lets the handler run without it.
        ready.swap(notifications_);
    }
    for (const auto& text : ready) notificationHandler_(text);
}

// Returns the cached token, else the stored one, else makes and stores a new one. A failure caches
// nothing, so the next call tries again. It takes no lock because it is called only from posted
// jobs.
Result<std::string> LocalMessaging::EnsureToken() {
    if (!token_.empty()) return token_;
    namespace fs = std::filesystem;
    const std::string path = dataDir_ + "/" + ServiceSettings::Get().tokenFileName;
    auto readStored = [&path]() -> std::string {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string t = s.str();
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
        return t;
    };
    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::string stored = readStored();
        if (PlainToken(stored)) return token_ = stored;
        // A damaged store gets a new token: the old one cannot be recovered anyway.
        Log::Warning("messaging: the stored registration token in " + dataDir_ + " is damaged; making a new one");
        fs::remove(path, ec);
    }
    fs::create_directories(dataDir_, ec);
    const std::string fresh = RandomHex(32);
    const std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." + RandomHex(4);
    // The token is written under a private name first, so another process never reads a
    // half-written token at the final path. O_EXCL refuses an existing file, and 0600 keeps other
    // users out from the start.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Result<std::string>::Fail("cannot write " + temp + ": " + std::strerror(errno));
    std::string line = fresh + "\n";
    // fsync() comes before the link, so the final name is not given to data that has yet to reach
    // the disk.
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        return Result<std::string>::Fail("cannot write " + temp);
    }
    // link() fails when the name exists: of two processes making a token at once, one wins and
    // the other takes the winner's.
    int linked = ::link(temp.c_str(), path.c_str());
    // Saved at once because the unlink() that follows may overwrite errno.
    int linkError = errno;
    ::unlink(temp.c_str());
    if (linked == 0) return token_ = fresh;
    if (linkError == EEXIST) {
        std::string stored = readStored();
        if (PlainToken(stored)) return token_ = stored;
    }
    return Result<std::string>::Fail("cannot store " + path + ": " + std::strerror(linkError));
}

// The token store is the one dependency tested: a token that can be read or made means Available.
void LocalMessaging::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    Post([this, done = std::move(done)] {
        auto token = EnsureToken();
        if (!token) Log::Error("messaging: " + token.error());
        if (done) done(token ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
    });
}

void LocalMessaging::SetTokenReceived(std::function<void(const TokenReceivedEventArgs&)> handler) {
    {
        std::lock_guard lock(mutex_);
        tokenHandler_ = handler;
    }
    // A null handler clears the stored one and queues no job.
    if (!handler) return;
    Post([this, handler = std::move(handler)] {
        auto token = EnsureToken();
        if (!token) {
            Log::Error("messaging: " + token.error());
            return;
        }
        handler(TokenReceivedEventArgs{token.value()});
    });
}

void LocalMessaging::SetMessageReceived(std::function<void(const MessageReceivedEventArgs&)> handler) {
    {
        std::lock_guard lock(mutex_);
        messageHandler_ = handler;
    }
    // From here on Deliver calls the new handler directly. The job below hands over what was
    // queued earlier, on the same thread as Deliver, so the two do not run the handler at once.
    if (!handler) return;
    Post([this, handler = std::move(handler)] {
        std::deque<PushMessage> waiting;
        {
            std::lock_guard lock(mutex_);
            waiting.swap(undelivered_);
        }
        for (auto& m : waiting) CallGuarded("message", handler, MessageReceivedEventArgs{std::move(m)});
    });
}

void LocalMessaging::RequestPermission(std::function<void(bool)> done) {
    // Posted rather than called here, so the completion runs on the backend's thread like the
    // others.
    Post([done = std::move(done)] {
        if (done) done(true);
    });
}

void LocalMessaging::GetToken(std::function<void(const std::string&)> done) {
    Post([this, done = std::move(done)] {
        auto token = EnsureToken();
        if (!token) Log::Error("messaging: " + token.error());
        // On failure the completion still runs, with an empty string.
        if (done) done(token ? token.value() : std::string());
    });
}

void LocalMessaging::SetNotificationReceived(std::function<void(const std::string&)> handler) {
    notificationHandler_ = std::move(handler);
}

Status LocalMessaging::Listen() {
    // A repeated call succeeds and leaves the open socket as it is.
    if (listen_.load() >= 0) return {};
    const std::string path = socketPath();
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    UnixSocketAddress addr(path);
    if (!addr.ok()) return Status::Fail(addr.error());

    if (std::filesystem::exists(path, ec)) {
        // A socket left by a client that ended is stale; one that answers belongs to a live one.
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool live = probe >= 0 && ::connect(probe, addr.get(), addr.size()) == 0;
        if (probe >= 0) ::close(probe);
        if (live) return Status::Fail("another client already listens on " + path);
        ::unlink(path.c_str());
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Status::Fail(std::string("cannot make a socket: ") + std::strerror(errno));
    // bind() creates the socket file and fails if the name is taken, which is why a stale one is
    // removed above.
    if (::bind(fd, addr.get(), addr.size()) != 0) {
        std::string why = std::strerror(errno);
        ::close(fd);
        return Status::Fail("cannot open " + path + ": " + why);
    }
    // Nobody can connect before listen(), so narrowing the mode here leaves no window.
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        std::string why = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return Status::Fail("cannot listen on " + path + ": " + why);
    }
    // Stored only once listen() has succeeded, so the thread does not poll a half-prepared socket.
    listen_ = fd;
    Post([] {});  // the thread picks up the new socket at its next wake-up
    return {};
}

}  // namespace Engine
