#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// One sample of a two-player pose frame for the mini-game analytics.
struct GamePlayPoseData {
    // Player entries in the detection.
    int32_t poseCount = 0;
    float player1PosePixelsPerInch = 0.0f;
    bool player1HeadDetected = false;
    bool player1ChestDetected = false;
    // Both hips.
    bool player1HipDetected = false;
    float player2PosePixelsPerInch = 0.0f;
    bool player2HeadDetected = false;
    bool player2ChestDetected = false;
    bool player2HipDetected = false;
};

}  // namespace Fizzmoor::Common
