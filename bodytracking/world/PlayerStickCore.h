#pragma once

#include <optional>

#include <opencv2/core/types.hpp>

#include "bodytracking/world/PlayerControlCore.h"

namespace engine {
class EdgeCollider2D;
class LineRenderer;
}  // namespace engine

namespace Lumo {

// A line between two body points, drawn and optionally given an edge collider.
class PlayerStickCore : public PlayerControlCore {
public:
    engine::LineRenderer* lineRenderer = nullptr;
    engine::EdgeCollider2D* edgeCollider2D = nullptr;

    bool UpdateOnPoseDetection(const PoseDetection& poseDetection) override;
    // Process-frame pixels; none when the point is not found.
    virtual std::optional<cv::Point2d> GetStickStart(const Pose& pose) = 0;
    virtual std::optional<cv::Point2d> GetStickEnd(const Pose& pose) = 0;
};

}  // namespace Lumo
