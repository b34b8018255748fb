#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/records/NodeIndexWithRatio.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/async/Task.h"

namespace Lumo {

class TrovaPoseDetectorBase;

// Pose construction helpers and the measurements of a decoded pose (scale, boxes, colour
// signature, front-facing flip), all in pixels of the frame the pose was decoded on.
struct PoseUtils {
    // Limbs 0-12 (the table without the face limbs) and limbs 0-1 (chest to shoulders).
    static const std::vector<int> limbIndexesForPixelsPerInchComputation;
    static const std::vector<int> limbIndexesForPixelsPerInchForCoreComputation;

    static std::shared_ptr<PoseNode> InvalidPoseNode();
    static std::shared_ptr<Pose> NewPose();
    // x = round(x xScale), y = round(y yScale) in single precision, ties to even.
    static void ScaleNodes(std::vector<std::shared_ptr<PoseNode>>& nodeList, float xScale, float yScale);

    // Runs the detector on frame (RGBA), then flips if asked and measures every pose. A failure
    // of the prediction passes to the awaiting caller.
    static engine::Task<PoseResult> PoseDetectionInRoi(std::shared_ptr<cv::Mat> frame,
        std::shared_ptr<TrovaPoseDetectorBase> detector, bool autoFlipAsFrontFacingPose);
    static void PostProcessPoseResultIfNeeded(PoseResult& poseResult, bool autoFlipAsFrontFacingPose);

    static void PopulatePoses(const std::vector<std::shared_ptr<Pose>>& poses);
    static void PopulatePose(Pose& pose);
    static void PopulateVisualFeatureForPoses(const std::vector<std::shared_ptr<Pose>>& poses, const cv::Mat& frame);
    // frame: RGBA (or at least three 8-bit channels, red first).
    static void PopulateVisualFeatureForPose(Pose& pose, const cv::Mat& frame);

    static double ComputePixelsPerInch(const Pose& pose);
    static double ComputePixelsPerInchForCore(const Pose& pose);
    static std::vector<double> PixelsPerInchValuesOfLimbs(const Pose& pose, const std::vector<int>& limbIndexes);
    static double NodeDistance(const PoseNode& a, const PoseNode& b);

    static RectRef ComputeRawBox(const Pose& pose);
    static void ComputeShoeBoxes(Pose& pose);
    static RectRef ComputeShoeBox(double pixelPerInch, const PoseNode& ankle);
    static RectRef ComputeHeadBox(const Pose& pose);
    static std::shared_ptr<std::vector<cv::Point2d>> ComputeBodyBox(const Pose& pose);
    static RectRef ComputeExtBox(const Pose& pose, bool guessTopAndBottomIfNeeded);
    static void PopulateHandBoxesAndForearmLines(Pose& pose);

    static bool IsLeftRightFlipped(const Pose& pose, int expectedLeftNodeIndex, int expectedRightNodeIndex);
    static void FlipNodes(Pose& pose, int nodeIndex1, int nodeIndex2);
    static void PerformAutoFlipAsFrontFacingPose(Pose& pose);
    static void PerformAutoFlipAsFrontFacingPose(PoseResult& poseResult);

    // The sum of node pixel x ratio over the list (ratios as given, not normalised); none as soon
    // as a listed node is undetected or not a node; (0, 0) for an empty list.
    static std::optional<cv::Point2d> ComputeKnobPoint(const Pose& pose, const std::vector<NodeIndexWithRatio>& nodeIndexWithRatios);

    static cv::Point2d Node2Point(const PoseNode& node);
    // (-1, -1) for an undetected node.
    static cv::Point2d Node2PosPoint(const PoseNode& node);
};

}  // namespace Lumo
