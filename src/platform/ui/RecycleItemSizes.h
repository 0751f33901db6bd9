// The lengths of a recycling list's items along its axis, for positions and hit lookups in
// O(log n): a Fenwick tree of per-item lengths (each item's size plus the gap after it). Items
// not measured yet count as the default length.
#pragma once

#include <cstddef>
#include <vector>

namespace Engine {

class RecycleItemSizes {
public:
    // `count` items of `defaultLength` each; measured lengths are forgotten.
    void Reset(int count, float defaultLength);
    // Grows or shrinks to `count`, keeping the lengths of the items that stay.
    void Resize(int count, float defaultLength);
    int count() const { return static_cast<int>(lengths_.size()); }
    float Length(int index) const { return lengths_[static_cast<size_t>(index)]; }
    void SetLength(int index, float length);
    // Sum of the lengths of the items before `index` (0 .. count).
    float Start(int index) const;
    float Total() const { return Start(count()); }
    // The item that covers `position` (clamped to the first and last item); -1 when empty.
    int IndexAt(float position) const;

private:
    void Build();

    std::vector<float> lengths_;
    std::vector<double> tree_;  // 1-based Fenwick sums
};

}  // namespace Engine
