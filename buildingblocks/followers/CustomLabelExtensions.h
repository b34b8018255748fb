#pragma once

#include "gameruntime/definitions/CustomLabel.h"

#include <string>
#include <utility>
#include <vector>

namespace Fizzmoor::Common {

class CustomLabelExtensions {
public:
    // A body key picked in scene data.
    struct PoseNodeKey {
        CustomLabel::Key key = CustomLabel::Key::Nose;
    };

    static int GetPoseNodeIndex(const PoseNodeKey& poseNodeKey);
    // The twenty body keys (Nose .. LeftHand) with their display names, in value order.
    static std::vector<std::pair<std::string, CustomLabel::Key>> GetPoseNodeValues();
};

}  // namespace Fizzmoor::Common
