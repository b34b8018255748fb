#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace Fizzmoor::Common {

// FireEvents passes the position and rotation of a reference object (referenceOverride, else its
// own), in world or local coordinates, to triggeredEvents.
class FireEventOnPositionAndRotation : public engine::Component {
public:
    enum class CoordinatesSpace : int32_t { World = 0, Local = 1 };

    engine::Ref<engine::GameObject> referenceOverride;
    CoordinatesSpace coordinatesSpace = CoordinatesSpace::World;
    // Scene-bound: the reference, its position and its rotation.
    engine::Event<engine::GameObject*, glm::vec3, glm::quat> triggeredEvents;
    // Of the last firing.
    engine::Ref<engine::GameObject> coordinatesReference;
    glm::vec3 eventPosition{0.0f};
    glm::quat eventRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void FireEvents();
};

}  // namespace Fizzmoor::Common
