// The local messaging backend: a real client with its own thread, for desktops and tests.
//
// - Registration token: made once from 32 random bytes, stored in the writable data directory
//   ("messaging_token", readable by the user only) and the same for every run on that
//   directory. Two processes starting on one directory at once still agree: the file is
//   created with a hard link that only one of them wins.
// - Dependencies: "available" when the token store works, otherwise UnavailableOther.
// - Permission: always granted.
// - Delivery: `Listen()` opens a Unix socket in the data directory ("push.sock", user only);
//   `tovela-push DATA_DIR JSON` (PushSocket.h) sends one message per connection and gets
//   "ok" or the reason it was refused. Only processes of the same user may send. A valid
//   message goes to the message handler on this backend's thread; its notification text, if
//   any, goes to the notification handler on the main thread.
//
// Everything the backend calls runs on its own thread except the notification handler, which the
// frame loop's pump phase calls.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services/MessagingBackend.h"
#include "util/Result.h"

namespace Engine {

class LocalMessaging : public MessagingBackend {
public:
    explicit LocalMessaging(std::string dataDir);
    ~LocalMessaging() override;
    LocalMessaging(const LocalMessaging&) = delete;
    LocalMessaging& operator=(const LocalMessaging&) = delete;

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void SetTokenReceived(std::function<void(const TokenReceivedEventArgs&)> handler) override;
    void SetMessageReceived(std::function<void(const MessageReceivedEventArgs&)> handler) override;
    void RequestPermission(std::function<void(bool granted)> done) override;
    void GetToken(std::function<void(const std::string& token)> done) override;
    void SetNotificationReceived(std::function<void(const std::string& text)> handler) override;

    // Opens the delivery socket. Fails when the path is too long for a socket, another client
    // listens there already, or the socket cannot be made.
    Tovela::Status Listen();
    std::string socketPath() const;
    const std::string& dataDir() const { return dataDir_; }

    // Waits (at most `seconds`) until the backend's thread has run everything handed to it
    // before this call. False on time-out. For tests and orderly shutdown.
    bool Drain(double seconds);
private:
    // Takes one message's JSON text: "ok", or "refused: " and the reason. Backend thread.
    std::string Deliver(std::string_view json);
    void Post(std::function<void()> job);
    void Run();
    void Serve(int fd);
    void PumpNotifications();
    Tovela::Result<std::string> EnsureToken();

    const std::string dataDir_;
    std::thread thread_;
    int wake_[2] = {-1, -1};
    std::atomic<int> listen_{-1};
    std::atomic<bool> stop_{false};
    int hook_ = -1;

    std::mutex mutex_;  // guards everything below up to the thread-only part
    std::deque<std::function<void()>> jobs_;
    std::function<void(const TokenReceivedEventArgs&)> tokenHandler_;
    std::function<void(const MessageReceivedEventArgs&)> messageHandler_;
    std::deque<PushMessage> undelivered_;  // messages that came before a message handler
    std::deque<std::string> notifications_;  // for the main thread

    // Main thread only.
    std::function<void(const std::string&)> notificationHandler_;

    // The backend's thread only.
    std::string token_;
};

}  // namespace Engine
