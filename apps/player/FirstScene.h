// The first scene of the client, as an app's first scene holds it: the launcher with its canvas,
// canvas scaler and raycaster, the update manager on a direct child (with its launch-time
// download driver and the per-game download template), the on-screen log viewer "Reporter",
// the "EventSystem" that turns pointer input into UI events, and the "SoundPlayerManager" with
// its music, pool and loop sources. The launcher
// builds nothing of this itself; the engine loads it, and from the launcher's first frame the
// boot runs.
#pragma once

#include <memory>

namespace Engine {
class GameObject;
class CanvasScaler;
}  // namespace Engine

namespace Tovela {
class GameLaunch;
class SoundPlayerManager;
class UpdateManager;
}  // namespace Tovela

namespace Tovela::Player {

struct FirstScene {
    Engine::GameObject* root = nullptr;
    GameLaunch* launch = nullptr;
    Engine::CanvasScaler* scaler = nullptr;
    UpdateManager* manager = nullptr;
    Engine::GameObject* reporter = nullptr;
    Engine::GameObject* eventSystem = nullptr;
    SoundPlayerManager* soundPlayer = nullptr;
    // Game sounds that may play at once (the pool of the sound player).
    static constexpr int kSoundPoolSize = 5;
    // The download template lives outside the scene, as a stored template does.
    std::shared_ptr<Engine::GameObject> gameTemplate;

    // The scene name the engine loads first.
    static constexpr const char* kName = "Launch";
    // Registers a scene provider for kName and loads it.
    static FirstScene Load();
};

}  // namespace Tovela::Player
