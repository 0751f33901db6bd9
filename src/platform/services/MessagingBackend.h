// Push messaging as the messaging manager sees it: the client of a messaging service that checks
// its platform dependencies, asks for notification permission, hands out the device's
// registration token and delivers messages.
//
// Threads: the completions of CheckAndFixDependencies, RequestPermission and GetToken, and the
// token and message handlers, run on the backend's own thread, as a vendor's client runs them;
// code they call must only store (under a lock) and log. The notification handler runs on the
// main thread: a notification's text is meant for the scripts.
//
// A phone build wraps the vendor's client in a MessagingBackend and installs it with
// `MessagingServices::Install` before the first scene; otherwise the local backend serves
// (LocalMessaging.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/PushMessage.h"

namespace Engine {

class LocalMessaging;

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

const char* DependencyStatusName(DependencyStatus status);

class MessagingBackend {
public:
    virtual ~MessagingBackend() = default;

    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    // Once set, the handler receives the current registration token, and every new one.
    virtual void SetTokenReceived(std::function<void(const TokenReceivedEventArgs&)> handler) = 0;
    // Once set, the handler receives every message, those that arrived before it included.
    virtual void SetMessageReceived(std::function<void(const MessageReceivedEventArgs&)> handler) = 0;
    virtual void RequestPermission(std::function<void(bool granted)> done) = 0;
    virtual void GetToken(std::function<void(const std::string& token)> done) = 0;
    // Main thread: the text of each notification the platform delivers to the app.
    virtual void SetNotificationReceived(std::function<void(const std::string& text)> handler) = 0;
};

class MessagingServices {
public:
    // The installed backend, else the local one of the current writable data directory.
    static std::shared_ptr<MessagingBackend> Get();
    static void Install(std::shared_ptr<MessagingBackend> backend);
    // The local backend of the current writable data directory (made on first use).
    static std::shared_ptr<LocalMessaging> Local();
    // Forgets the installed and the local backend (the local one stops its thread and closes
    // its socket). Tests call it between cases.
    static void Reset();
};

}  // namespace Engine
