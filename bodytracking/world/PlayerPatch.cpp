/*
 * Lays a flat patch over the body: an origin point and two end points, each computed from body
 * nodes, give its position, its turn and its scale. All three must be available before anything is
 * changed, so a failed update leaves the patch as it was. The rotation and scale strategies then
 * choose which axis counts, and an optional line renderer has its widths scaled along.
 */
#include "bodytracking/world/PlayerPatch.h"

#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "bodytracking/pose/PoseUtils.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"

namespace Lumo {

namespace {

struct Axis {
    glm::vec3 direction;
    float length;
};

}  // namespace

void PlayerPatch::OnCreated() {
    PlayerControlCore::OnCreated();
    if (lineRendererToScale != nullptr) {
        // The starting widths are stored once and later widths are computed from them. Multiplying
        // the current widths instead would compound the scale with each detection.
        initLineRendererStartWidth = lineRendererToScale->startWidth;
        initLineRendererEndWidth = lineRendererToScale->endWidth;
    }
}

bool PlayerPatch::UpdateOnPoseDetection(const PoseDetection& poseDetection) {
    const Pose* pose = PlaceablePose(poseDetection, playerIndex, true);
    if (pose == nullptr) return false;
    const glm::vec2 frameSize = poseDetection.frameSize;
    const std::optional<cv::Point2d> origin = PoseUtils::ComputeKnobPoint(*pose, originDefinition);
    if (!origin) return false;
    const glm::vec3 o = ToWorld({float(origin->x), float(origin->y)}, frameSize);

    const auto axisOf = [&](const std::vector<NodeIndexWithRatio>& end, glm::vec3 unit) -> std::optional<Axis> {
        // An axis without an end definition counts as found, with length 1, so it leaves the scale
        // at 1.
        if (end.empty()) return Axis{unit, 1.0f};
        const std::optional<cv::Point2d> point = PoseUtils::ComputeKnobPoint(*pose, end);
        if (!point) return std::nullopt;
        const glm::vec3 world = ToWorld({float(point->x), float(point->y)}, frameSize);
        const glm::vec3 v(world.x - o.x, world.y - o.y, 0.0f);
        const float length = glm::length(v);
        // An end on the origin has no direction: the unit axis keeps the patch upright.
        return Axis{length > 0 ? v / length : unit, length};
    };
    const std::optional<Axis> x = axisOf(xEndDefinition, {1, 0, 0});
    if (!x) return false;
    // Both axes must resolve, even when the chosen strategies use only one of them.
    const std::optional<Axis> y = axisOf(yEndDefinition, {0, 1, 0});
    if (!y) return false;

    glm::vec3 up(0, 1, 0);
    if (rotateStrategy == RotateStrategy::RotateWithX) {
        // This cross product is the x axis turned a quarter turn counterclockwise: (1, 0, 0) gives
        // (0, 1, 0), and (0, 1, 0) gives (-1, 0, 0). The rotation below turns the first into 0
        // degrees and the second into 90.
        up = glm::cross(glm::vec3(0, 0, 1), x->direction);
    } else if (rotateStrategy == RotateStrategy::RotateWithY) {
        up = y->direction;
    }
    transform().SetPosition(o);
    // Looking along (0, 0, 1) with that up vector: a turn about the view axis.
    transform().SetRotation(glm::angleAxis(std::atan2(-up.x, up.y), glm::vec3(0, 0, 1)));

    glm::vec3 scale{1.0f, 1.0f, 1.0f};
    switch (scaleStrategy) {
        // Leaves before the scale and the line widths are touched, so values set elsewhere are
        // kept.
        case ScaleStrategy::NoScale: return true;
        case ScaleStrategy::ScaleWithX: scale = {x->length, x->length, 1}; break;
        case ScaleStrategy::ScaleWithY: scale = {y->length, y->length, 1}; break;
        case ScaleStrategy::ScaleWithXY: scale = {x->length, y->length, 1}; break;
        default: throw std::out_of_range("scaleStrategy: not a scale strategy");
    }
    transform().SetLocalScale(scale);
    if (lineRendererToScale != nullptr) {
        // The widths follow scale.x, which under ScaleWithY holds the y length.
        lineRendererToScale->startWidth = initLineRendererStartWidth * scale.x;
        lineRendererToScale->endWidth = initLineRendererEndWidth * scale.x;
    }
    return true;
}

}  // namespace Lumo
