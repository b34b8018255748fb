#pragma once

#include "bodytracking/fitness/FitnessMoveType.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <cstdint>
#include <memory>

namespace Lumo {
class CvDetectionManager;
class FitnessMoveEngine;
class PoseDetection;
}  // namespace Lumo

namespace Fizzmoor::Common {

// Counts one player's repetitions of a body move (a squat, a jump...) on the scene's pose events
// and raises onMove for each, so a game can react to the move with a camera or a pose recording
// alike. Main thread (pose events).
class FitnessMoveTrigger : public engine::Component {
public:
    engine::Ref<Lumo::CvDetectionManager> detectionManager;
    Lumo::FitnessMoveType moveType = Lumo::FitnessMoveType::Squat;
    int32_t playerIndex = 0;
    engine::Event<> onMove;
    // Repetitions so far.
    int32_t moves = 0;

    FitnessMoveTrigger();
    ~FitnessMoveTrigger() override;

    // One pose frame; the scene's poses arrive here once subscribed at start.
    void HandlePoseDetection(const Lumo::PoseDetection& detection);

    void OnStarted() override;
    void OnDestroyed() override;

private:
    void Subscribe();

    std::unique_ptr<Lumo::FitnessMoveEngine> engine_;
    engine::Ref<Lumo::CvDetectionManager> subscribed_;
    engine::EventHandle handle_ = 0;
};

}  // namespace Fizzmoor::Common
