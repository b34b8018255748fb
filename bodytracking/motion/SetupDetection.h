#pragma once

#include "bodytracking/motion/SetupIssueType.h"

namespace Lumo {

// The placement verdict after one pose detection.
struct SetupDetection {
    // False until the check has watched for longer than its evaluation window.
    bool hasEnoughData = false;
    // The highest-priority active issue, or None.
    SetupIssueType currentIssue = SetupIssueType::None;
};

}  // namespace Lumo
