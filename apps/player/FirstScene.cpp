/*
 * Builds the launch scene in code and returns pointers to its parts. Load registers a provider,
 * lets the engine load the scene by name, and copies out the struct that the provider filled. The
 * launcher and the sound player are each put together detached and join the active scene only when
 * complete. The raw pointers in the struct own nothing; only gameTemplate keeps its object alive.
 */
#include "FirstScene.h"

#include "audio/SoundPlayerManager.h"
#include "launch/DownLoadGame.h"
#include "launch/GameLaunch.h"
#include "launch/InitDownLoadGame.h"
#include "launch/UpdateManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"

namespace Tovela::Player {

namespace {

// The sound player with the sources a game authors for it: looping music, a pool for game
// sounds, and a looping source for the looped game sound.
SoundPlayerManager* AuthorSoundPlayer(Engine::GameObject* root) {
    auto* player = root->AddComponent<SoundPlayerManager>();
    // Every source gets a child object of its own, and playOnAwake is off so that nothing sounds
    // until it is asked to.
    auto source = [root](const std::string& name, bool loop) {
        auto* s = Engine::GameObject::Create(name, root->transform())->AddComponent<Engine::AudioSource>();
        s->loop = loop;
        s->playOnAwake = false;
        return s;
    };
    player->bgAudioSource = source("Music", true);
    // With a pool size of 5 this makes Sound1 to Sound5, none of them looping.
    for (int i = 1; i <= FirstScene::kSoundPoolSize; ++i) player->gameSourceList.emplace_back(source("Sound" + std::to_string(i), false));
    player->loopSound = source("LoopSound", true);
    return player;
}

}  // namespace

FirstScene FirstScene::Load() {
    // Shared with the provider's lambda, which holds its own reference and fills the struct while
    // the scene loads.
    auto scene = std::make_shared<FirstScene>();
    int provider = Engine::SceneManager::AddProvider([scene](const std::string& name, Engine::Scene&) {
        if (name != kName) return false;
        FirstScene& s = *scene;
        // Built detached, so every reference is in place before the first hook runs, as a
        // stored scene is.
        auto root = Engine::GameObject::CreateTemplate("GameLaunch");
        Engine::RectTransform::Ensure(root.get());
        root->AddComponent<Engine::Canvas>();
        s.scaler = root->AddComponent<Engine::CanvasScaler>();
        root->AddComponent<Engine::GraphicRaycaster>();
        // Held by the struct and not by the scene. The manager below gets a plain pointer to its
        // component, so the template has to stay alive as long as the manager uses it.
        s.gameTemplate = Engine::GameObject::CreateTemplate("DownLoadGame");
        s.gameTemplate->AddComponent<DownLoadGame>();
        Engine::GameObject* managerObject = Engine::GameObject::Create("UpdateManager", root->transform());
        auto* initDownLoad = managerObject->AddComponent<InitDownLoadGame>();
        s.launch = root->AddComponent<GameLaunch>();
        s.launch->scaler = s.scaler;
        s.manager = managerObject->AddComponent<UpdateManager>();
        s.manager->initDownLoadGame = initDownLoad;
        s.manager->downLoadGameTem = s.gameTemplate->GetComponent<DownLoadGame>();
        s.manager->gameLaunch = s.launch;
        s.root = Engine::SceneManager::GetActiveScene()->AddRootObject(root);
        // These pointers are kept because DestroyScriptObjects in DevSession.cpp recognises the
        // objects to spare by comparing with them.
        s.reporter = Engine::GameObject::Create("Reporter");
        s.eventSystem = Engine::GameObject::Create("EventSystem");
        s.eventSystem->AddComponent<Engine::EventSystem>();
        auto sound = Engine::GameObject::CreateTemplate("SoundPlayerManager");
        s.soundPlayer = AuthorSoundPlayer(sound.get());
        Engine::SceneManager::GetActiveScene()->AddRootObject(sound);
        return true;
    });
    Engine::SceneManager::LoadScene(kName);
    // The provider serves this one load and is then removed, so it does not answer a later load of
    // the same name. The return below needs LoadScene to have run the provider already.
    Engine::SceneManager::RemoveProvider(provider);
    return *scene;
}

}  // namespace Tovela::Player
