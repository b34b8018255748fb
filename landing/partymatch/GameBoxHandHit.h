#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <glm/vec4.hpp>

namespace Lumo {
class CvDetectionManager;
class PoseDetection;
}  // namespace Lumo

namespace Fizzmoor::Common {

class GameBox;

// Scene content of the box pick: breaks its box when a player's wrist enters the box's area of
// the camera picture (fractions of the frame: x, y from the top-left, width, height). Once.
class GameBoxHandHit : public engine::Component {
public:
    engine::Ref<GameBox> box;
    glm::vec4 frameArea{0.0f};
    bool broken = false;

    void OnPose(const Lumo::PoseDetection& detection);

    void OnStarted() override;
    void OnDestroyed() override;

private:
    engine::EventHandle handle_{};
    engine::Ref<Lumo::CvDetectionManager> subscribedTo_;
};

}  // namespace Fizzmoor::Common
