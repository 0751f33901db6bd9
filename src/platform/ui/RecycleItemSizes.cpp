/*
 * Keeps item lengths twice: plain, for direct reads, and as partial sums in a tree, for finding an
 * item's start or the item at a position. Changing one length updates only the sums that include
 * it, while changing the count rebuilds the tree.
 */
#include "platform/ui/RecycleItemSizes.h"

#include <algorithm>

namespace Engine {

void RecycleItemSizes::Reset(int count, float defaultLength) {
    lengths_.assign(static_cast<size_t>(std::max(0, count)), defaultLength);
    Build();
}

void RecycleItemSizes::Resize(int count, float defaultLength) {
    lengths_.resize(static_cast<size_t>(std::max(0, count)), defaultLength);
    Build();
}

// Linear in the count: each node is complete when reached and passes its sum to its parent. i &
// (~i + 1) is the lowest set bit, so node 6 adds 2 and passes to node 8.
void RecycleItemSizes::Build() {
    const size_t n = lengths_.size();
    tree_.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        tree_[i] += lengths_[i - 1];
        size_t parent = i + (i & (~i + 1));
        if (parent <= n) tree_[parent] += tree_[i];
    }
}

void RecycleItemSizes::SetLength(int index, float length) {
    if (index < 0 || index >= count()) return;
    const double delta = static_cast<double>(length) - lengths_[static_cast<size_t>(index)];
    lengths_[static_cast<size_t>(index)] = length;
    // With 8 items, index 4 updates nodes 5, 6 and 8.
    for (size_t i = static_cast<size_t>(index) + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

float RecycleItemSizes::Start(int index) const {
    index = std::clamp(index, 0, count());
    double sum = 0;
    // Start(6) adds node 6 (items 4 and 5) and node 4 (items 0 to 3).
    for (size_t i = static_cast<size_t>(index); i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return static_cast<float>(sum);
}

int RecycleItemSizes::IndexAt(float position) const {
    const int n = count();
    if (n == 0) return -1;
    if (position <= 0) return 0;
    // Descend the tree for the largest prefix whose sum stays at or below the position.
    size_t at = 0;
    double left = position;
    size_t step = 1;
    while (step * 2 <= static_cast<size_t>(n)) step *= 2;
    for (; step > 0; step /= 2) {
        const size_t next = at + step;
        // The <= gives a boundary to the item that starts there: for lengths 100, 50, 100,
        // position 150 yields index 2.
        if (next <= static_cast<size_t>(n) && tree_[next] <= left) {
            at = next;
            left -= tree_[next];
        }
    }
    return std::min(static_cast<int>(at), n - 1);
}

}  // namespace Engine
