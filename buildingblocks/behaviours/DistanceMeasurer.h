#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/reactive/Event.h"

#include <cstdint>

namespace Fizzmoor::Common {

// Watches the distance between two objects (along x, y or overall) and fires onPassThreshold
// when it crosses `threshold`: GreaterThan fires on going from below to at least the threshold,
// LessThan on going from above to at most it. The first reading only sets the state; during
// eventCooldown (scaled seconds) after a firing nothing changes. Main thread, every frame.
class DistanceMeasurer : public engine::Component {
public:
    enum class ComparisonOperator : int32_t { GreaterThan = 0, LessThan = 1 };
    enum class MeasurementDirection : int32_t { XOnly = 0, YOnly = 1, Overall = 2 };
    enum class DistanceState : int32_t { NotReady = 0, InsideRange = 1, OutsideRange = 2 };

    // The objects whose world positions are measured.
    engine::Ref<engine::GameObject> startPoint;
    engine::Ref<engine::GameObject> endPoint;
    bool shouldTriggerEvent = true;
    MeasurementDirection measurementDirection = MeasurementDirection::Overall;
    ComparisonOperator comparisonOperator = ComparisonOperator::GreaterThan;
    // At least 0.
    float threshold = 0.0f;
    float eventCooldown = 0.0f;
    // Scene-bound: the distance that crossed.
    engine::Event<float> onPassThreshold;
    DistanceState state = DistanceState::NotReady;
    double nextEventTime = 0.0;
    // The last distances.
    float magnitude = 0.0f;
    float xMagnitude = 0.0f;
    float yMagnitude = 0.0f;

    // Throws std::out_of_range for an operator outside the enumeration.
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
