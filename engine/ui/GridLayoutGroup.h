#pragma once

#include "engine/ui/LayoutGroup.h"

#include <glm/glm.hpp>

namespace engine::ui {

// Children in cells of `cellSize`, `spacing` apart, filled row by row from the upper-left corner.
// The column count comes from the constraint: fixed, derived from a fixed row count, or as many
// as fit the width (at least one). The block of cells is placed by the child alignment.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize() const { return cellSize_; }
    void SetCellSize(glm::vec2 value) { cellSize_ = value; }
    glm::vec2 spacing() const { return spacing_; }
    void SetSpacing(glm::vec2 value) { spacing_ = value; }
    Constraint constraint() const { return constraint_; }
    void SetConstraint(Constraint value) { constraint_ = value; }
    int constraintCount() const { return constraintCount_; }
    void SetConstraintCount(int value) { constraintCount_ = value < 1 ? 1 : value; }

    float CalculateMinSize(int axis) const override;
    float CalculatePreferredSize(int axis) const override;
    void SetLayout() override;

    // Columns and rows for `count` children in a rectangle `width` wide.
    glm::ivec2 GridShape(int count, float width) const;

private:
    glm::vec2 cellSize_{100.0f, 100.0f};
    glm::vec2 spacing_{0.0f};
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

}  // namespace engine::ui
