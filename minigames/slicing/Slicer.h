#pragma once

#include "minigames/slicing/SlicePlane.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Slicing {

// Cuts a scene object with a Sliceable and a MeshRenderer by a plane in its own mesh space.
class Slicer {
public:
    static constexpr const char* kNotSliceable =
        "Cannot slice non sliceable object, add the sliceable script to the object or inherit from sliceable to "
        "support slicing";

    // The new pieces, the positive one first: none when the object cannot be cut or its mesh has no
    // triangles, one when the plane misses it. Each piece has the source's renderer look, a copy of
    // its Sliceable, its placement and tag, a collider and a rigid body. The source is left as it is.
    static std::vector<engine::GameObject*> Slice(const SlicePlane& plane, engine::GameObject& object);
};

}  // namespace Fizzmoor::Slicing
