/*
 * Reads the slider each frame and moves the local height in two steps, leaving x and z as they
 * are. Without a slider nothing moves.
 */
#include "foundation/ui/SwitchHight.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float SwitchHightMoveTowards(float current, float target, float maxDelta) {
    // Landing on the target when it is within reach prevents overshoot.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

void SwitchHight::OnFrame() {
    engine::ui::Slider* s = slider.get();
    if (!s) return;
    const float v = s->value();
    const float dt = engine::Time::smoothDeltaTime();
    const glm::vec3 p = transform().localPosition();
    // With a range of 0 to 4 and v = 0.5, `a` is 2 and `b` is 0.5.
    const float a = Lerp(hightRange.x, hightRange.y, v);
    const float y1 = Lerp(p.y, a, dt);
    const float b = SwitchHightMoveTowards(hightRange.x, hightRange.y, v);
    const float y = SwitchHightMoveTowards(y1, b, dt);
    adjustedPosition = {p.x, y, p.z};
    transform().SetLocalPosition(adjustedPosition);
}
