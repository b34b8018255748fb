#pragma once

#include <memory>
#include <utility>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "bodytracking/ball/ObjectDetectionResult.h"

namespace Lumo {

class BallDetector;
class Pose;
class PlayerPose;

// Where to look for balls and how to map the network's boxes back to the frame.
struct BallDetectionUtils {
    // Around the player when there is one with a pose; otherwise the whole frame.
    static cv::Rect2d ComputeBallDetectionRoi(cv::Size frameSize, const PlayerPose* playerPose);
    // A square of 120.6 inches on the raw box's centre, clipped to the frame; the whole frame when
    // the clipped square covers at most a tenth of it.
    static cv::Rect2d ComputeBallDetectionRoi(cv::Size frameSize, const Pose& pose);
    // The region's enclosing square (it may reach outside the frame) and its detections.
    static std::pair<cv::Rect2d, ObjectDetectionResult> DetectBalls(const cv::Mat& frame, BallDetector& ballDetector,
                                                                    const PlayerPose* playerPose);
    // Outside parts of the region are black; boxes come back in frame pixels. Detections whose
    // centre lies outside the frame (in the black padding) are dropped and logged.
    static ObjectDetectionResult DetectBallsInRoi(const cv::Mat& frame, BallDetector& ballDetector, const cv::Rect2d& roiRect);
};

}  // namespace Lumo
