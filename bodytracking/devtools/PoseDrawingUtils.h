#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/records/Pose.h"

namespace Lumo {

// Skeleton and measurement drawing on the RGBA debug frame.
struct PoseDrawingUtils {
    // Per node; a limb takes the colour of its node B.
    static const std::array<cv::Scalar, 18> poseColors;

    // Limbs with both nodes detected, circles of nodeSize at their nodes when nodeSize > 0, and
    // optionally the 13 colour-signature squares to the right of the chest.
    static void DrawPose(cv::Mat& image, const Pose& pose, int nodeSize, std::optional<cv::Scalar> customColor, int thickness,
                         bool drawVisualFeatures);
    static void DrawPoses(cv::Mat& image, const std::vector<std::shared_ptr<Pose>>& poses, int nodeSize,
                          std::optional<cv::Scalar> customColor, int thickness);
    static void DrawPoseHands(cv::Mat& image, const Pose& pose, int thickness);
    static void DrawPoseShoes(cv::Mat& image, const Pose& pose, int thickness);
    static void DrawPoseHead(cv::Mat& image, const Pose& pose, int thickness);
    static void DrawPoseBody(cv::Mat& image, const Pose& pose, int thickness);
};

}  // namespace Lumo
