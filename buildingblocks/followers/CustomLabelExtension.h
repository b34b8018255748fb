#pragma once

#include "gameruntime/definitions/CustomLabel.h"

namespace Fizzmoor::Common {

class CustomLabelExtension {
public:
    // The pose node a body key stands for (hands are the wrists); -1 for the player keys and any
    // value outside the body keys.
    static int GetPoseNodeIndex(CustomLabel::Key key);
};

}  // namespace Fizzmoor::Common
