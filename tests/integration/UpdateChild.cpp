// The client half of the crash-consistency test: boots from a package folder against an update
// server and runs until the scripts would start, so the parent can kill it at any moment of
// the copy, the check or the download. Exits 0 once the boot reached the script start.
//
//   update_child <package dir> <data dir> <seconds>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "launch/DownLoadGame.h"
#include "launch/GameLaunch.h"
#include "launch/InitDownLoadGame.h"
#include "launch/LaunchTypes.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/web/WebTransfers.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: update_child <package dir> <data dir> <seconds>\n");
        return 2;
    }
    Engine::Application::SetStreamingAssetsPath(argv[1]);
    Engine::Application::SetPersistentDataPath(argv[2]);
    const double seconds = std::atof(argv[3]);
    auto capture = std::make_shared<Engine::CaptureSink>();
    Engine::Log::AddSink(capture);
    Tovela::RegisterLaunchTypes();

    auto& rt = Engine::Runtime::Get();
    rt.UseSteppedClock(1.0 / 60.0);
    auto* root = Engine::RectTransform::Create("GameLaunch")->gameObject();
    root->AddComponent<Engine::Canvas>();
    auto* scaler = root->AddComponent<Engine::CanvasScaler>();
    auto* managerObject = Engine::GameObject::Create("UpdateManager", root->transform());
    auto gameTemplate = Engine::GameObject::CreateTemplate("DownLoadGame");
    gameTemplate->AddComponent<Tovela::DownLoadGame>();
    auto* driver = managerObject->AddComponent<Tovela::InitDownLoadGame>();
    auto* launch = root->AddComponent<Tovela::GameLaunch>();
    launch->scaler = scaler;
    auto* manager = managerObject->AddComponent<Tovela::UpdateManager>();
    manager->initDownLoadGame = driver;
    manager->downLoadGameTem = gameTemplate->GetComponent<Tovela::DownLoadGame>();
    Engine::GameObject::Create("Reporter");

    // Objects go before the engine's own statics do.
    auto finish = [&rt](int code) {
        rt.Reset();
        return code;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        rt.Step();
        Engine::WebTransfers::Get().WaitForActivity(2);
        if (capture->Contains("StarGame")) return finish(0);
        // An error panel means the run cannot finish by itself; the parent decides what next.
        if (capture->Contains("这里报错了")) return finish(3);
    }
    return finish(4);
}
