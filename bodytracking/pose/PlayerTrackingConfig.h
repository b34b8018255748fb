/*
 * Holds the tunable defaults for matching detected poses to player slots, as plain data without
 * validation.
 */
#pragma once

namespace Lumo {

enum class PlayerTrackingStrategy {
    PositionAndIdealFullBodyScale = 0,
    PositionAndIdealHalfBodyScale = 1,
    AlwaysLargest = 2,
    IdealHalfBodyScale = 3,
    IdealFullBodyScale = 4,
};

// Weights and limits of the slot-pose pair score.
struct PlayerTrackingConfig {
    PlayerTrackingStrategy strategy = PlayerTrackingStrategy::PositionAndIdealHalfBodyScale;
    // The three absolute rates add up to 1 by default: 0.7 + 0 + 0.3.
    float absolutePositionXRate = 0.7f;
    float absolutePositionYRate = 0;
    float absoluteScaleRate = 0.3f;
    bool enableConsistency = true;
    float consistencyRateForPositionAndScale = 0.5f;
    float consistencyRateForVisualFeature = 0.3f;
    // Units differ: this limit is in metres, the next in inches.
    float maxAllowedSpeedInMeterPerSecond = 7;
    float suddenMoveDistanceThresholdInInches = 16;
    // Seconds.
    float maxAllowedTimeGapForSuddenMove = 1;
};

}  // namespace Lumo
