#pragma once

#include <cstdint>
#include <vector>

#include "bodytracking/records/NodeIndexWithRatio.h"
#include "bodytracking/world/PlayerControlCore.h"

namespace engine {
class LineRenderer;
}

namespace Lumo {

// Pins a flat piece of art to a player's body: its origin is a weighted point of body nodes, and
// two more weighted points can give its x and y axes, whose directions turn it and whose lengths
// scale it.
class PlayerPatch : public PlayerControlCore {
public:
    enum class ScaleStrategy : int32_t { NoScale = 0, ScaleWithX = 1, ScaleWithY = 2, ScaleWithXY = 3 };
    enum class RotateStrategy : int32_t { NoRotation = 0, RotateWithX = 1, RotateWithY = 2 };

    std::vector<NodeIndexWithRatio> originDefinition;
    // Empty: the unit axis.
    std::vector<NodeIndexWithRatio> xEndDefinition;
    std::vector<NodeIndexWithRatio> yEndDefinition;
    ScaleStrategy scaleStrategy = ScaleStrategy::NoScale;
    RotateStrategy rotateStrategy = RotateStrategy::NoRotation;
    // Its widths follow the patch's scale when set.
    engine::LineRenderer* lineRendererToScale = nullptr;
    float initLineRendererStartWidth = 0;
    float initLineRendererEndWidth = 0;

    void OnCreated() override;
    // Throws std::out_of_range for a scale strategy outside the enumeration.
    bool UpdateOnPoseDetection(const PoseDetection& poseDetection) override;
};

}  // namespace Lumo
