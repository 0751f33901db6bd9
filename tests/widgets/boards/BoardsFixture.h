// Plinko boards built in code for the board tests: a node template whose waypoints lead to the
// next pegs down-left and down-right (the last one just above the next peg, where that peg's
// own path begins), with a flash and the bonus peg's two looks, and a ball template.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/RectTransform.h"
#include "widgets/PlayBlink.h"
#include "widgets/PlinkoBall.h"
#include "widgets/PlinkoCreator.h"
#include "widgets/PlinkoNode.h"
#include "widgets/PlinkoSpecialNode.h"
#include "widgets/PlinkonBallCreator.h"
#include "widgets/reels/WidgetsFixture.h"

namespace Tovela::Test {

class BoardsTest : public WidgetsTest {
protected:
    using Offsets = std::vector<Engine::Vector3>;

    // Waypoints with the default gaps: touch the peg, swing out, arrive above the next peg.
    static Offsets LeftPath() { return {{0, 10, 0}, {-50, -40, 0}, {-100, -90, 0}}; }
    static Offsets RightPath() { return {{0, 10, 0}, {50, -40, 0}, {100, -90, 0}}; }

    void TearDown() override {
        templates_.clear();
        WidgetsTest::TearDown();
    }

    PlinkoNode* NodeTemplate(const Offsets& left = LeftPath(), const Offsets& right = RightPath()) {
        auto root = Engine::GameObject::CreateTemplate("Node");
        auto* node = root->AddComponent<PlinkoNode>();
        auto waypoints = [&](const Offsets& offsets, const char* side, PlinkoNode::Waypoints& out) {
            for (size_t i = 0; i < offsets.size(); ++i) {
                auto* w = Engine::GameObject::Create(std::string(side) + std::to_string(i), root->transform());
                w->transform()->SetLocalPosition(offsets[i]);
                out.emplace_back(w);
            }
        };
        waypoints(left, "L", node->leftLines);
        waypoints(right, "R", node->rightLines);
        node->bink = Engine::GameObject::Create("Flash", root->transform())->AddComponent<PlayBlink>();
        auto* looks = root->AddComponent<PlinkoSpecialNode>();
        looks->normal = Engine::GameObject::Create("Normal", root->transform());
        looks->special = Engine::GameObject::Create("Special", root->transform());
        templates_.push_back(root);
        return node;
    }

    PlinkoBall* BallTemplate() {
        auto root = Engine::GameObject::CreateTemplate("Ball");
        templates_.push_back(root);
        return root->AddComponent<PlinkoBall>();
    }

    // A board of `lines` lines in a 1600 × 1000 area (the first line at y = 500), not built yet,
    // with a launcher that has a ball template and an own ball.
    PlinkoCreator* Board(int lines, PlinkoNode* nodeTemplate = nullptr) {
        auto* root = Engine::RectTransform::Create("Board");
        root->SetSizeDelta({1600, 1000});
        auto* pegs = Engine::RectTransform::Create("Pegs", root);
        pegs->SetSizeDelta({1600, 1000});
        auto* creator = root->gameObject()->AddComponent<PlinkoCreator>();
        creator->LineCount = lines;
        creator->ItemParent = pegs;
        creator->nodeTemplate = nodeTemplate ? nodeTemplate : NodeTemplate();
        auto* launcher = Engine::GameObject::Create("Launcher", root)->AddComponent<PlinkonBallCreator>();
        launcher->plinkoBall = BallTemplate();
        launcher->mineBall = Engine::GameObject::Create("MineBall", root)->AddComponent<PlinkoBall>();
        launcher->mineBall->gameObject()->SetActive(false);
        creator->ballCreator = launcher;
        return creator;
    }

    // Runs frames until `done` holds, at most `limit` frames; false if it never did.
    template <class F>
    bool FramesUntil(F done, int limit = 60 * 120) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    std::vector<std::shared_ptr<Engine::GameObject>> templates_;
};

// The board tests that read what the widgets log: a capture sink for the test's length.
class LoggedBoardsTest : public BoardsTest {
protected:
    void SetUp() override {
        BoardsTest::SetUp();
        log = std::make_shared<Engine::CaptureSink>();
        Engine::Log::AddSink(log);
    }
    void TearDown() override {
        Engine::Log::RemoveSink(log);
        BoardsTest::TearDown();
    }
    std::shared_ptr<Engine::CaptureSink> log;
};

// The slot (0 … lines) a ball that ended at world x landed in, with the default gaps.
inline int SlotAt(float x, int lines) { return static_cast<int>(std::lround((x / 100.f + static_cast<float>(lines)) / 2.f)); }

}  // namespace Tovela::Test
