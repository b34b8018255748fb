/*
 * Turns the two pixel points a subclass reports into one world-space segment and hands it to
 * whichever of the line renderer and edge collider is set.
 */
#include "bodytracking/world/PlayerStickCore.h"

#include "bodytracking/records/PoseDetection.h"
#include "engine/physics2d/EdgeCollider2D.h"
#include "engine/render/LineRenderer.h"

namespace Lumo {

bool PlayerStickCore::UpdateOnPoseDetection(const PoseDetection& poseDetection) {
    const Pose* pose = PlaceablePose(poseDetection, playerIndex, false);
    if (pose == nullptr) return false;
    const std::optional<cv::Point2d> s = GetStickStart(*pose);
    const std::optional<cv::Point2d> e = GetStickEnd(*pose);
    // Both ends are checked before anything is written, so a half-found stick leaves the last line
    // and collider untouched.
    if (!s || !e) return false;
    glm::vec3 a = ToWorld({float(s->x), float(s->y)}, poseDetection.frameSize);
    glm::vec3 b = ToWorld({float(e->x), float(e->y)}, poseDetection.frameSize);
    a.z = 0;
    b.z = 0;
    if (lineRenderer != nullptr) lineRenderer->SetPositions({a, b});
    if (edgeCollider2D != nullptr) edgeCollider2D->SetPoints({{a.x, a.y}, {b.x, b.y}});
    return true;
}

}  // namespace Lumo
