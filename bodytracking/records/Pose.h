#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <opencv2/core/types.hpp>

#include "bodytracking/records/PoseNode.h"
#include "bodytracking/records/PoseVisualFeature.h"

namespace Lumo {

// Shared rectangle; null stands for "none".
using RectRef = std::shared_ptr<cv::Rect2d>;

// A segment between two double points.
struct Line {
    cv::Point2d pt1;
    cv::Point2d pt2;
};

// One person: 18 key points plus the measurements filled by PoseUtils.PopulatePose.
class Pose {
public:
    static constexpr int nodeNumber = 18;
    static constexpr int limbNumber = 17;
    static constexpr int kLeftRightIndexes = 2;
    static constexpr int kLeftIndex = 0;
    static constexpr int kRightIndex = 1;
    static constexpr int kNoseNodeIndex = 0;
    static constexpr int kChestNodeIndex = 1;
    static constexpr int kRightShoulderNodeIndex = 2;
    static constexpr int kRightElbowNodeIndex = 3;
    static constexpr int kRightWristNodeIndex = 4;
    static constexpr int kLeftShoulderNodeIndex = 5;
    static constexpr int kLeftElbowNodeIndex = 6;
    static constexpr int kLeftWristNodeIndex = 7;
    static constexpr int kRightHipNodeIndex = 8;
    static constexpr int kRightKneeNodeIndex = 9;
    static constexpr int kRightAnkleNodeIndex = 10;
    static constexpr int kLeftHipNodeIndex = 11;
    static constexpr int kLeftKneeNodeIndex = 12;
    static constexpr int kLeftAnkleNodeIndex = 13;
    static constexpr int kRightEyeNodeIndex = 14;
    static constexpr int kLeftEyeNodeIndex = 15;
    static constexpr int kRightEarNodeIndex = 16;
    static constexpr int kLeftEarNodeIndex = 17;

    // Never null entries.
    std::array<std::shared_ptr<PoseNode>, nodeNumber> nodes;
    bool populated = false;
    // Process-frame pixels per inch of the person's limbs.
    double pixelsPerInch = 0;
    // The same from the torso limbs only; 0 when not computable.
    double pixelsPerInchForCore = 0;
    RectRef rawBox;
    RectRef estBox;
    RectRef extBox;
    RectRef headBox;
    std::shared_ptr<std::vector<cv::Point2d>> bodyBox;
    // Index kLeftIndex / kRightIndex; the arrays themselves are shared by Clone.
    std::shared_ptr<std::array<RectRef, 2>> handBoxes = std::make_shared<std::array<RectRef, 2>>();
    std::shared_ptr<std::array<RectRef, 2>> shoeBoxes = std::make_shared<std::array<RectRef, 2>>();
    std::shared_ptr<std::array<Line, 2>> forearmLimbs = std::make_shared<std::array<Line, 2>>();
    std::shared_ptr<PoseVisualFeature> visualFeature = std::make_shared<PoseVisualFeature>();

    Pose();
    virtual ~Pose() = default;

    int ValidNodeCount() const;

    PoseNode& Nose() const { return *nodes[kNoseNodeIndex]; }
    PoseNode& Chest() const { return *nodes[kChestNodeIndex]; }
    PoseNode& RightShoulder() const { return *nodes[kRightShoulderNodeIndex]; }
    PoseNode& RightElbow() const { return *nodes[kRightElbowNodeIndex]; }
    PoseNode& RightWrist() const { return *nodes[kRightWristNodeIndex]; }
    PoseNode& LeftShoulder() const { return *nodes[kLeftShoulderNodeIndex]; }
    PoseNode& LeftElbow() const { return *nodes[kLeftElbowNodeIndex]; }
    PoseNode& LeftWrist() const { return *nodes[kLeftWristNodeIndex]; }
    PoseNode& RightHip() const { return *nodes[kRightHipNodeIndex]; }
    PoseNode& RightKnee() const { return *nodes[kRightKneeNodeIndex]; }
    PoseNode& RightAnkle() const { return *nodes[kRightAnkleNodeIndex]; }
    PoseNode& LeftHip() const { return *nodes[kLeftHipNodeIndex]; }
    PoseNode& LeftKnee() const { return *nodes[kLeftKneeNodeIndex]; }
    PoseNode& LeftAnkle() const { return *nodes[kLeftAnkleNodeIndex]; }
    PoseNode& RightEar() const { return *nodes[kRightEarNodeIndex]; }
    PoseNode& LeftEar() const { return *nodes[kLeftEarNodeIndex]; }

    RectRef LeftHandBox() const { return (*handBoxes)[kLeftIndex]; }
    RectRef RightHandBox() const { return (*handBoxes)[kRightIndex]; }

    // Left node first, then right.
    std::vector<std::shared_ptr<PoseNode>> ElbowList() const;
    std::vector<std::shared_ptr<PoseNode>> WristList() const;
    std::vector<std::shared_ptr<PoseNode>> AnkleList() const;

    // Midpoint of both hips when both are detected.
    std::optional<cv::Point2d> HipCenter() const;

    // Nodes are cloned; boxes and the box arrays are shared with this pose; the visual feature
    // is a fresh all-zero one.
    virtual std::shared_ptr<Pose> Clone() const;
};

}  // namespace Lumo
