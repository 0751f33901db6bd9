// What the board games cost per frame: a 12-line Plinko board with 100 balls in flight (a ball
// that lands is dropped again at once, so the count holds), and a keno draw of 20 balls from the
// first release to the last arrival, a "ballout" each; each beside the engine's empty frame
// measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundPlayerManager.h"
#include "WidgetBench.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "script/ScriptApi.h"
#include "widgets/BallController.h"
#include "widgets/BallMovement.h"
#include "widgets/PlayBlink.h"
#include "widgets/PlinkoBall.h"
#include "widgets/PlinkoCreator.h"
#include "widgets/PlinkoNode.h"
#include "widgets/PlinkoSpecialNode.h"
#include "widgets/PlinkonBallCreator.h"

using namespace Engine;
using namespace Tovela;
using namespace Tovela::Bench;

namespace {

// A peg as a board template gives it: its picture, the bonus looks, a flash, and three
// waypoints each way (onto the peg, up and out, the top of the arc).
std::shared_ptr<GameObject> NodeTemplate(const std::shared_ptr<Sprite>& sprite) {
    // Everything hangs off this root, and the raw pointers below point into it. The caller must
    // therefore hold the returned shared_ptr for as long as boards are built from the template;
    // main keeps it in a local to the end.
    auto root = GameObject::CreateTemplate("Node");
    RectTransform::Ensure(root.get())->SetSizeDelta({12, 12});
    auto* node = root->AddComponent<PlinkoNode>();
    auto* looks = root->AddComponent<PlinkoSpecialNode>();
    looks->normal = Box("Normal", root->transform(), {12, 12})->gameObject();
    looks->normal->AddComponent<Image>()->sprite = sprite;
    looks->special = Box("Special", root->transform(), {16, 16})->gameObject();
    looks->special->AddComponent<Image>()->sprite = sprite;
    // The bonus look starts hidden, so a fresh peg shows only its normal picture.
    looks->special->SetActive(false);
    auto* flash = Box("Flash", root->transform(), {24, 24})->gameObject();
    flash->AddComponent<Image>()->sprite = sprite;
    node->bink = flash->AddComponent<PlayBlink>();
    node->bink->blinkCount = 1;
    node->bink->timeInterval = 0.12f;
    node->bink->endShow = false;
    flash->SetActive(false);
    // The two passes mirror each other in x: the left waypoints are (0, 13), (-14, 26), (-24, 22)
    // and the right ones (0, 13), (14, 26), (24, 22). They are appended in path order, so the list
    // index is the step along the bounce.
    for (float side : {-1.f, 1.f}) {
        auto& lines = side < 0 ? node->leftLines : node->rightLines;
        const Vector3 at[] = {{0, 13, 0}, {14 * side, 26, 0}, {24 * side, 22, 0}};
        for (int i = 0; i < 3; ++i) {
            auto* w = Box((side < 0 ? "L" : "R") + std::to_string(i), root->transform(), {0, 0});
            w->SetLocalPosition(at[i]);
            lines.emplace_back(w->gameObject());
        }
    }
    root->SetActive(false);
    return root;
}

}  // namespace

int main() {
    // Set-up lines (pictures the bench does not load from bundles) are not what it measures.
    Log::ClearSinks();
    ScriptApi::RegisterAll();
    auto& rt = Runtime::Get();
    // Each step moves game time by 1/60 s however long it really took, so the animations do the
    // same work on a slow machine as on a fast one. Real cost is read from a separate clock.
    rt.UseSteppedClock(1.0 / 60.0);
    // A fixed seed makes the engine's random sequence repeat from run to run, which keeps timings
    // comparable.
    Random::InitState(21);
    auto texture = Texture2D::Create(32, 32);
    auto sprite = Sprite::Create(texture, {0, 0, 32, 32}, {0.5f, 0.5f}, 100);
    auto* canvas = Box("Canvas", nullptr, {1080, 1920})->gameObject()->AddComponent<Canvas>();
    rt.Step();

    // Taken while the scene holds little more than the canvas, after one step has brought that in.
    // It must stay ahead of both boards, because share() subtracts it from their frames.
    const double empty = FrameSeconds(600);

    // ---- a Plinko board with 100 balls in flight ----
    constexpr int kLines = 12;
    constexpr int kBalls = 100;
    auto nodeTemplate = NodeTemplate(sprite);
    auto ballTemplate = GameObject::CreateTemplate("Ball");
    RectTransform::Ensure(ballTemplate.get())->SetSizeDelta({14, 14});
    ballTemplate->AddComponent<Image>()->sprite = sprite;
    auto* ballPrototype = ballTemplate->AddComponent<PlinkoBall>();
    ballTemplate->SetActive(false);

    auto* board = Box("PlinkoBoard", canvas->transform(), {1000, 900});
    auto* pegs = Box("Pegs", board, {1000, 800});
    auto* creator = board->gameObject()->AddComponent<PlinkoCreator>();
    creator->LineCount = kLines;
    creator->ItemParent = pegs;
    creator->gapWidth = 40;
    creator->gapHight = 60;
    creator->nodeTemplate = nodeTemplate->GetComponent<PlinkoNode>();
    auto* launcher = board->gameObject()->AddComponent<PlinkonBallCreator>();
    launcher->plinkoBall = ballPrototype;
    launcher->moveSpeed = 200;
    creator->ballCreator = launcher;
    if (!creator->Create().ok()) {
        std::printf("the Plinko board did not build\n");
        return 1;
    }

    // Outcomes as a server sends them: slots spread over the board, every third through the bonus peg.
    int drops = 0, landed = 0, touches = 0;
    // A std::function, not a plain auto lambda, because the landing callback inside has to call
    // drop again by name. It captures main's locals by reference, so they must outlive the balls.
    std::function<void()> drop = [&] {
        const bool hit = drops % 3 == 0;
        // Bonus drops are multiples of 3, so drops 0, 3, 6 and 9 give slots 2, 5, 8 and 2 again.
        // The others run over all 13 slots, 0 to 12: drop 4 goes to slot 4, drop 13 to slot 0.
        const int slot = hit ? 2 + drops % (kLines - 3) : drops % (kLines + 1);
        // Counted before the launch, so a drop started from a landing callback takes the next
        // number.
        ++drops;
        launcher->RunBall(kLines, creator, false, slot, hit, [&](int) { ++touches; }, [&](int) { ++touches; },
                          [&](int) {
                              ++landed;
                              drop();
                          });
    };
    // Staggered over the first seconds so the balls spread along the board.
    for (int i = 0; i < kBalls; ++i) {
        drop();
        // Four balls go per step, so 100 balls take 25 steps, about 0.42 s of game time.
        if (i % 4 == 3) rt.Step();
    }
    // Two more seconds of game time run unmeasured, so that timing starts on a board already at
    // work and not on the launch.
    for (int i = 0; i < 120; ++i) rt.Step();
    // Snapshots taken right before timing; subtracting them in the check leaves out what the
    // warm-up did.
    const int landedBefore = landed, touchesBefore = touches;
    const double plinko = FrameSeconds(300);
    // Counts the measurement as five rounds of 300 frames; it has to change along with the
    // argument above, or the check prints a wrong frame count.
    const int measuredFrames = 5 * 300;
    int inFlight = 0;
    for (auto& b : launcher->balls)
        if (b && b->move) ++inFlight;
    // Read now, like the in-flight count, because the launcher goes with the board on the next
    // line.
    const size_t pool = launcher->balls.size();
    // Removed at once so that no Plinko work leaks into the keno frames.
    Object::DestroyImmediate(board->gameObject());

    // ---- a keno draw of 20 balls ----
    auto* soundObject = GameObject::Create("SoundPlayer");
    auto* sound = soundObject->AddComponent<SoundPlayerManager>();
    // Six sources, matching the six entries of wasPlaying below; raise both together.
    for (int i = 0; i < 6; ++i) sound->gameSourceList.emplace_back(GameObject::Create("Pool", soundObject->transform())->AddComponent<AudioSource>());
    std::vector<float> click(2400, 0.f);
    // A square wave of 40 samples a period, 1200 Hz at 48000 samples a second, fading linearly
    // over 0.05 s: sample 0 is 0.2, sample 1200 is 0.1.
    for (size_t i = 0; i < click.size(); ++i) click[i] = (i % 40 < 20 ? 0.2f : -0.2f) * (1.f - static_cast<float>(i) / 2400.f);
    auto ballout = AudioClip::Create("ballout", click, 1, 48000);
    sound->AddAudioClip(BallController::kSoundBundle, BallController::kSound, ballout.get());

    auto blueprint = GameObject::CreateTemplate("Ball");
    RectTransform::Ensure(blueprint.get())->SetSizeDelta({48, 48});
    auto* movement = blueprint->AddComponent<BallMovement>();
    movement->image = Box("Picture", blueprint->transform(), {48, 48})->gameObject()->AddComponent<Image>();
    movement->richLabelUgui = Box("Number", blueprint->transform(), {48, 48})->gameObject()->AddComponent<RichLabel>();
    blueprint->SetActive(false);

    auto* kenoRoot = Box("KenoDraw", canvas->transform(), {1000, 600});
    auto point = [&](const char* name, Vector3 at) {
        auto* t = Box(name, kenoRoot, {0, 0});
        t->SetLocalPosition(at);
        return static_cast<Transform*>(t);
    };
    auto* keno = kenoRoot->gameObject()->AddComponent<BallController>();
    keno->startPos = point("Start", {460, 260, 0});
    keno->midPos = point("Mid", {-420, 160, 0});
    keno->endPos = point("End", {470, -200, 0});
    keno->ballParent = Box("Balls", kenoRoot, {1000, 600});
    keno->ballBlueprint = blueprint.get();
    keno->rotateSpeed = 360;
    keno->sprites.assign(5, sprite);
    keno->colors.assign(5, Color::white());

    constexpr int kNumbers = 20;
    std::vector<int> numbers, pictures;
    for (int i = 0; i < kNumbers; ++i) {
        // Twenty different numbers, 1, 5, 9 up to 77, all within keno's 1 to 80. The picture index
        // cycles 0 to 4, inside the five sprites and colours set above.
        numbers.push_back(1 + 4 * i);
        pictures.push_back(i % 5);
    }
    std::vector<double> draws;
    int arrivals = 0, drawFrames = 0, sounds = 0;
    for (int round = 0; round < 5; ++round) {
        int arrived = 0;
        // The draw's own set-up (20 copies of the blueprint) is part of its cost.
        auto t0 = Clock::now();
        keno->RunALottery(numbers, [&](int) { ++arrived; }, false, pictures);
        int frames = 0;
        bool wasPlaying[6] = {};
        // The cap of 1800 frames, 30 s of game time, ends a draw that never completes; the
        // shortfall then shows in the printed arrivals.
        while (arrived < kNumbers && frames < 60 * 30) {
            rt.Step();
            ++frames;
            for (size_t s = 0; s < sound->gameSourceList.size(); ++s) {
                const bool playing = sound->gameSourceList[s]->isPlaying();
                // Counts only the change from silent to playing as seen after a step, so a sound
                // lasting several frames counts once.
                if (playing && !wasPlaying[s]) ++sounds;
                wasPlaying[s] = playing;
            }
        }
        draws.push_back(Since(t0) / frames);
        arrivals += arrived;
        drawFrames = frames;
    }
    std::sort(draws.begin(), draws.end());
    // The median, index 2 of 5, so one slow round does not shift the result.
    const double draw = draws[draws.size() / 2];

    const double budget = 1.0 / 60.0;
    // Timing noise can put a frame below the empty one; the share then reads 0 and not a negative
    // cost.
    auto share = [&](double frame) { return std::max(0.0, frame - empty); };
    std::printf("board games\n");
    std::printf("  engine empty frame           %10.2f us\n", empty * 1e6);
    std::printf("  Plinko, %d balls in flight  %10.2f us per frame (%d lines, %d pegs)\n", kBalls, plinko * 1e6, kLines,
                kLines * (kLines + 1) / 2);
    std::printf("    board's share              %10.2f us = %.1fx the empty frame, %.2f %% of a 60 fps frame\n",
                share(plinko) * 1e6, empty > 0 ? share(plinko) / empty : 0.0, share(plinko) / budget * 100);
    std::printf("  keno draw of %d balls        %10.2f us per frame (%d frames from the draw to the last arrival)\n",
                kNumbers, draw * 1e6, drawFrames);
    std::printf("    draw's share               %10.2f us = %.1fx the empty frame, %.2f %% of a 60 fps frame\n",
                share(draw) * 1e6, empty > 0 ? share(draw) / empty : 0.0, share(draw) / budget * 100);
    // What the measured frames did, so that a frame that skipped its work cannot pass for a fast one.
    std::printf("  (check: %d of %zu pooled balls in flight at the end, %d landings and %d peg touches in %d frames;\n"
                "   %d of %d keno balls arrived over 5 draws, with %d \"ballout\" sounds started)\n",
                inFlight, pool, landed - landedBefore, touches - touchesBefore, measuredFrames, arrivals, 5 * kNumbers,
                sounds);
    Object::DestroyImmediate(kenoRoot->gameObject());
    rt.Reset();
    return 0;
}
