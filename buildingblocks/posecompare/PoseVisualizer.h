#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

#include <glm/vec2.hpp>

#include <array>

namespace engine {
class LineRenderer;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace Fizzmoor::Common {

// Draws an 18-node pose as a stick figure of 17 bones inside its rectangle, as large as fits: the
// chest sits one sixth of the height above the centre and every node stays within 90 % of the
// half-width and half-height. Each bone fades from its start node's colour and confidence to its
// end node's. The bones' points are in the line objects' local space, centred on the rectangle's
// pivot. Main thread.
class PoseVisualizer : public engine::Component {
public:
    static constexpr int kNodeCount = 18;
    static constexpr int kBoneCount = 17;

    engine::Ref<engine::LineRenderer> chestToNose;
    engine::Ref<engine::LineRenderer> noseToLeftEye;
    engine::Ref<engine::LineRenderer> noseToRightEye;
    engine::Ref<engine::LineRenderer> leftEyeToLeftEar;
    engine::Ref<engine::LineRenderer> rightEyeToRightEar;
    engine::Ref<engine::LineRenderer> chestToLeftShoulder;
    engine::Ref<engine::LineRenderer> leftShoulderToLeftElbow;
    engine::Ref<engine::LineRenderer> leftElbowToLeftWrist;
    engine::Ref<engine::LineRenderer> chestToRightShoulder;
    engine::Ref<engine::LineRenderer> rightShoulderToRightElbow;
    engine::Ref<engine::LineRenderer> rightElbowToRightWrist;
    engine::Ref<engine::LineRenderer> chestToLeftHip;
    engine::Ref<engine::LineRenderer> leftHipToLeftKnee;
    engine::Ref<engine::LineRenderer> leftKneeToLeftAnkle;
    engine::Ref<engine::LineRenderer> chestToRightHip;
    engine::Ref<engine::LineRenderer> rightHipToRightKnee;
    engine::Ref<engine::LineRenderer> rightKneeToRightAnkle;
    // Its own rectangle, taken when created.
    engine::Ref<engine::ui::RectTransform> rectTransform;
    // Flip the figure for positions whose y grows downward.
    bool invertY = false;

    // Node colours by node index, full opacity.
    static const std::array<engine::Color, kNodeCount>& spPoseNodeColors();
    // The nodes each bone joins, in bone order.
    static const std::array<std::array<int, 2>, kBoneCount>& BoneNodes();

    // 18 confidences and 18 positions in any units (only offsets from the Chest count).
    void SetPose(const std::array<float, kNodeCount>& confidences, const std::array<glm::vec2, kNodeCount>& nodePositions);
    void ConfigureLineRenderer(engine::LineRenderer* dest, int fromIndex, int toIndex,
                               const std::array<float, kNodeCount>& confidences,
                               const std::array<glm::vec2, kNodeCount>& nodePositions, float scale, glm::vec2 chestPosition);

    // The bone renderers in bone order.
    std::array<engine::LineRenderer*, kBoneCount> Bones() const;

    void OnCreated() override;
};

}  // namespace Fizzmoor::Common
