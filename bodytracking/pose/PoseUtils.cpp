/*
 * Turns raw detector nodes into the measurements later stages use: a pixels-per-inch scale, boxes
 * around body parts and a colour sample of the torso. PoseDetectionInRoi is the main path: it
 * awaits the detector, optionally swaps left and right, populates each pose and then samples the
 * frame. Nearly all box sizes are given in inches and multiplied by the scale, so the scale comes
 * first, and a scale of 0 means unknown. Results are written into the shared Pose objects, where a
 * null box means that the nodes it needs were not detected or the scale was missing.
 */
#include "bodytracking/pose/PoseUtils.h"

#include <algorithm>
#include <cmath>

#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "bodytracking/records/PoseConfig.h"

namespace Lumo {

const std::vector<int> PoseUtils::limbIndexesForPixelsPerInchComputation = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<int> PoseUtils::limbIndexesForPixelsPerInchForCoreComputation = {0, 1};

std::shared_ptr<PoseNode> PoseUtils::InvalidPoseNode() {
    return std::make_shared<PoseNode>();
}

std::shared_ptr<Pose> PoseUtils::NewPose() {
    return std::make_shared<Pose>();
}

void PoseUtils::ScaleNodes(std::vector<std::shared_ptr<PoseNode>>& nodeList, float xScale, float yScale) {
    for (auto& node : nodeList) {
        // nearbyint follows the current rounding mode, by default ties to even: 5 * 0.5 = 2.5
        // becomes 2, while 7 * 0.5 = 3.5 becomes 4.
        node->x = static_cast<std::int32_t>(std::nearbyint(static_cast<float>(node->x) * xScale));
        node->y = static_cast<std::int32_t>(std::nearbyint(static_cast<float>(node->y) * yScale));
    }
}

// The shared pointers are taken by value, so the coroutine keeps the frame and the detector alive
// while it is suspended.
engine::Task<PoseResult> PoseUtils::PoseDetectionInRoi(std::shared_ptr<cv::Mat> frame,
    std::shared_ptr<TrovaPoseDetectorBase> detector, bool autoFlipAsFrontFacingPose) {
    PoseResult result = co_await detector->PredictAsync(frame);
    // Swapping must come before populating, because the shoe boxes, hand boxes and visual feature
    // are all stored in left and right order.
    PostProcessPoseResultIfNeeded(result, autoFlipAsFrontFacingPose);
    PopulatePoses(result.poses);
    PopulateVisualFeatureForPoses(result.poses, *frame);
    co_return result;
}

void PoseUtils::PostProcessPoseResultIfNeeded(PoseResult& poseResult, bool autoFlipAsFrontFacingPose) {
    if (autoFlipAsFrontFacingPose) PerformAutoFlipAsFrontFacingPose(poseResult);
}

void PoseUtils::PopulatePoses(const std::vector<std::shared_ptr<Pose>>& poses) {
    for (const auto& pose : poses) PopulatePose(*pose);
}

// The order matters: the boxes read pixelsPerInch, and ComputeExtBox combines the raw, head, shoe
// and body boxes, so it has to run after them.
void PoseUtils::PopulatePose(Pose& pose) {
    pose.pixelsPerInch = ComputePixelsPerInch(pose);
    pose.pixelsPerInchForCore = ComputePixelsPerInchForCore(pose);
    pose.rawBox = ComputeRawBox(pose);
    ComputeShoeBoxes(pose);
    pose.headBox = ComputeHeadBox(pose);
    pose.bodyBox = ComputeBodyBox(pose);
    pose.extBox = ComputeExtBox(pose, false);
    pose.estBox = ComputeExtBox(pose, true);
    PopulateHandBoxesAndForearmLines(pose);
    pose.populated = true;
}

void PoseUtils::PopulateVisualFeatureForPoses(const std::vector<std::shared_ptr<Pose>>& poses, const cv::Mat& frame) {
    for (const auto& pose : poses) PopulateVisualFeatureForPose(*pose, frame);
}

// Samples colours along a line from left hip to chest and on to right hip. The pose's
// visualFeature is left as it was if the chest is undetected or the frame is not 8-bit with at
// least three channels.
void PoseUtils::PopulateVisualFeatureForPose(Pose& pose, const cv::Mat& frame) {
    if (!pose.Chest().isDetected || frame.empty() || frame.depth() != CV_8U || frame.channels() < 3) return;
    const cv::Point2d chest = Node2Point(pose.Chest());
    // A missing hip falls back to the chest, so its half of the line repeats the chest pixel and
    // the feature keeps its fixed length.
    const cv::Point2d leftHip = pose.LeftHip().isDetected ? Node2Point(pose.LeftHip()) : chest;
    const cv::Point2d rightHip = pose.RightHip().isDetected ? Node2Point(pose.RightHip()) : chest;
    auto feature = std::make_shared<PoseVisualFeature>();
    const int segment = PoseVisualFeature::poseVisualFeatureSegmentLength;
    std::size_t byte = 0;
    auto sample = [&](cv::Point2d p, cv::Point2d q, double f) {
        const cv::Point2d point = p * (1 - f) + q * f;
        // Clamping makes a point outside the frame read the nearest edge pixel instead of memory
        // beyond the image.
        const int col = std::clamp(static_cast<int>(point.x), 0, frame.cols - 1);
        const int row = std::clamp(static_cast<int>(point.y), 0, frame.rows - 1);
        const std::uint8_t* pixel = frame.ptr<std::uint8_t>(row) + static_cast<std::ptrdiff_t>(col) * frame.channels();
        for (int c = 0; c < 3; ++c) feature->data[byte++] = pixel[c];
    };
    for (int i = 0; i <= segment; ++i) sample(leftHip, chest, static_cast<double>(i) / segment);
    // Starts at 1 because the first loop already sampled the chest. In total 2 * segment + 1
    // points of 3 bytes are written, so a segment of 10 would need 63 bytes in data.
    for (int i = 1; i <= segment; ++i) sample(chest, rightHip, static_cast<double>(i) / segment);
    pose.visualFeature = feature;
}

std::vector<double> PoseUtils::PixelsPerInchValuesOfLimbs(const Pose& pose, const std::vector<int>& limbIndexes) {
    std::vector<double> values;
    for (int limb : limbIndexes) {
        const auto [a, b] = PoseConfig::limbToNodeIndexes[limb];
        if (!pose.nodes[a]->isDetected || !pose.nodes[b]->isDetected) continue;
        // The small addend avoids a division by zero if a reference size is 0.
        values.push_back(NodeDistance(*pose.nodes[a], *pose.nodes[b]) / (PoseConfig::limbRefSize[limb] + 1e-9));
    }
    return values;
}

double PoseUtils::ComputePixelsPerInch(const Pose& pose) {
    std::vector<double> values = PixelsPerInchValuesOfLimbs(pose, limbIndexesForPixelsPerInchComputation);
    const std::size_t n = values.size();
    if (n < 2) return 0;
    std::sort(values.begin(), values.end(), std::greater<>());
    double sum = 0;
    int count = 0;
    // Averages the second quarter of the values, largest first. With 13 limbs that is indexes 3 to
    // 5: the top values are dropped as possible outliers, and the lower half as limbs that may
    // look short because they point towards the camera. With two or three values only the largest
    // counts.
    for (std::size_t i = n / 4; i < n / 2; ++i, ++count) sum += values[i];
    return sum / (count + 1e-9);
}

// A plain mean over the core limbs, so a single detected one is enough. It returns 0 if there is
// none, which Pose3dInfoComputer leaves out of its history.
double PoseUtils::ComputePixelsPerInchForCore(const Pose& pose) {
    const std::vector<double> values = PixelsPerInchValuesOfLimbs(pose, limbIndexesForPixelsPerInchForCoreComputation);
    if (values.empty()) return 0;
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

double PoseUtils::NodeDistance(const PoseNode& a, const PoseNode& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

RectRef PoseUtils::ComputeRawBox(const Pose& pose) {
    bool any = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& node : pose.nodes) {
        if (!node->isDetected) continue;
        if (!any) {
            minX = maxX = node->x;
            minY = maxY = node->y;
            any = true;
        }
        minX = std::min(minX, node->x);
        minY = std::min(minY, node->y);
        maxX = std::max(maxX, node->x);
        maxY = std::max(maxY, node->y);
    }
    if (!any) return nullptr;
    // A single detected node gives a box of zero width and height, not null.
    return std::make_shared<cv::Rect2d>(minX, minY, maxX - minX, maxY - minY);
}

void PoseUtils::ComputeShoeBoxes(Pose& pose) {
    (*pose.shoeBoxes)[Pose::kLeftIndex] = ComputeShoeBox(pose.pixelsPerInch, pose.LeftAnkle());
    (*pose.shoeBoxes)[Pose::kRightIndex] = ComputeShoeBox(pose.pixelsPerInch, pose.RightAnkle());
}

RectRef PoseUtils::ComputeShoeBox(double pixelPerInch, const PoseNode& ankle) {
    if (pixelPerInch == 0 || !ankle.isDetected) return nullptr;
    // The ankle is at the middle of the top edge. At 4 pixels per inch an ankle at (100, 200)
    // gives x 88, y 200, width 24 and height 20.
    return std::make_shared<cv::Rect2d>(ankle.x - 3 * pixelPerInch, ankle.y, 6 * pixelPerInch, 5 * pixelPerInch);
}

RectRef PoseUtils::ComputeHeadBox(const Pose& pose) {
    const double ppi = pose.pixelsPerInch;
    if (ppi == 0 || !pose.Nose().isDetected) return nullptr;
    // Reaches 6 inches above the nose and 4 below: at 10 pixels per inch a nose at (100, 100)
    // gives a box from (60, 40) to (140, 140).
    return std::make_shared<cv::Rect2d>(pose.Nose().x - 4 * ppi, pose.Nose().y - 6 * ppi, 8 * ppi, 10 * ppi);
}

std::shared_ptr<std::vector<cv::Point2d>> PoseUtils::ComputeBodyBox(const Pose& pose) {
    // This order walks around the torso, so the points form an outline without crossing edges. One
    // of the five may be missing.
    const int order[] = {Pose::kRightShoulderNodeIndex, Pose::kChestNodeIndex, Pose::kLeftShoulderNodeIndex,
                         Pose::kLeftHipNodeIndex, Pose::kRightHipNodeIndex};
    auto points = std::make_shared<std::vector<cv::Point2d>>();
    for (int index : order)
        if (pose.nodes[index]->isDetected) points->push_back(Node2Point(*pose.nodes[index]));
    if (points->size() < 4) return nullptr;
    return points;
}

RectRef PoseUtils::ComputeExtBox(const Pose& pose, bool guessTopAndBottomIfNeeded) {
    if (!pose.rawBox) return nullptr;
    const double ppi = pose.pixelsPerInch;
    const double m = ppi > 0 ? 3 * ppi : 0;
    cv::Rect2d box(pose.rawBox->x - m, pose.rawBox->y - m, pose.rawBox->width + 2 * m, pose.rawBox->height + 2 * m);
    const bool guess = guessTopAndBottomIfNeeded && ppi > 0;
    if (pose.headBox) {
        box = box | *pose.headBox;
    } else if (guess) {
        // Without a head box the top is guessed at 11 inches above the chest; y grows downwards,
        // hence the minus sign.
        box = OpenCVUtils::Join(box, Node2Point(pose.Chest()) + cv::Point2d(0, -11 * ppi));
    }
    const auto& shoes = *pose.shoeBoxes;
    // One shoe is enough to fix the bottom, so guessing happens only when both are missing. The
    // guess is 33 inches below the hip centre, or 56 below the chest if there is no hip centre.
    if (shoes[0] || shoes[1]) {
        for (const auto& shoe : shoes)
            if (shoe) box = box | *shoe;
    } else if (guess) {
        if (const auto hip = pose.HipCenter()) box = OpenCVUtils::Join(box, *hip + cv::Point2d(0, 33 * ppi));
        else box = OpenCVUtils::Join(box, Node2Point(pose.Chest()) + cv::Point2d(0, 56 * ppi));
    }
    if (pose.bodyBox)
        for (const auto& point : *pose.bodyBox) box = OpenCVUtils::Join(box, point);
    return std::make_shared<cv::Rect2d>(box);
}

void PoseUtils::PopulateHandBoxesAndForearmLines(Pose& pose) {
    const int wrists[] = {Pose::kLeftWristNodeIndex, Pose::kRightWristNodeIndex};
    const int elbows[] = {Pose::kLeftElbowNodeIndex, Pose::kRightElbowNodeIndex};
    for (int index = 0; index < Pose::kLeftRightIndexes; ++index) {
        const PoseNode& wrist = *pose.nodes[wrists[index]];
        const PoseNode& elbow = *pose.nodes[elbows[index]];
        if (!wrist.isDetected || !elbow.isDetected) continue;
        const cv::Point2d e = Node2Point(elbow);
        const cv::Point2d w = Node2Point(wrist);
        // The hand is centred a third of the forearm beyond the wrist: elbow (0, 0) and wrist (90,
        // 0) give (120, 0). With no scale, the side is two thirds of the forearm, here 60.
        const cv::Point2d center = e + (w - e) * (4.0 / 3.0);
        const double side = pose.pixelsPerInch > 0 ? 7.5 * pose.pixelsPerInch : NodeDistance(wrist, elbow) * 2.0 / 3.0;
        (*pose.handBoxes)[index] = std::make_shared<cv::Rect2d>(center.x - side / 2, center.y - side / 2, side, side);
        (*pose.forearmLimbs)[index] = Line{e, w};
    }
}

bool PoseUtils::IsLeftRightFlipped(const Pose& pose, int expectedLeftNodeIndex, int expectedRightNodeIndex) {
    const PoseNode& left = *pose.nodes[expectedLeftNodeIndex];
    const PoseNode& right = *pose.nodes[expectedRightNodeIndex];
    // A person facing the camera has their left side at the larger x, so a smaller x means swapped
    // labels. Equal positions or an undetected node count as not flipped.
    return left.isDetected && right.isDetected && left.x < right.x;
}

void PoseUtils::FlipNodes(Pose& pose, int nodeIndex1, int nodeIndex2) {
    // Swaps the pointers, not the contents, so a reference held to a node now belongs to the
    // opposite side.
    std::swap(pose.nodes[nodeIndex1], pose.nodes[nodeIndex2]);
}

// Arms, legs and face are tested separately, each by one pair of nodes, and the whole group is
// swapped together so that a shoulder keeps its own elbow and wrist.
void PoseUtils::PerformAutoFlipAsFrontFacingPose(Pose& pose) {
    if (IsLeftRightFlipped(pose, Pose::kLeftShoulderNodeIndex, Pose::kRightShoulderNodeIndex)) {
        FlipNodes(pose, 5, 2);
        FlipNodes(pose, 6, 3);
        FlipNodes(pose, 7, 4);
    }
    if (IsLeftRightFlipped(pose, Pose::kLeftHipNodeIndex, Pose::kRightHipNodeIndex)) {
        FlipNodes(pose, 11, 8);
        FlipNodes(pose, 12, 9);
        FlipNodes(pose, 13, 10);
    }
    if (IsLeftRightFlipped(pose, Pose::kLeftEyeNodeIndex, Pose::kRightEyeNodeIndex)) {
        FlipNodes(pose, 15, 14);
        FlipNodes(pose, 17, 16);
    }
}

void PoseUtils::PerformAutoFlipAsFrontFacingPose(PoseResult& poseResult) {
    for (const auto& pose : poseResult.poses) PerformAutoFlipAsFrontFacingPose(*pose);
}

std::optional<cv::Point2d> PoseUtils::ComputeKnobPoint(const Pose& pose,
                                                       const std::vector<NodeIndexWithRatio>& nodeIndexWithRatios) {
    cv::Point2d sum(0, 0);
    for (const NodeIndexWithRatio& term : nodeIndexWithRatios) {
        if (term.nodeIndex < 0 || term.nodeIndex >= Pose::nodeNumber) return std::nullopt;
        const PoseNode& node = *pose.nodes[static_cast<size_t>(term.nodeIndex)];
        if (!node.isDetected) return std::nullopt;
        sum += node.ToPoint() * static_cast<double>(term.ratio);
    }
    return sum;
}

cv::Point2d PoseUtils::Node2Point(const PoseNode& node) {
    return {double(node.x), double(node.y)};
}

cv::Point2d PoseUtils::Node2PosPoint(const PoseNode& node) {
    // (-1, -1) marks an undetected node, so callers must not treat it as a position.
    return node.isDetected ? Node2Point(node) : cv::Point2d(-1, -1);
}

}  // namespace Lumo
