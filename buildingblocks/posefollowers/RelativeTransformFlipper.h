#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/eventbus/MeasurementDirection.h"

#include <limits>
#include <optional>
#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// Raises one of two scene-bound events when one group of objects moves to the other side of
// another group (by mean position along x for Horizontal, y otherwise) and stays there for
// `requiredTimeBeforeEmit` seconds of game time; the first state is raised on the first frame.
// Main thread.
class RelativeTransformFlipper : public engine::Component {
public:
    MeasurementDirection measurementDirection = MeasurementDirection::Vertical;
    float cooldown = 0.0f;
    float requiredTimeBeforeEmit = 0.5f;
    std::vector<engine::Ref<engine::GameObject>> referenceNodeTransforms;
    std::vector<engine::Ref<engine::GameObject>> relativeNodeTransforms;
    engine::Event<> onRelativeNodeGreaterThan;
    engine::Event<> onRelativeNodeLessThan;
    float nextUpdateTime = -std::numeric_limits<float>::infinity();
    std::optional<float> timeDetectedFlipped;
    int mostRecentComparison = 0;

    // The sign of (mean of the relative objects - mean of the reference objects) along the axis.
    static int Compare(const std::vector<engine::Ref<engine::GameObject>>& referenceNodes,
                       const std::vector<engine::Ref<engine::GameObject>>& relativeNodes,
                       MeasurementDirection measurementDirection);
    // 0 or less raises onRelativeNodeLessThan, above 0 onRelativeNodeGreaterThan.
    void EmitToEventAndUpdateState(int comparison);
    // The flip check; true when it raised an event.
    bool CalculateAndEmitEventIfNeeded();

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
