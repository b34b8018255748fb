/*
 * Moves the zoom in two steps per frame: a proportional lerp towards the slider's value, then a
 * linear step of limited length. The lerp covers large gaps quickly, and the linear step makes the
 * value arrive instead of only coming closer.
 */
#include "foundation/ui/ApplyZoom.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace {

// Lands on the target rather than overshooting: from 1 towards 2, a maxDelta of 0.3 gives 1.3 and
// one of 1.5 gives 2.
float ApplyZoomMoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec3 ApplyZoomMoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    const glm::vec3 d = target - current;
    const float distance = glm::length(d);
    if (distance <= maxDelta || distance == 0.0f) return target;
    return current + d / distance * maxDelta;
}

}  // namespace

void ApplyZoom::OnFrame() {
    engine::ui::Slider* slider = zoomSlider.get();
    if (!slider) return;
    const float dt = engine::Time::smoothDeltaTime();
    // At a dt of 1/60 and speed 9, d is 0.0025: the lerp closes 0.25 % of the gap, then the step
    // adds up to 0.0025.
    const float d = dt * dt * zoomSpeed;
    const float t = std::clamp(d, 0.0f, 1.0f);
    const float v = slider->value();
    if (usesFOV) {
        engine::Camera* camera = cameraComponent.get();
        if (!camera) return;
        const float lerped = camera->fieldOfView + (v - camera->fieldOfView) * t;
        camera->fieldOfView = ApplyZoomMoveTowards(lerped, v, d);
    } else {
        const glm::vec3 target{0.0f, v, -v};
        const glm::vec3 p = transform().localPosition();
        transform().SetLocalPosition(ApplyZoomMoveTowards(p + (target - p) * t, target, d));
    }
}
