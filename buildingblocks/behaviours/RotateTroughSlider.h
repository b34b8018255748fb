#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Fizzmoor::Common {

// Each frame turns its object towards a rotation set by a UI slider (value 0..1): with
// `normalized` the interpolation from minRotation to maxRotation, otherwise the slider value as
// the y angle. It closes the gap by a spherical step of k and at most k degrees more, where
// k = (smoothed frame time)^2 x rotationSpeed. Main thread.
class RotateTroughSlider : public engine::Component {
public:
    engine::Ref<engine::ui::Slider> slider;
    glm::vec3 minRotation{0.0f};
    glm::vec3 maxRotation{0.0f};
    bool normalized = false;
    // The last local Euler angles and rotation read.
    glm::vec3 eulerRotation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 targetRotation{0.0f};
    float rotationSpeed = 180.0f;
    float currentSliderValue = 0.0f;
    float previousSliderValue = 0.0f;
    // +1 or -1 as the slider last moved, decaying to 0 while it rests.
    float rotationDirection = 0.0f;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
