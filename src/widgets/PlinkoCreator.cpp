/*
 * Builds a triangular board of pegs from a template and links each peg to its two successors.
 * Create measures the area, makes the lines from the top down, and links them last, since the
 * links are found by the names that CreateLine gives. Create does not remove pegs already under
 * `ItemParent`, so a rebuild needs Clear first.
 */
#include "widgets/PlinkoCreator.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/RectTransform.h"
#include "widgets/PlinkonBallCreator.h"

namespace Tovela {

using namespace Engine;

std::string PlinkoCreator::NodeName(int line, int position) {
    return std::to_string(line) + "_" + std::to_string(position);
}

void PlinkoCreator::InitRect() {
    auto* area = dynamic_cast<RectTransform*>(ItemParent.Get());
    // A parent that is not a RectTransform gives an empty area: with `areaHight` 0 the first line
    // sits at y = 0.
    rect = area ? area->rect() : Rect{};
    areaWidth = rect.width;
    areaHight = rect.height;
}

Status PlinkoCreator::Create() {
    if (!ItemParent || !nodeTemplate)
        return Status::Fail("PlinkoCreator '" + name() + "': Create needs ItemParent and template; nothing is built");
    InitRect();
    for (int line = 1; line <= LineCount; ++line) CreateLine(line, std::max(1, 2 * line - 1));
    CreateLink();
    return {};
}

void PlinkoCreator::CreateLine(int line, int allCount) {
    if (allCount < 1 || !ItemParent || !nodeTemplate) return;
    // (allCount - 1) / 2 for the odd counts Create passes: the middle slot sits at x = 0.
    const int half = static_cast<int>(allCount * 0.5 - 0.1);
    int position = 1;
    for (int j = 0; j < allCount; ++j) {
        // Pegs take every other slot, so neighbours are 2 × gapWidth apart.
        if (j % 2 == 1 && allCount != 1) continue;
        GameObject* copy = Object::Instantiate(nodeTemplate->gameObject());
        copy->SetActive(true);
        Transform* t = copy->transform();
        t->SetParent(ItemParent.Get(), true);
        // The local values are written after parenting, so they are relative to `ItemParent`.
        t->SetLocalScale(Vector3::one());
        t->SetLocalRotation(Quaternion::identity());
        copy->SetName(NodeName(line, position));
        t->SetLocalPosition({gapWidth * static_cast<float>(j - half), areaHight / 2 - gapHight * static_cast<float>(line - 1), 0});
        auto* node = copy->GetComponent<PlinkoNode>();
        if (node) node->SetData(line, position);
        if (line == kSpecialLine && position == kSpecialPosition) {
            if (node) node->isSpecial = true;
            special = t;
            specailNode = copy->GetComponentInChildren<PlinkoSpecialNode>(true);
        }
        position += 1;
    }
}

void PlinkoCreator::CreateLink() {
    if (!ItemParent) return;
    Transform* parent = ItemParent.Get();
    for (int i = 0; i < parent->childCount(); ++i) {
        auto* node = parent->GetChild(i)->GetComponent<PlinkoNode>();
        // `column` holds the line and `row` the position in it. The last line is skipped, as it
        // has nothing below.
        if (!node || node->column >= LineCount) continue;
        auto find = [&](int position) -> PlinkoNode* {
            const std::string wanted = NodeName(node->column + 1, position);
            Transform* t = parent->Find(wanted);
            PlinkoNode* next = t ? t->GetComponent<PlinkoNode>() : nullptr;
            if (!next)
                Log::Error("PlinkoCreator '" + name() + "': peg " + node->gameObject()->name() + " has no successor " + wanted +
                           " on the board");
            return next;
        };
        // Peg "5_3" links to "6_3" and "6_4". A missing successor stays null after the error, and
        // a ball going that way finishes there.
        node->nextLeft = find(node->row);
        node->nextRigth = find(node->row + 1);
    }
}

void PlinkoCreator::Clear() {
    if (!ItemParent) return;
    // Collected first, because destroying a child changes the list being walked.
    std::vector<GameObject*> pegs;
    for (int i = 0; i < ItemParent->childCount(); ++i) pegs.push_back(ItemParent->GetChild(i)->gameObject());
    for (GameObject* peg : pegs) Object::DestroyImmediate(peg);
}

PlinkoNode* PlinkoCreator::GetFirstNode() {
    if (!firstNode && ItemParent && ItemParent->childCount() > 0)
        firstNode = ItemParent->GetChild(0)->GetComponent<PlinkoNode>();
    return firstNode.Get();
}

}  // namespace Tovela
