/*
 * Keeps a grid of optional colours, stored row by row, and draws a plain quad for each filled
 * cell. The object's position is the low corner of cell (0, 0), and both WorldToCell and Draw
 * measure from it, so a cleared position matches the quad seen there. Resize has to come before
 * SetTile, which ignores cells outside the grid.
 */
#include "minigames/dirtydigger/CaveTilemap.h"

#include "engine/core/GameObject.h"
#include "engine/render/DrawBatch.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::DirtyDigger {

void CaveTilemap::Resize(int columns, int rows) {
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    // Assigning drops the tiles set before, even if the size stays the same.
    cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), std::nullopt);
}

void CaveTilemap::SetTile(int column, int row, const engine::Color& color) {
    if (Inside(column, row)) cells_[static_cast<size_t>(row * columns_ + column)] = color;
}

void CaveTilemap::ClearTile(int column, int row) {
    if (Inside(column, row)) cells_[static_cast<size_t>(row * columns_ + column)].reset();
}

bool CaveTilemap::HasTile(int column, int row) const {
    return Inside(column, row) && cells_[static_cast<size_t>(row * columns_ + column)].has_value();
}

glm::ivec2 CaveTilemap::WorldToCell(const glm::vec3& position) const {
    const glm::vec3 origin = transform().position();
    const float x = cellSize.x > 0.0f ? (position.x - origin.x) / cellSize.x : 0.0f;
    const float y = cellSize.y > 0.0f ? (position.y - origin.y) / cellSize.y : 0.0f;
    // Floor, not a plain cast: with cells 0.5 wide, a point 0.1 left of the origin gives -0.2 and
    // so column -1, outside the grid, where a cast would give column 0.
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

// Returns false for an empty cell and for a position off the grid, so clearing the same place
// twice does no harm.
bool CaveTilemap::ClearTileAt(const glm::vec3& position) {
    const glm::ivec2 cell = WorldToCell(position);
    if (!HasTile(cell.x, cell.y)) return false;
    ClearTile(cell.x, cell.y);
    return true;
}

void CaveTilemap::Draw(engine::DrawBatch& batch, const engine::Camera&) {
    const glm::vec3 origin = transform().position();
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const auto& cell = cells_[static_cast<size_t>(row * columns_ + column)];
            if (!cell || cell->a <= 0.0f) continue;
            const float x0 = origin.x + cellSize.x * static_cast<float>(column);
            const float y0 = origin.y + cellSize.y * static_cast<float>(row);
            const glm::vec3 corners[4] = {{x0, y0, origin.z},
                                          {x0 + cellSize.x, y0, origin.z},
                                          {x0 + cellSize.x, y0 + cellSize.y, origin.z},
                                          {x0, y0 + cellSize.y, origin.z}};
            batch.AddQuad(corners, {0.0f, 0.0f, 1.0f, 1.0f}, *cell, nullptr);
        }
    }
}

}  // namespace Fizzmoor::DirtyDigger
