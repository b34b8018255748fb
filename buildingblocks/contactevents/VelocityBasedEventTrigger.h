#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Fizzmoor::Common {

// Start and stop events on velocity thresholds of a tracked 2D body, tested every physics step:
// a trigger not started fires onStart when its value passes the start test, a started one fires
// onStop when it passes the stop test. Greater passes at value >= threshold, LessThan at
// value <= threshold.
class VelocityBasedEventTrigger : public engine::Component {
public:
    enum class VelocityType : int32_t { X = 0, Y = 1, Magnitude = 2 };
    enum class VelocityComparator : int32_t { Greater = 0, LessThan = 1 };

    struct VelocityTrigger {
        VelocityType velocityType = VelocityType::X;
        float startEventThreshold = 0.0f;
        VelocityComparator startEventComparator = VelocityComparator::Greater;
        float stopEventThreshold = 0.0f;
        VelocityComparator stopEventComparator = VelocityComparator::LessThan;
        // Scene-bound callbacks.
        std::vector<std::function<void()>> onStart;
        std::vector<std::function<void()>> onStop;
    };

    engine::Ref<engine::Rigidbody2D> trackedRigidbody;
    std::vector<VelocityTrigger> velocityTriggers;
    // Trigger index -> started.
    std::map<int, bool> indexToStartedLookup;

    void OnStarted() override;
    void OnPhysicsStep() override;
};

}  // namespace Fizzmoor::Common
