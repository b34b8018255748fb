/*
 * Passes the scene's pose frames to a move analyser and turns each move it reports into a count
 * and an event. OnStarted subscribes to the detection manager, HandlePoseDetection creates the
 * analyser on the first frame, and OnDestroyed takes the handler off the same manager it was added
 * to.
 */
#include "minigames/common/FitnessMoveTrigger.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/fitness/FitnessMoveEngine.h"
#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

FitnessMoveTrigger::FitnessMoveTrigger() = default;
FitnessMoveTrigger::~FitnessMoveTrigger() = default;

void FitnessMoveTrigger::OnStarted() { Subscribe(); }

void FitnessMoveTrigger::Subscribe() {
    Lumo::CvDetectionManager* manager = detectionManager.get();
    if (!manager) {
        engine::LogError(fmt::format("FitnessMoveTrigger: no detection manager on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    subscribed_ = manager;
    // The handler holds a Ref and tests it before use, so a pose event that comes after this
    // component is gone does nothing.
    handle_ = manager->capturePoseDetection.Add(
        [self = engine::Ref<FitnessMoveTrigger>(this)](std::shared_ptr<Lumo::PoseDetection> detection) {
            if (self && detection) self->HandlePoseDetection(*detection);
        });
}

void FitnessMoveTrigger::OnDestroyed() {
    if (subscribed_ && handle_ != 0) subscribed_->capturePoseDetection.Remove(handle_);
    handle_ = 0;
}

void FitnessMoveTrigger::HandlePoseDetection(const Lumo::PoseDetection& detection) {
    // moveType and playerIndex may change during play: the next frame then builds a new analyser,
    // which drops a half-done move but keeps the count in moves.
    if (!engine_ || engine_->targetType != moveType || engine_->playerIndex != playerIndex) {
        engine_ = std::make_unique<Lumo::FitnessMoveEngine>(moveType, playerIndex);
        // Capturing this is enough here, because the analyser is owned by this component.
        engine_->captureDetection.Add([this](const Lumo::FitnessMoveDetection&) {
            ++moves;
            onMove.Invoke();
        });
    }
    const std::shared_ptr<Lumo::PlayerPose> player = detection.GetPlayerPose(playerIndex);
    // A frame without the player still advances the analysis, so an old half-move expires.
    engine_->Process(player ? player->frameTime : engine_->curFrameTime, player.get());
}

}  // namespace Fizzmoor::Common
