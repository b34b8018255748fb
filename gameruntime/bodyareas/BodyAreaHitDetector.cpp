/*
 * Converts one player's pose to world units each frame and grades it against the target area.
 * Update runs LateralTest first and the vertical test only for an aligned player, then stores the
 * result in lastDetection, which the two getters read. That record also feeds the next frame,
 * widening the lateral margin and giving the direction of movement, so frames must arrive in
 * order. A pose without a detected chest stores an empty record, while a frame without a pose
 * leaves the old record, and any hit in it, standing.
 */
#include "gameruntime/bodyareas/BodyAreaHitDetector.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

namespace {

using Posture = BodyAreaHitDetector::Config::TargetBodyPosture;
using Quality = BodyAreaHitDetector::AlignmentQuality;

[[noreturn]] void BadPosture(Posture posture) {
    throw std::invalid_argument("posture: " + std::to_string(static_cast<int>(posture)));
}

// Vertical test: Perfect beyond the line, Good for a near miss moving the right way.
std::optional<Quality> Vertical(float current, std::optional<float> previous, float line, float margin, bool inverted) {
    if (!inverted) {
        if (current > line) return Quality::Perfect;
        if (previous && *previous < current && *previous > line - margin) return Quality::Good;
        return std::nullopt;
    }
    // Reaching the line exactly is enough here, whereas the upward test has to pass it.
    if (current <= line) return Quality::Perfect;
    if (previous && current <= *previous && *previous <= line - margin) return Quality::Good;
    return std::nullopt;
}

}  // namespace

BodyAreaHitDetector::Config::Config(engine::Ref<engine::ui::RectTransform> videoFrameTransformIn, TargetBodyPosture postureIn,
                                    cv::Rect2d hitAreaIn, float jumpHeightMarginIn, float pushUpHeightMarginIn,
                                    float squatHeightMarginIn, bool distanceBonusActiveIn, bool drawBoxBorderIn)
    : videoFrameTransform(std::move(videoFrameTransformIn)),
      posture(postureIn),
      hitArea(hitAreaIn),
      jumpHeightMargin(jumpHeightMarginIn),
      pushUpHeightMargin(pushUpHeightMarginIn),
      squatHeightMargin(squatHeightMarginIn),
      distanceBonusActive(distanceBonusActiveIn),
      drawBoxBorder(drawBoxBorderIn) {}

double BodyAreaHitDetector::Config::LateralMargin() const {
    switch (posture) {
        case Posture::Jump: return lateralMarginForJump * hitArea.width;
        case Posture::Squat: return lateralMarginForSquat * hitArea.width;
        case Posture::Pushup: return lateralMarginForPushUp * hitArea.width;
    }
    BadPosture(posture);
}

// The limit for a player who was aligned in the previous frame: the normal margin plus an extra
// share of the width. For an area 2.0 wide, entering needs a chest distance below 0.5 and staying
// needs one below 1.0, which is the area's own edge.
double BodyAreaHitDetector::Config::LateralMarginDebounced() const {
    switch (posture) {
        case Posture::Jump: return LateralMargin() + lateralMarginForJumpDebouncing * hitArea.width;
        case Posture::Squat: return LateralMargin() + lateralMarginForSquatDebouncing * hitArea.width;
        case Posture::Pushup: return LateralMargin() + lateralMarginForPushUpDebouncing * hitArea.width;
    }
    BadPosture(posture);
}

BodyAreaHitDetector::Detector::Detector(Config configIn) : config(std::move(configIn)) {}

glm::vec2 BodyAreaHitDetector::Detector::World(cv::Point2d pixel, glm::vec2 frameSize) const {
    // The camera picture's rectangle: the frame centre on its position, y flipped.
    engine::ui::RectTransform* rect = config.videoFrameTransform.get();
    // Written as a negated comparison so that a NaN frame size is caught along with zero and
    // negative ones. The origin returned here looks like any other point to the callers.
    if (!rect || !(frameSize.x > 0.0f) || !(frameSize.y > 0.0f)) return {0.0f, 0.0f};
    // For a 640 x 480 frame, a 16 x 12 rectangle at the origin and scale 1, pixel (480, 120)
    // becomes x = (0.75 - 0.5) * 16 = 4 and y = -(0.25 - 0.5) * 12 = 3. Rotation of the picture
    // and scaling on its parents are not taken into account.
    const glm::vec3 position = rect->gameObject().transform().position();
    const glm::vec3 scale = rect->gameObject().transform().localScale();
    const auto r = rect->rect();
    return {static_cast<float>((pixel.x / frameSize.x - 0.5) * r.width * scale.x + position.x),
            static_cast<float>(position.y - (pixel.y / frameSize.y - 0.5) * r.height * scale.y)};
}

glm::vec2 BodyAreaHitDetector::Detector::World(const Lumo::PoseNode& node, glm::vec2 frameSize) const {
    return World(node.ToPoint(), frameSize);
}

void BodyAreaHitDetector::Detector::Update(const Lumo::PoseDetection& poseDetection) {
    std::shared_ptr<Lumo::PlayerPose> playerPose = poseDetection.GetPlayerPose(0);
    if (!playerPose || !playerPose->pose) return;
    const Lumo::Pose& pose = *playerPose->pose;
    const glm::vec2 frameSize = poseDetection.frameSize;
    Detection detection;
    if (pose.Chest().isDetected) {
        if (pose.Nose().isDetected) detection.noseY = World(pose.Nose(), frameSize).y;
        // The lower ankle counts, so when both are detected a jump needs both feet above the line.
        // If one is missing, the other decides alone.
        for (const Lumo::PoseNode* ankle : {&pose.LeftAnkle(), &pose.RightAnkle()}) {
            if (!ankle->isDetected) continue;
            const float y = World(*ankle, frameSize).y;
            detection.ankleY = detection.ankleY ? std::min(*detection.ankleY, y) : y;
        }
        detection.alignmentQuality = LateralTest(pose, frameSize);
        if (!detection.alignmentQuality) {
            // Losing alignment takes back the credit for lining up first, so it must be earned
            // again before the next hit.
            hasAlignedLaterallyWithoutHit = false;
        } else {
            std::optional<float> current;
            std::optional<float> previous;
            float line = 0.0f;
            float margin = 0.0f;
            bool inverted = false;
            switch (config.posture) {
                case Posture::Jump:
                    current = detection.ankleY;
                    previous = lastDetection ? lastDetection->ankleY : std::nullopt;
                    line = static_cast<float>(config.hitArea.y);
                    margin = config.jumpHeightMargin;
                    break;
                case Posture::Squat:
                case Posture::Pushup:
                    current = detection.noseY;
                    previous = lastDetection ? lastDetection->noseY : std::nullopt;
                    line = static_cast<float>(config.hitArea.y) + static_cast<float>(config.hitArea.height);
                    margin = config.posture == Posture::Squat ? config.squatHeightMargin : config.pushUpHeightMargin;
                    inverted = true;
                    break;
                default: BadPosture(config.posture);
            }
            // A missing ankle or nose height is treated as not having reached the line.
            const std::optional<Quality> vertical =
                current ? Vertical(*current, previous, line, margin, inverted) : std::nullopt;
            if (!vertical) {
                // Set by an aligned frame that has no hit, and kept through the hit frames that
                // follow. A player who lines up and then jumps gets perfectDirection true; one
                // whose first aligned frame is already a hit, such as someone drifting in sideways
                // in mid-air, gets false.
                hasAlignedLaterallyWithoutHit = true;
            } else {
                HitResult hit;
                hit.point = {static_cast<float>(config.hitArea.x + config.hitArea.width * 0.5), *current};
                hit.perfectHeight = HitQualityExtensions::IsPerfect(vertical);
                hit.perfectLateralAlignment = HitQualityExtensions::IsPerfect(detection.alignmentQuality);
                hit.perfectDirection = hasAlignedLaterallyWithoutHit;
                detection.hitResult = hit;
            }
        }
    }
    // Stored last, because LateralTest and the vertical test above still need the previous frame's
    // values.
    lastDetection = detection;
}

// Gives the alignment grade, or nothing when the player is not aligned. The plausibility check
// comes first, so a body box inside the area cannot override it.
std::optional<BodyAreaHitDetector::AlignmentQuality> BodyAreaHitDetector::Detector::LateralTest(
    const Lumo::Pose& pose, glm::vec2 frameSize) const {
    const cv::Rect2d& area = config.hitArea;
    if (config.posture == Posture::Squat || config.posture == Posture::Pushup) {
        if (Config::rejectUnrealisticPoses) {
            std::vector<const Lumo::PoseNode*> references;
            if (config.posture == Posture::Squat) {
                references = {&pose.LeftKnee(), &pose.RightKnee()};
            } else {
                references = {&pose.Chest()};
            }
            // The higher of the detected nodes decides, so one raised knee is enough to reject a
            // squat.
            std::optional<float> highest;
            for (const Lumo::PoseNode* node : references) {
                if (!node->isDetected) continue;
                const float y = World(*node, frameSize).y;
                highest = highest ? std::max(*highest, y) : y;
            }
            // With no knee (or chest) detected the pose cannot be checked, so it counts as not
            // aligned.
            if (!highest) return std::nullopt;
            // In world units: knees (or chest) at or above the area's upper edge cannot belong to
            // a player whose head reached the area.
            if (*highest >= static_cast<float>(area.y + area.height)) return std::nullopt;
        }
    }
    if (!pose.Chest().isDetected) return std::nullopt;

    // A whole body inside the area is aligned at its best.
    if (pose.rawBox) {
        // World flips y, so the box's top pixel row has the larger world y. That is why
        // bottomRight is compared with the area's lower edge and topLeft with its upper one.
        const glm::vec2 topLeft = World(cv::Point2d(pose.rawBox->x, pose.rawBox->y), frameSize);
        const glm::vec2 bottomRight = World(cv::Point2d(pose.rawBox->x + pose.rawBox->width,
                                                        pose.rawBox->y + pose.rawBox->height), frameSize);
        const bool inside = topLeft.x >= area.x && bottomRight.x <= area.x + area.width && bottomRight.y >= area.y &&
                            topLeft.y <= area.y + area.height;
        if (inside) return Quality::Perfect;
    }

    // Hips affect the grade but not whether the player is aligned. One detected hip inside the
    // area is enough for Perfect; with none detected, or one outside, the grade is Good.
    bool anyHip = false;
    bool hipsInside = true;
    for (const Lumo::PoseNode* hip : {&pose.LeftHip(), &pose.RightHip()}) {
        if (!hip->isDetected) continue;
        anyHip = true;
        const double x = World(*hip, frameSize).x;
        if (x < area.x || x > area.x + area.width) hipsInside = false;
    }
    const Quality quality = anyHip && hipsInside ? Quality::Perfect : Quality::Good;

    const double distance = std::abs(World(pose.Chest(), frameSize).x - (area.x + area.width * 0.5));
    if (distance < config.LateralMargin()) return quality;
    // Hysteresis keeps a player near the limit from flickering in and out. With an area 2.0 wide
    // centred on 0, a chest at 0.8 is refused to a newcomer but accepted if the previous frame was
    // aligned.
    if (lastDetection && lastDetection->alignmentQuality && distance < config.LateralMarginDebounced()) return quality;
    return std::nullopt;
}

std::optional<BodyAreaHitDetector::HitResult> BodyAreaHitDetector::Detector::LatestHitResult() const {
    return lastDetection ? lastDetection->hitResult : std::nullopt;
}

bool BodyAreaHitDetector::Detector::HasLateralAlignmentQuality() const {
    return lastDetection && lastDetection->alignmentQuality.has_value();
}

}  // namespace Fizzmoor::Common
