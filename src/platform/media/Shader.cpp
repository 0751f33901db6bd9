#include "platform/media/Shader.h"

#include <map>
#include <mutex>

namespace Engine {

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Shader>> shaders;
    std::lock_guard lock(mutex);
    auto& slot = shaders[name];
    if (!slot || slot->IsDestroyed()) {
        slot = std::make_shared<Shader>();
        slot->SetName(name);
    }
    return slot;
}

}  // namespace Engine
