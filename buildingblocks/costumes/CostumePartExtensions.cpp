/*
 * Maps costume parts to facts about the body: whether a part belongs to the head and which pose
 * nodes it needs. Both methods are stateless lookups; RequiredNodes returns references to static
 * vectors, so a result needs no copy and outlives the call.
 */
#include "buildingblocks/costumes/CostumePartExtensions.h"

#include "bodytracking/records/Pose.h"

#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

using Part = CostumeComponent::Part;
using P = Lumo::Pose;

bool CostumePartExtensions::IsHeadObject(Part part) { return part == Part::Hat || part == Part::Goggles || part == Part::Nose; }

// Hat and goggles share one list of nose and both ears, while the nose piece needs just the nose
// node, although IsHeadObject groups the three.
const std::vector<int>& CostumePartExtensions::RequiredNodes(Part part) {
    static const std::vector<int> head{P::kNoseNodeIndex, P::kLeftEarNodeIndex, P::kRightEarNodeIndex};
    static const std::vector<int> leftWrist{P::kLeftWristNodeIndex}, rightWrist{P::kRightWristNodeIndex};
    static const std::vector<int> leftKnee{P::kLeftKneeNodeIndex}, rightKnee{P::kRightKneeNodeIndex};
    static const std::vector<int> leftShoulder{P::kLeftShoulderNodeIndex}, rightShoulder{P::kRightShoulderNodeIndex};
    static const std::vector<int> chest{P::kChestNodeIndex}, nose{P::kNoseNodeIndex};
    static const std::vector<int> hips{P::kLeftHipNodeIndex, P::kRightHipNodeIndex};
    switch (part) {
        case Part::Hat:
        case Part::Goggles: return head;
        case Part::LeftHandGlove: return leftWrist;
        case Part::RightHandGlove: return rightWrist;
        case Part::LeftKneePad: return leftKnee;
        case Part::RightKneePad: return rightKnee;
        case Part::LeftShoulderPad: return leftShoulder;
        case Part::RightShoulderPad: return rightShoulder;
        case Part::Chest: return chest;
        case Part::Nose: return nose;
        case Part::Hips: return hips;
    }
    // Reached by a value with no case above, such as an arbitrary integer cast to Part.
    throw std::out_of_range("costumePart: " + std::to_string(static_cast<int>(part)));
}

}  // namespace Fizzmoor::Common
