#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace Fizzmoor::Slicing {

class Sliceable;

// Cuts `objectToSlice` along the plane of `slicingPlane` (its up axis is the plane normal), replaces
// it by its pieces and knocks the second piece away.
class SlicingDriver : public engine::Component {
public:
    float _forceAppliedToCut = 3.0f;
    engine::Ref<Sliceable> objectToSlice;
    engine::Ref<engine::GameObject> slicingPlane;

    void SliceWithPlane();
};

}  // namespace Fizzmoor::Slicing
