#pragma once

#include <glm/glm.hpp>

namespace Fizzmoor::Slicing {

// The rectangle of a sprite drawn as a flat mesh: its size and pivot in pixels and its scale.
// Texture coordinates of cut points map this rectangle in mesh space onto 0..1.
struct SliceSprite {
    glm::vec2 sizePixels{100.0f, 100.0f};
    glm::vec2 pivotPixels{50.0f, 50.0f};
    float pixelsPerUnit = 100.0f;

    glm::vec2 Minimum() const { return -pivotPixels / pixelsPerUnit; }
    glm::vec2 Maximum() const { return (sizePixels - pivotPixels) / pixelsPerUnit; }
};

}  // namespace Fizzmoor::Slicing
