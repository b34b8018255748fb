#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <opencv2/core/types.hpp>

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"

namespace engine::ui {
class RectTransform;
}

namespace Lumo {

class CvDetectionManager;
struct PalmDetection;
struct PalmInstance;

// Puts its object on one detected palm, turned with the palm's orientation, and estimates the
// palm's depth. Hiding is left to the scene: timeSinceLastDetection counts the seconds since the
// palm was last seen. Main thread.
class InGamePalmFollower : public engine::Component {
public:
    engine::ui::RectTransform* frameRectTransform = nullptr;
    CvDetectionManager* cvDetectionManager = nullptr;
    float nodeExpiryTime = 0.5f;
    bool hideOnStart = false;
    // Which palm of the detection's list.
    int32_t palmIdx = 0;
    float angleOffset = 0;
    double timeSinceLastDetection = 0;
    cv::Rect2f boundingBox;
    glm::vec2 orientationVector{0.0f, 0.0f};
    double orientationAngle = 0;
    float depth = 0;
    engine::Event<const glm::vec3&> onPositionUpdate;
    engine::Event<const cv::Rect2f&> onBoundingBoxUpdate;
    engine::Event<const glm::vec2&> onOrientationVectorUpdate;
    // Wall-clock milliseconds.
    double lastDetectionTime = 0;

    void OnStarted() override;
    void OnDestroyed() override;

    void HandlePalmDetection(const PalmDetection& palmDetection);
    void CalculateDepth(const PalmInstance& palm);

private:
    engine::Subscription subscription_;
    bool warned_ = false;
};

}  // namespace Lumo
