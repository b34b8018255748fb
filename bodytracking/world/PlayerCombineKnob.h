#pragma once

#include <vector>

#include "bodytracking/records/NodeIndexWithRatio.h"
#include "bodytracking/world/PlayerKnobCore.h"

namespace Lumo {

// A knob held at a weighted point of body nodes (the ratios as given), sized like PlayerKnob.
class PlayerCombineKnob : public PlayerKnobCore {
public:
    std::vector<NodeIndexWithRatio> nodeIndexAndRatioList;
    float radiusInInches = 3.75f;
    float radiusInWorld = 0;

    bool UpdateOnPoseDetection(const PoseDetection& poseDetection) override;
};

}  // namespace Lumo
