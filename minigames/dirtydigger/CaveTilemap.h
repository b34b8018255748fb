#pragma once

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <vector>

namespace Fizzmoor::DirtyDigger {

// A grid of coloured cells in its object's x-y plane, drawn by the engine's renderer: cell (0, 0)
// has its lower-left corner at the object's position, columns go right and rows up. An empty
// cell draws nothing. Main thread.
class CaveTilemap : public engine::Renderer {
public:
    glm::vec2 cellSize{1.0f, 1.0f};

    // Makes a grid of `columns` x `rows` empty cells.
    void Resize(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Cells outside the grid are ignored (and read as empty).
    void SetTile(int column, int row, const engine::Color& color);
    void ClearTile(int column, int row);
    bool HasTile(int column, int row) const;
    // The cell holding the world position (x and y; the object is not rotated or scaled).
    glm::ivec2 WorldToCell(const glm::vec3& position) const;
    // Clears the cell holding the world position; false when it was empty or outside the grid.
    bool ClearTileAt(const glm::vec3& position);

    void Draw(engine::DrawBatch& batch, const engine::Camera& camera) override;

private:
    bool Inside(int column, int row) const { return column >= 0 && row >= 0 && column < columns_ && row < rows_; }

    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::optional<engine::Color>> cells_;
};

}  // namespace Fizzmoor::DirtyDigger
