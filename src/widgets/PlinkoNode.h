// One peg of a Plinko board; every peg is a copy of the board's node template. The waypoint
// lists are the authored path from this peg towards the next peg down-left and down-right, in
// travel order (their world positions are used). `column` holds the peg's line number (1 at the
// top) and `row` its position within the line (1 at the left); the peg's object is named
// line "_" position, "5_3" for the bonus peg of a board.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "widgets/PlayBlink.h"

namespace Tovela {

class PlinkoNode : public Engine::Behaviour {
public:
    using Waypoints = std::vector<Engine::Ref<Engine::GameObject>>;

    template <class B>
    static void Reflect(B& b) {
        b.Field("leftLines", &PlinkoNode::leftLines)
            .Field("rightLines", &PlinkoNode::rightLines)
            .Field("left", &PlinkoNode::left)
            .Field("right", &PlinkoNode::right)
            .Field("nextLeft", &PlinkoNode::nextLeft)
            .Field("nextRigth", &PlinkoNode::nextRigth)
            .Field("bink", &PlinkoNode::bink)
            .Field("column", &PlinkoNode::column)
            .Field("row", &PlinkoNode::row)
            .Field("isSpecial", &PlinkoNode::isSpecial);
    }

    Waypoints leftLines;
    Waypoints rightLines;
    Engine::Ref<Engine::GameObject> left;
    Engine::Ref<Engine::GameObject> right;
    Engine::Ref<PlinkoNode> nextLeft;   // none on the last line
    Engine::Ref<PlinkoNode> nextRigth;  // none on the last line
    Engine::Ref<PlayBlink> bink;
    int column = 0;  // the line, 1-based from the top
    int row = 0;     // the position in the line, 1-based from the left
    bool isSpecial = false;

    const Waypoints& GetLines(bool isLeft) const { return isLeft ? leftLines : rightLines; }
    PlinkoNode* GetNext(bool isLeft) const { return isLeft ? nextLeft.Get() : nextRigth.Get(); }
    // Flashes the peg (nothing when it has no flash effect).
    void ShowBlink() {
        if (bink) bink->Play();
    }
    void SetData(int column_, int row_) {
        column = column_;
        row = row_;
    }
};

}  // namespace Tovela
