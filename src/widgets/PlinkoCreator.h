// Builds a Plinko board: `LineCount` lines of pegs, copies of the node template under
// `ItemParent`, whose UI rectangle is the board area. Line L holds L pegs 2 × `gapWidth` apart,
// centred on x = 0; the first line sits on the top edge of the area and each next line
// `gapHight` lower. Each peg links to its successors down-left (same position on the next
// line) and down-right (the next position); pegs of the last line have none. The middle peg of
// line 5, "5_3", is the bonus peg: `special` and `specailNode` point at it.
//
// The template is the field "template" in content and scripts (a C++ keyword, hence the
// member's name). Create without `ItemParent` or the template builds nothing and answers an
// error naming the creator.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "util/Result.h"
#include "widgets/PlinkoNode.h"
#include "widgets/PlinkoSpecialNode.h"

namespace Tovela {

class PlinkonBallCreator;

class PlinkoCreator : public Engine::Behaviour {
public:
    // Line 5, position 3: two lefts and two rights from the top peg lead there.
    static constexpr int kSpecialLine = 5;
    static constexpr int kSpecialPosition = 3;

    template <class B>
    static void Reflect(B& b) {
        using C = PlinkoCreator;
        b.Field("LineCount", &C::LineCount)
            .Field("ItemParent", &C::ItemParent)
            .Field("template", &C::nodeTemplate)
            .Field("gapWidth", &C::gapWidth)
            .Field("gapHight", &C::gapHight)
            .Field("ballCreator", &C::ballCreator)
            .Field("rect", &C::rect)
            .Field("areaWidth", &C::areaWidth)
            .Field("areaHight", &C::areaHight)
            .Field("firstNode", &C::firstNode)
            .Field("special", &C::special)
            .Field("specailNode", &C::specailNode);
    }
    // The name of the peg at a line and position, "5_3".
    static std::string NodeName(int line, int position);

    int LineCount = 0;
    Engine::Ref<Engine::Transform> ItemParent;
    Engine::Ref<PlinkoNode> nodeTemplate;  // "template"
    float gapWidth = 100;
    float gapHight = 100;
    Engine::Ref<PlinkonBallCreator> ballCreator;
    Engine::Rect rect;
    float areaWidth = 0;
    float areaHight = 0;
    Engine::Ref<PlinkoNode> firstNode;
    Engine::Ref<Engine::Transform> special;
    Engine::Ref<PlinkoSpecialNode> specailNode;

    void InitRect();
    Status Create();
    void CreateLine(int line, int allCount);
    void CreateLink();
    // Destroys every peg at once.
    void Clear();
    void Run() { GetFirstNode(); }
    // The top peg "1_1" (the first child of ItemParent), found once; none on an empty board.
    PlinkoNode* GetFirstNode();
};

}  // namespace Tovela
