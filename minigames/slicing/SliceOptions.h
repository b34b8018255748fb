#pragma once

#include "minigames/slicing/SliceSprite.h"

#include <optional>

namespace Fizzmoor::Slicing {

// How one cut builds its pieces.
struct SliceOptions {
    bool isSolid = false;               // close the cut with cap faces
    bool createReverseWindings = false; // open objects: add back faces
    bool shareVertices = false;         // split triangles reuse corners of equal position
    bool smoothVertices = false;        // recompute smooth vertex normals
    std::optional<SliceSprite> sprite;  // 2D objects: texture coordinates from the sprite rectangle
};

}  // namespace Fizzmoor::Slicing
