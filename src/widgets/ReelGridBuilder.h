// The grid build both slot creators share: reels laid out left to right under the reel
// parent, each filled bottom to top with symbol cells copied from the templates.
//
//   reel i (0 …)    a copy of the reel template under the reel parent, named "Reel_<i + 1>",
//                   active, at local (W × i, 0, 0)
//   cell j (0 …)    a copy of the symbol template under its reel, moved to the first place
//                   among the reel's children (each new cell is drawn beneath the ones before
//                   it), named "Symbol_<j + 1>", active, at local (0, H × j, 0)
//
// W is the width of the reel template's UI rectangle and H the height of the symbol template's
// (0 for a template without one). Copies keep the templates' local rotation and scale.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"
#include "util/Result.h"

namespace Tovela {

class ReelGridBuilder {
public:
    struct Cell {
        float width = 0;   // W
        float height = 0;  // H
    };

    // Checks the templates, then puts the reel template under the creator as "Reel_1" at the
    // creator's origin and reads W and H. `creator` names the creator in the error.
    static Result<Cell> Prepare(Engine::Component& creator, const std::string& creatorType, Engine::Component* reelTemplate,
                                Engine::Component* symbolTemplate);

    template <class Reel>
    static Reel* NewReel(Reel& reelTemplate, Engine::Transform* reelParent, int i, float width) {
        Reel* reel = Engine::Object::Instantiate(&reelTemplate, reelParent);
        if (!reel) return nullptr;
        reel->gameObject()->SetName("Reel_" + std::to_string(i + 1));
        reel->gameObject()->SetActive(true);
        reel->transform()->SetLocalPosition({width * static_cast<float>(i), 0, 0});
        return reel;
    }

    // `justMade` runs right after the copy is made, before it is placed and activated.
    template <class Symbol, class JustMade>
    static Symbol* NewCell(Symbol& symbolTemplate, Engine::Component& reel, int j, float height, JustMade justMade) {
        Symbol* cell = Engine::Object::Instantiate(&symbolTemplate, reel.transform());
        if (!cell) return nullptr;
        justMade(*cell);
        cell->transform()->SetAsFirstSibling();
        cell->gameObject()->SetName("Symbol_" + std::to_string(j + 1));
        cell->gameObject()->SetActive(true);
        cell->transform()->SetLocalPosition({0, height * static_cast<float>(j), 0});
        return cell;
    }

    static float Height(const Engine::Component& c);
    static float Width(const Engine::Component& c);
};

}  // namespace Tovela
