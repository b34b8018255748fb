#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"
#include "gameruntime/definitions/Agent.h"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>

namespace Lumo {
class CvDetectionManager;
class PoseDetection;
}  // namespace Lumo

namespace engine {
class Rigidbody;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace Fizzmoor::Common {

class ARInputConfig;

// Steers a 3D rigid body to the midpoint of one player's hips: every pose detection that holds
// both hips detected on the player's half of the frame moves the target there (in world units of
// the camera picture); every frame the body's velocity is set by a critically damped spring
// towards the target's x and y (its z stays the body's own), so physics still moves the body and
// collisions act on it. Until both hips were usable once there is no target; afterwards the last
// usable midpoint stays the target. Main thread: pose events arrive there.
//
// HipBottle and TwerkBox are this component under their own names; they differ only in the error
// logged when the scene has no camera input.
class HipFollowingBody : public engine::Component {
public:
    Agent player = Agent::PlayerOne;
    // Seconds.
    float dampingTimeWindow = 0.05f;
    engine::Ref<engine::Rigidbody> targetRigidbody;
    // Raised once, at the first detection with both hips usable.
    engine::Event<> onFirstDetectedPoseNodes;
    engine::Ref<Lumo::CvDetectionManager> cvDetectionManager;
    engine::Ref<engine::ui::RectTransform> videoFrameTransform;
    engine::Ref<ARInputConfig> arInput;
    glm::vec3 velocity{0.0f};
    std::optional<glm::vec3> targetPosition;
    bool hasDetectedPlayerPoseBefore = false;

    int PlayerIndex() const;
    // Height of the camera picture in world units.
    float WorldSpaceHeight() const;

    void OnCapturePoseDetection(const Lumo::PoseDetection& detection);

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

protected:
    virtual const char* MissingInputError() const = 0;

private:
    engine::Subscription subscription_;
};

}  // namespace Fizzmoor::Common
