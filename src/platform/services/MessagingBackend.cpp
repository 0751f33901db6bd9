/*
 * Chooses the messaging backend the program uses: an installed one takes precedence, and otherwise
 * a local one is made on demand for the current data directory and kept for later calls.
 */
#include "platform/services/MessagingBackend.h"

#include "platform/engine/Application.h"
#include "platform/engine/Runtime.h"
#include "platform/services/LocalMessaging.h"

namespace Engine {

namespace {

struct Registry {
    std::shared_ptr<MessagingBackend> installed;
    std::shared_ptr<LocalMessaging> local;
};

Registry& R() {
    // The frame loop is made first so it outlives the local backend, which removes its hook.
    Runtime::Get();
    static Registry r;
    return r;
}

}  // namespace

std::shared_ptr<MessagingBackend> MessagingServices::Get() {
    if (auto& installed = R().installed) return installed;
    return Local();
}

void MessagingServices::Install(std::shared_ptr<MessagingBackend> backend) { R().installed = std::move(backend); }

std::shared_ptr<LocalMessaging> MessagingServices::Local() {
    auto& local = R().local;
    // A changed data directory replaces the backend, since token and socket belong to a directory.
    // The old one ends when its last shared pointer is released.
    if (!local || local->dataDir() != Application::persistentDataPath())
        local = std::make_shared<LocalMessaging>(Application::persistentDataPath());
    return local;
}

void MessagingServices::Reset() {
    R().installed.reset();
    R().local.reset();
}

}  // namespace Engine
