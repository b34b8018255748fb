/*
 * Arranges children in equal cells, row by row. GridShape alone decides columns and rows, and both
 * the size calculation and SetLayout go through it, so the space asked for matches the cells
 * placed when the width is the same. The shape is worked out afresh from the current child count
 * and width on each call.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

glm::ivec2 GridLayoutGroup::GridShape(int count, float width) const {
    int columns = 1;
    switch (constraint_) {
        case Constraint::FixedColumnCount: columns = constraintCount_; break;
        // Rounds up so the children fit the row count: 7 children in 3 rows need 3 columns. Rows
        // may come out fewer: 5 children with 4 rows give 2 columns and 3 rows.
        case Constraint::FixedRowCount: columns = (count + constraintCount_ - 1) / constraintCount_; break;
        case Constraint::Flexible: {
            // n columns have n - 1 gaps, so one extra spacing makes the division exact: width 320,
            // cells 100 and spacing 10 give 330 / 110 = 3.
            const float room = width - padding().horizontal() + spacing_.x;
            const float step = cellSize_.x + spacing_.x;
            // The small addend keeps an exact fit from rounding down to one column fewer.
            columns = step > 0.0f ? static_cast<int>(std::floor(room / step + 0.001f)) : 1;
            break;
        }
    }
    columns = std::max(columns, 1);
    // Without this cap, empty columns would widen the block and shift its alignment; a fixed
    // column count keeps them on purpose.
    if (constraint_ != Constraint::FixedColumnCount && count > 0) columns = std::min(columns, count);
    const int rows = count > 0 ? (count + columns - 1) / columns : 0;
    return {columns, rows};
}

float GridLayoutGroup::CalculateMinSize(int axis) const {
    return CalculatePreferredSize(axis);
}

float GridLayoutGroup::CalculatePreferredSize(int axis) const {
    const int count = static_cast<int>(children().size());
    // The height depends on the current width, so settle the width before asking for axis 1.
    const glm::ivec2 shape = GridShape(count, rectTransform().rect().width);
    const int cells = axis == 0 ? shape.x : shape.y;
    const float padding = axis == 0 ? this->padding().horizontal() : this->padding().vertical();
    if (cells == 0) return padding;
    return padding + cells * cellSize_[axis] + (cells - 1) * spacing_[axis];
}

void GridLayoutGroup::SetLayout() {
    const auto kids = children();
    if (kids.empty()) return;
    const Rect r = rectTransform().rect();
    const glm::ivec2 shape = GridShape(static_cast<int>(kids.size()), r.width);
    const glm::vec2 block{shape.x * cellSize_.x + (shape.x - 1) * spacing_.x,
                          shape.y * cellSize_.y + (shape.y - 1) * spacing_.y};
    const glm::vec2 inner{r.width - padding().horizontal(), r.height - padding().vertical()};
    const glm::vec2 start{padding().left + (inner.x - block.x) * AlignmentOnAxis(0),
                          padding().top + (inner.y - block.y) * AlignmentOnAxis(1)};
    for (size_t i = 0; i < kids.size(); ++i) {
        const int column = static_cast<int>(i) % shape.x;
        const int row = static_cast<int>(i) / shape.x;
        SetChildAlongAxis(*kids[i], 0, start.x + column * (cellSize_.x + spacing_.x), cellSize_.x);
        SetChildAlongAxis(*kids[i], 1, start.y + row * (cellSize_.y + spacing_.y), cellSize_.y);
    }
}

}  // namespace engine::ui
