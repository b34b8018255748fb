/*
 * Turns a changing comparison of two group means into debounced events. OnFrame raises the state
 * directly while mostRecentComparison is 0, then leaves later changes to
 * CalculateAndEmitEventIfNeeded, which notes a flip and raises it once the wait is over. A
 * cooldown can suspend that check after an event.
 */
#include "buildingblocks/posefollowers/RelativeTransformFlipper.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

namespace Fizzmoor::Common {

namespace {

float Now() { return static_cast<float>(engine::Time::time()); }

// Mean of the live objects' world positions; nullopt without any.
std::optional<glm::vec3> Mean(const std::vector<engine::Ref<engine::GameObject>>& objects) {
    glm::dvec3 sum(0.0);
    int count = 0;
    for (const engine::Ref<engine::GameObject>& entry : objects) {
        if (engine::GameObject* object = entry.get()) {
            sum += glm::dvec3(object->transform().position());
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return glm::vec3(sum / static_cast<double>(count));
}

}  // namespace

int RelativeTransformFlipper::Compare(const std::vector<engine::Ref<engine::GameObject>>& referenceNodes,
                                      const std::vector<engine::Ref<engine::GameObject>>& relativeNodes,
                                      MeasurementDirection measurementDirection) {
    const std::optional<glm::vec3> reference = Mean(referenceNodes);
    const std::optional<glm::vec3> relative = Mean(relativeNodes);
    // An empty group counts as a tie, the same result as equal means.
    if (!reference || !relative) return 0;
    const glm::vec3 d = *relative - *reference;
    const float along = measurementDirection == MeasurementDirection::Horizontal ? d.x : d.y;
    return (along > 0.0f) - (along < 0.0f);
}

void RelativeTransformFlipper::EmitToEventAndUpdateState(int comparison) {
    if (comparison <= 0) {
        onRelativeNodeLessThan.Invoke();
    } else {
        onRelativeNodeGreaterThan.Invoke();
    }
    mostRecentComparison = comparison;
}

bool RelativeTransformFlipper::CalculateAndEmitEventIfNeeded() {
    const int comparison = Compare(referenceNodeTransforms, relativeNodeTransforms, measurementDirection);
    // The new side is stored at once, before any event, so moving back during the wait is itself a
    // flip and restarts the timer. A tie does not restart it.
    if ((comparison == 1 && mostRecentComparison != 1) || (comparison == -1 && mostRecentComparison != -1)) {
        mostRecentComparison = comparison;
        timeDetectedFlipped = Now();
        return false;
    }
    // Tested from the frame after detection at the earliest, even with a required time of 0.
    if (timeDetectedFlipped && Now() - *timeDetectedFlipped >= requiredTimeBeforeEmit) {
        timeDetectedFlipped.reset();
        EmitToEventAndUpdateState(comparison);
        return true;
    }
    return false;
}

void RelativeTransformFlipper::OnFrame() {
    // A tie stores 0 again, so the less-than event repeats each frame until the means differ.
    if (mostRecentComparison == 0) {
        EmitToEventAndUpdateState(Compare(referenceNodeTransforms, relativeNodeTransforms, measurementDirection));
    }
    // Flips during the cooldown go unnoticed until it ends, and their wait starts only then.
    if (cooldown != 0.0f && Now() <= nextUpdateTime) return;
    if (CalculateAndEmitEventIfNeeded()) nextUpdateTime = Now() + cooldown;
}

}  // namespace Fizzmoor::Common
