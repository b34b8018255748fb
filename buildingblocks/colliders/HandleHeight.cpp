/*
 * Moves the height in two steps per frame: a share of the gap equal to the frame time, then a tiny
 * constant step that lets it arrive exactly. Without a slider the object stays where it is.
 */
#include "buildingblocks/colliders/HandleHeight.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

void HandleHeight::OnFrame() {
    engine::ui::Slider* slider = hightSlider.get();
    if (!slider) return;
    const float wanted = slider->value();
    const float dt = engine::Time::smoothDeltaTime();
    glm::vec3 local = transform().localPosition();
    // With a gap of 2 and dt 0.1 this covers 0.2. The clamp keeps a frame longer than a second
    // from overshooting.
    local.y += (wanted - local.y) * std::clamp(dt, 0.0f, 1.0f);
    // Then at most dt * dt further toward the wanted height.
    const glm::vec3 target(local.x, wanted, local.z);
    const glm::vec3 delta = target - local;
    const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    const float maxStep = dt * dt;
    // Snapping also keeps a zero distance out of the division below.
    if (distance <= maxStep || distance == 0.0f) {
        local = target;
    } else {
        local += delta / distance * maxStep;
    }
    transform().SetLocalPosition(local);
}

}  // namespace Fizzmoor::Common
