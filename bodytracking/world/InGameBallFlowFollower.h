#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Subscription.h"

namespace engine::ui {
class RectTransform;
}

namespace Lumo {

class BallFlowDetection;
class CvDetectionManager;

// Puts its object on the ball: the centre of the major ball flow's latest sighting, mapped onto
// the camera picture's rectangle. Hides the object half a second (real time) after that sighting.
// Main thread.
class InGameBallFlowFollower : public engine::Component {
public:
    static constexpr double kBallAliveDuration = 0.5;

    engine::ui::RectTransform* frameRectTransform = nullptr;
    CvDetectionManager* cvDetectionManager = nullptr;
    // Frame time (real-time seconds) of the last sighting; -1 before the first.
    double lastValidItemFrameTime = -1;

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void HandleBallFlowDetection(const BallFlowDetection& detection);

private:
    engine::Subscription subscription_;
};

}  // namespace Lumo
