/*
 * Guards access by index, telling negative indexes apart from those past the end.
 */
#include "ui/UIList.h"

#include <stdexcept>
#include <string>

using namespace Engine;

namespace {

void CheckIndex(int index) {
    if (index < 0) throw std::out_of_range("UIList: index " + std::to_string(index) + " is out of range");
}

}  // namespace

Transform* UIList::GetItem(int index) const {
    // Must come first: -1 would pass the length test below and turn into a huge size_t.
    CheckIndex(index);
    return index < GetLength() ? list[static_cast<size_t>(index)].Get() : nullptr;
}

void UIList::RemoveAt(int index) {
    CheckIndex(index);
    if (index < GetLength()) list.erase(list.begin() + index);
}
