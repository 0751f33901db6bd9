/*
 * Lays children out in equal cells. The horizontal input pass calls the base class before it reads
 * `children_`; the later passes read the list without that call, so it has to come first. Widths
 * must also be settled before the vertical passes, because a flexible grid counts its columns from
 * the current rectangle. Child sizes are written in the horizontal placement pass and positions in
 * the vertical one.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Division rounded up: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows, and no children give 0.
int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

}  // namespace

// Adding one gap to the free space lets each cell cost cell + gap: 320 wide with cells of 100 and
// gaps of 10 gives 330 / 110 = 3. The small extra term keeps float rounding from losing a cell
// that fits exactly. The result is at least 1, even when the rectangle is too small.
int GridLayoutGroup::FittingCount(int axis) const {
    const float size = RectSize(axis);
    const float cell = axis == 0 ? cellSize.x : cellSize.y;
    const float gap = axis == 0 ? spacing.x : spacing.y;
    const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    if (cell + gap <= 0) return 1;
    return std::max(1, static_cast<int>(std::floor((size - pad + gap + 0.001f) / (cell + gap))));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int n = static_cast<int>(children_.size());
    int minColumns = 0, preferredColumns = 0;
    switch (constraint) {
        case Constraint::FixedColumnCount: minColumns = preferredColumns = constraintCount_; break;
        case Constraint::FixedRowCount: minColumns = preferredColumns = CeilDiv(n, constraintCount_); break;
        case Constraint::Flexible:
            minColumns = 1;
            // Asks for a nearly square grid: 10 children prefer 4 columns, though one column is
            // enough as the minimum.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
            break;
    }
    const float pad = static_cast<float>(padding.horizontal());
    // Each column brings a gap, so one is taken off: 3 columns of 100 with gaps of 10 need 330 -
    // 10 = 320 plus padding.
    SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                          pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(children_.size());
    int rows = 0;
    switch (constraint) {
        case Constraint::FixedColumnCount: rows = CeilDiv(n, constraintCount_); break;
        case Constraint::FixedRowCount: rows = constraintCount_; break;
        case Constraint::Flexible: rows = CeilDiv(n, FittingCount(0)); break;
    }
    const float h = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y;
    SetLayoutInputForAxis(h, h, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const int n = static_cast<int>(children_.size());
    if (axis == 0) {
        // Sizes first; positions need both axes and are set in the vertical pass.
        for (RectTransform* child : children_) {
            // Written only on a difference, so a settled grid sets nothing here.
            if (child->anchorMin() != Vector2(0, 1)) child->SetAnchorMin({0, 1});
            if (child->anchorMax() != Vector2(0, 1)) child->SetAnchorMax({0, 1});
            if (child->sizeDelta() != cellSize) child->SetSizeDelta(cellSize);
        }
        return;
    }
    // Without children the clamps below would get an upper bound of 0 under a lower bound of 1,
    // which std::clamp does not allow.
    if (n == 0) return;
    int columns = 1, rows = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = constraintCount_;
            rows = CeilDiv(n, columns);
            break;
        case Constraint::FixedRowCount:
            rows = constraintCount_;
            columns = CeilDiv(n, rows);
            break;
        case Constraint::Flexible:
            columns = FittingCount(0);
            rows = FittingCount(1);
            break;
    }
    // The corner's number holds both directions: odd values start at the right, values from 2 up
    // at the bottom.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = columns;
        // Counts only the cells in use, so alignment moves the visible block: with room for 10
        // columns but 3 children, the block is 3 wide.
        actualX = std::clamp(columns, 1, n);
        actualY = std::clamp(rows, 1, CeilDiv(n, perMainAxis));
    } else {
        perMainAxis = rows;
        actualY = std::clamp(rows, 1, n);
        actualX = std::clamp(columns, 1, CeilDiv(n, perMainAxis));
    }
    const Vector2 required{static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                           static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors inside the used block: in 3 columns, x = 0 becomes 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(children_[static_cast<size_t>(i)], 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x),
                          cellSize.x);
        SetChildAlongAxis(children_[static_cast<size_t>(i)], 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y),
                          cellSize.y);
    }
}

}  // namespace Engine
