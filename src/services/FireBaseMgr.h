// The push-messaging manager. On its first frame it asks the messaging backend
// (platform/services/MessagingBackend.h) to check its platform dependencies and, when they are
// available, registers for registration tokens and messages. Notification texts the platform
// delivers go to the scripts' `GameMain.OnReceivedMessage`, as a string value.
//
// Threads: `OnTokenReceived`, `OnMessageReceived` and the dependency check's continuation run
// on the backend's own thread. They only log and store the token, under a lock, so the main
// thread reads either the old or the new token whole. `onGetToken` (often a script function) is
// called on the main thread: at once when `OnTokenReceived` is called there, otherwise in the
// next frame. Everything else is main thread only.
//
// The registration token is never written to a log.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/Task.h"
#include "platform/services/MessagingBackend.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class FireBaseMgr : public MonoSingleton<FireBaseMgr> {
public:
    std::function<void(const std::string&)> onGetToken;

    Engine::Task RequestPermissionAsync();
    Engine::Task GetTokenAsync();

    // `token`: the device's registration token ("" until one arrived).
    std::string GetToken() const;
    void SetToken(const std::string& value);

    void OnTokenReceived(Engine::Object* sender, const Engine::TokenReceivedEventArgs& args);
    void OnMessageReceived(Engine::Object* sender, const Engine::MessageReceivedEventArgs& args);
    // Hands a notification's text to `GameMain.OnReceivedMessage`. Before the scripts can take
    // it (no environment yet, or no such function), it is kept and handed over in the first
    // frame they can.
    void OnReceivedMessage(const std::string& titleAndContent);

    // How the script host calls `GameMain.OnReceivedMessage`: false when it cannot yet. The
    // script API registrations install it (the host sits above this library).
    static inline std::function<bool(const std::string&)> scriptReceiver;

    // The dependency check's outcome once it finished; for tests and diagnostics.
    bool dependencyCheckDone() const { return shared_->checked.load(); }
    bool messagingRegistered() const { return shared_->registered.load(); }
    size_t pendingNotifications() const { return pendingNotifications_.size(); }

    void Init() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // What the backend's thread may touch; it outlives the component if the thread still runs.
    struct Shared {
        std::mutex mutex;
        std::string token;
        std::deque<std::string> newTokens;  // for onGetToken on the main thread
        std::atomic<bool> checked{false};
        std::atomic<bool> registered{false};
    };
    static void StoreToken(Shared& shared, const std::string& token, bool forMainThread);
    static void LogMessage(const Engine::PushMessage& message);
    Engine::Task CheckDependencies();
    bool TryDeliver(const std::string& text);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::shared_ptr<Engine::MessagingBackend> backend_;
    std::thread::id mainThread_;
    std::deque<std::string> pendingNotifications_;
    bool warnedPending_ = false;
};

}  // namespace Tovela
