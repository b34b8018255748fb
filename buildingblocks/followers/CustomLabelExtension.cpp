/*
 * Translates body label keys into indexes of a pose's node array through an explicit switch, so
 * neither enum's numeric order matters here.
 */
#include "buildingblocks/followers/CustomLabelExtension.h"

#include "bodytracking/records/Pose.h"

namespace Fizzmoor::Common {

int CustomLabelExtension::GetPoseNodeIndex(CustomLabel::Key key) {
    using Key = CustomLabel::Key;
    using Lumo::Pose;
    switch (key) {
        case Key::Nose: return Pose::kNoseNodeIndex;
        case Key::Chest: return Pose::kChestNodeIndex;
        case Key::RightShoulder: return Pose::kRightShoulderNodeIndex;
        case Key::LeftShoulder: return Pose::kLeftShoulderNodeIndex;
        case Key::RightElbow: return Pose::kRightElbowNodeIndex;
        case Key::LeftElbow: return Pose::kLeftElbowNodeIndex;
        case Key::RightWrist: return Pose::kRightWristNodeIndex;
        case Key::LeftWrist: return Pose::kLeftWristNodeIndex;
        case Key::RightHip: return Pose::kRightHipNodeIndex;
        case Key::LeftHip: return Pose::kLeftHipNodeIndex;
        case Key::RightKnee: return Pose::kRightKneeNodeIndex;
        case Key::LeftKnee: return Pose::kLeftKneeNodeIndex;
        case Key::RightAnkle: return Pose::kRightAnkleNodeIndex;
        case Key::LeftAnkle: return Pose::kLeftAnkleNodeIndex;
        case Key::RightEye: return Pose::kRightEyeNodeIndex;
        case Key::LeftEye: return Pose::kLeftEyeNodeIndex;
        case Key::RightEar: return Pose::kRightEarNodeIndex;
        case Key::LeftEar: return Pose::kLeftEarNodeIndex;
        // Hands have no node of their own here, so two keys share one index and the mapping can't
        // be inverted: RightWrist and RightHand both give kRightWristNodeIndex.
        case Key::RightHand: return Pose::kRightWristNodeIndex;
        case Key::LeftHand: return Pose::kLeftWristNodeIndex;
        // A caller must test for -1 before indexing a node array; GetValidatedPlayerPoseAndNode
        // skips negative indexes, so a key without a node can be passed on to it.
        default: return -1;
    }
}

}  // namespace Fizzmoor::Common
