#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>
#include <opencv2/core/types.hpp>

#include <cstdint>
#include <optional>

namespace engine::ui {
class RectTransform;
}

namespace Fizzmoor::Common {

// Judges, frame by frame, whether the first player hits a body-area target: laterally aligned
// (the chest near the area's horizontal centre, with hysteresis) and vertically in the posture
// (ankles above the area's lower edge for a jump, the nose down to its upper edge for a squat or
// push-up), each graded Perfect or Good. Pose pixels are converted to world units with the camera
// picture's rectangle (world y up). Plain objects; main thread.
class BodyAreaHitDetector {
public:
    enum class AlignmentQuality : int32_t { Perfect = 0, Good = 1 };

    struct HitResult {
        // x: the area's horizontal centre; y: the measured height (lowest ankle, or the nose).
        glm::vec2 point{0.0f};
        bool perfectHeight = false;
        bool perfectLateralAlignment = false;
        // The player stood aligned before reaching the height.
        bool perfectDirection = false;
    };

    struct Detection {
        std::optional<AlignmentQuality> alignmentQuality;
        std::optional<float> noseY;
        std::optional<float> ankleY;
        std::optional<HitResult> hitResult;
    };

    class Detector;

    // The settings the placing component builds for one target.
    class Config {
    public:
        static constexpr float lateralMarginForJump = 0.25f;
        static constexpr float lateralMarginForSquat = 0.25f;
        static constexpr float lateralMarginForPushUp = 0.25f;
        static constexpr float lateralMarginForJumpDebouncing = 0.25f;
        static constexpr float lateralMarginForSquatDebouncing = 0.25f;
        static constexpr float lateralMarginForPushUpDebouncing = 0.25f;
        static constexpr bool rejectUnrealisticPoses = true;

        enum class TargetBodyPosture : int32_t { Jump = 0, Squat = 1, Pushup = 2 };

        Config(engine::Ref<engine::ui::RectTransform> videoFrameTransform, TargetBodyPosture posture, cv::Rect2d hitArea,
               float jumpHeightMargin, float pushUpHeightMargin, float squatHeightMargin, bool distanceBonusActive,
               bool drawBoxBorder);

        engine::Ref<engine::ui::RectTransform> videoFrameTransform;
        TargetBodyPosture posture;
        // World units; y is the lower edge, y + height the upper edge.
        cv::Rect2d hitArea;
        float jumpHeightMargin;
        float pushUpHeightMargin;
        float squatHeightMargin;
        bool distanceBonusActive;
        bool drawBoxBorder;

        // The posture's margin x the area's width; throws std::invalid_argument for another posture.
        double LateralMargin() const;
        double LateralMarginDebounced() const;
    };
};

class HitQualityExtensions {
public:
    static bool IsPerfect(std::optional<BodyAreaHitDetector::AlignmentQuality> quality) {
        return quality == BodyAreaHitDetector::AlignmentQuality::Perfect;
    }
};

class BodyAreaHitDetector::Detector {
public:
    using TargetBodyPosture = Config::TargetBodyPosture;
    enum class TargetPosition : int32_t { Left = 0, Center = 1, Right = 2 };

    explicit Detector(Config config);

    Config config;
    // The previous frame's detection.
    std::optional<Detection> lastDetection;
    bool hasAlignedLaterallyWithoutHit = false;

    // One frame of the first player (slot 0); a frame without that pose is ignored.
    void Update(const Lumo::PoseDetection& poseDetection);
    std::optional<HitResult> LatestHitResult() const;
    bool HasLateralAlignmentQuality() const;

private:
    std::optional<AlignmentQuality> LateralTest(const Lumo::Pose& pose, glm::vec2 frameSize) const;
    glm::vec2 World(const Lumo::PoseNode& node, glm::vec2 frameSize) const;
    glm::vec2 World(cv::Point2d pixel, glm::vec2 frameSize) const;
};

}  // namespace Fizzmoor::Common
