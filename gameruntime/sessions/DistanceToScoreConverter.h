#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/sessions/PointsScoreController.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace Fizzmoor::Common {

// Turns how far its object has travelled from startPoint towards endPoint into that player's
// points: a straight line from startScore (at the start) to endScore (at the end), not clamped,
// truncated toward zero. Updates every 5th engine frame until the end score is reached.
class DistanceToScoreConverter : public engine::Component {
public:
    static constexpr int kFrameInterval = 5;

    glm::vec3 startPoint{0.0f};
    glm::vec3 endPoint{0.0f};
    int32_t startScore = 0;
    int32_t endScore = 100;
    engine::Ref<PointsScoreController> pointsScoreController;
    int32_t currentScore = 0;
    // The end score, once.
    engine::Event<int> didReachEndScore;
    float totalDistance = 0.0f;
    bool isDone = false;

    void OnStarted() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
