/*
 * Connects a push-messaging backend, whose callbacks may come on its own thread, with script
 * callbacks on the main thread. Start runs the dependency check, whose callback installs the token
 * and message handlers; the token handler writes to the Shared block, and Update empties its queue
 * into onGetToken. Notification texts take another path: OnReceivedMessage offers them to the
 * script receiver and queues what it refuses, and Update offers them again. Init must run before
 * Start, because it fetches the backend that Start uses.
 */
#include "services/FireBaseMgr.h"

#include "platform/engine/Log.h"

namespace Tovela {

using Engine::Log;

namespace {
// Notifications kept for scripts that are not ready; the oldest go first beyond this.
constexpr size_t kMaxPending = 64;
}  // namespace

void FireBaseMgr::Init() {
    mainThread_ = std::this_thread::get_id();
    backend_ = Engine::MessagingServices::Get();
    // The callback holds a Ref and tests it on each call, so a notification that comes after the
    // component is gone is dropped.
    Engine::Ref<FireBaseMgr> self(this);
    backend_->SetNotificationReceived([self](const std::string& text) {
        if (auto* m = self.Get()) m->OnReceivedMessage(text);
    });
}

void FireBaseMgr::Start() { StartTask(CheckDependencies()); }

Engine::Task FireBaseMgr::CheckDependencies() {
    // The continuation runs on the backend's thread, which the backend keeps alive while it
    // runs: the raw pointer is safe there, and holding the backend there could end it on its
    // own thread.
    Engine::MessagingBackend* backend = backend_.get();
    std::shared_ptr<Shared> shared = shared_;
    backend->CheckAndFixDependencies([backend, shared](Engine::DependencyStatus status) {
        if (status != Engine::DependencyStatus::Available) {
            Log::Error(std::string("Could not resolve all Firebase dependencies: ") + Engine::DependencyStatusName(status));
            shared->checked = true;
            return;
        }
        backend->SetTokenReceived(
            [shared](const Engine::TokenReceivedEventArgs& args) { StoreToken(*shared, args.Token, true); });
        backend->SetMessageReceived([](const Engine::MessageReceivedEventArgs& args) { LogMessage(args.Message); });
        Log::Info("fireBase dependencyStatus == Firebase.DependencyStatus.Available");
        // Set before checked, so whoever sees dependencyCheckDone() return true also gets the
        // final answer from messagingRegistered().
        shared->registered = true;
        shared->checked = true;
    });
    co_return;
}

Engine::Task FireBaseMgr::RequestPermissionAsync() {
    // The flag is shared and atomic because the callback may run on another thread, or after this
    // coroutine's frame is gone. The answer itself is ignored: a refusal also goes on to
    // GetTokenAsync.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    backend_->RequestPermission([answered](bool) { answered->store(true); });
    // A plain loop: g++ 12 destroys a temporary awaitable with captures twice when it is ready
    // at once.
    while (!answered->load()) co_await Engine::NextFrame();
    co_await GetTokenAsync();
}

Engine::Task FireBaseMgr::GetTokenAsync() {
    Log::Info("GetTokenAsync");
    // The answer is not kept here: tokens arrive through OnTokenReceived.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    backend_->GetToken([answered](const std::string&) { answered->store(true); });
    while (!answered->load()) co_await Engine::NextFrame();
}

std::string FireBaseMgr::GetToken() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->token;
}

// Only replaces the stored text; unlike a token from the backend, it queues nothing and does not
// lead to an onGetToken call.
void FireBaseMgr::SetToken(const std::string& value) {
    std::lock_guard lock(shared_->mutex);
    shared_->token = value;
}

void FireBaseMgr::StoreToken(Shared& shared, const std::string& token, bool forMainThread) {
    std::lock_guard lock(shared.mutex);
    shared.token = token;
    if (forMainThread) shared.newTokens.push_back(token);
}

void FireBaseMgr::OnTokenReceived(Engine::Object*, const Engine::TokenReceivedEventArgs& args) {
    const bool onMain = std::this_thread::get_id() == mainThread_;
    // A token is either queued for Update or passed on directly below, not both, so onGetToken
    // gets it once.
    StoreToken(*shared_, args.Token, !onMain);
    if (onMain && onGetToken) onGetToken(args.Token);
}

void FireBaseMgr::LogMessage(const Engine::PushMessage& message) {
    Log::Warning("fireBase OnMessageReceived from: " + message.From);
    for (const auto& [key, value] : message.Data) Log::Warning("fireBase OnMessageReceived key: " + key + "   value:" + value);
}

void FireBaseMgr::OnMessageReceived(Engine::Object*, const Engine::MessageReceivedEventArgs& args) {
    LogMessage(args.Message);
}

bool FireBaseMgr::TryDeliver(const std::string& text) { return scriptReceiver && scriptReceiver(text); }

void FireBaseMgr::OnReceivedMessage(const std::string& titleAndContent) {
    // Earlier notifications go first.
    if (pendingNotifications_.empty() && TryDeliver(titleAndContent)) return;
    if (pendingNotifications_.size() >= kMaxPending) pendingNotifications_.pop_front();
    pendingNotifications_.push_back(titleAndContent);
    if (!warnedPending_)
        Log::Warning("fireBase OnReceivedMessage: the scripts cannot take notifications yet; they are kept until "
                     "GameMain.OnReceivedMessage exists");
    warnedPending_ = true;
}

// Tokens go out first, then the kept notifications. The first text the scripts refuse ends the
// loop and stays at the front for the next frame, which keeps the order of arrival.
void FireBaseMgr::Update() {
    std::deque<std::string> tokens;
    {
        // The queue is swapped out under the lock and the callbacks run after its release:
        // onGetToken may call GetToken, which locks the same non-recursive mutex and would
        // deadlock.
        std::lock_guard lock(shared_->mutex);
        tokens.swap(shared_->newTokens);
    }
    for (const auto& t : tokens)
        if (onGetToken) onGetToken(t);
    while (!pendingNotifications_.empty() && TryDeliver(pendingNotifications_.front())) pendingNotifications_.pop_front();
}

void FireBaseMgr::OnDestroy() {
    if (!backend_) return;
    backend_->SetNotificationReceived(nullptr);
    if (shared_->registered) {
        backend_->SetTokenReceived(nullptr);
        backend_->SetMessageReceived(nullptr);
    }
}

}  // namespace Tovela
