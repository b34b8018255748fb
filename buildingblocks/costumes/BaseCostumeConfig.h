#pragma once

#include "buildingblocks/costumes/ScalingCurve.h"

#include <glm/vec2.hpp>

namespace Fizzmoor::Common {

// Placement settings of one kind of costume piece. Inch values are stated for a process frame
// 144 pixels high and scaled by frame height / 144.
class BaseCostumeConfig {
public:
    virtual ~BaseCostumeConfig() = default;

    // Pixels per inch the piece is tuned for: the scaling curve is read at its middle there.
    float expectedPpi = 4.0f;
    // Half-width of the pixels-per-inch window mapped onto the scaling curve.
    float maximumPpiRange = 4.0f;
    // 0..1 (0 closest, 1 farthest) to the picture's scale.
    ScalingCurve expectedPpiScaling;
    // How far above the tracked point the picture sits, in inches.
    float offsetInches = 4.0f;
    // World units: the dead band of the moving-average placement.
    float minMagnitudeToApplyTranslate = 0.15f;

    float GetNormalizedExpectedPpi(glm::vec2 frameSize) const { return GetNormalizedInchValue(frameSize, expectedPpi); }
    float GetNormalizedMaximumPpiRange(glm::vec2 frameSize) const {
        return GetNormalizedInchValue(frameSize, maximumPpiRange);
    }
    // frame height / (144 / value).
    static float GetNormalizedInchValue(glm::vec2 frameSize, float value) { return frameSize.y / (144.0f / value); }
};

class CostumeHatConfig : public BaseCostumeConfig {};
class CostumeGogglesConfig : public BaseCostumeConfig {};
class CostumeGlovesConfig : public BaseCostumeConfig {};
class CostumeKneePadsConfig : public BaseCostumeConfig {};
class CostumeShoulderPadsConfig : public BaseCostumeConfig {};
class CostumeChestConfig : public BaseCostumeConfig {};
class CostumeNoseConfig : public BaseCostumeConfig {};
class CostumeHipsConfig : public BaseCostumeConfig {};

}  // namespace Fizzmoor::Common
