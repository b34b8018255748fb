/*
 * Runs the scoring and the course of a fish-slapping game for two players. On start it creates
 * both scores and listens to the heads, the hands and the core's state. The Playing state starts
 * the launchers and the pose feed; the feed switches each player's hands on once both arms are
 * seen. Slaps and head hits then both pass through ScoreChangedForPlayer, which updates the shared
 * score before showing it. Ending stops the launchers and destroys the rule's own object, which
 * also ends its listening.
 */
#include "minigames/deroruri/DeroRuriGameRule.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "bodytracking/records/PoseNode.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/capture/ThumbnailCapturer.h"
#include "minigames/deroruri/DeroRuriGameConfig.h"
#include "minigames/deroruri/FishSpawnManager.h"
#include "minigames/deroruri/HeadNestBehaviour.h"
#include "minigames/deroruri/PlayerHandColliders.h"

#include <fmt/format.h>

#include <cmath>

namespace Fizzmoor::DeroRuri {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PointsScore;

// Falls back to the default settings when no asset is set. They are static, so the returned
// reference stays valid after the call.
const DeroRuriGameConfig& DeroRuriGameRule::Config() const {
    static const DeroRuriGameConfig defaults;
    return gameConfig ? *gameConfig : defaults;
}

int DeroRuriGameRule::SlapPoints(const DeroRuriGameConfig& config, bool slapperStunned) {
    const double factor = slapperStunned ? config.stunnedMultiplier : 1.0;
    return static_cast<int>(std::nearbyint(factor * config.pointsForFishSlap));
}

void DeroRuriGameRule::OnStarted() {
    // The scores must exist before SetupScoreboards runs, since it passes them on to the
    // controllers.
    playerScores = {std::make_shared<PointsScore>(0, true), std::make_shared<PointsScore>(1, true)};
    SetupScoreboards();
    for (const engine::Ref<HeadNestBehaviour>& head : playerHeadNests) {
        if (!head) continue;
        // Holds a Ref instead of `this`: the heads and hands may outlive the rule, and a signal
        // that comes after its end then does nothing.
        head->headHitByFish.Add([self = engine::Ref<DeroRuriGameRule>(this)](int player, glm::vec2 at) {
            if (DeroRuriGameRule* rule = self.get()) rule->HandleHeadHitByFish(player, at);
        });
    }
    for (const engine::Ref<PlayerHandColliders>& hands : playerHandColliders) {
        if (!hands) continue;
        // The hands stay off until their player's elbows and wrists have been detected during
        // play.
        hands->gameObject().SetActive(false);
        hands->fishSlapAwarded.Add([self = engine::Ref<DeroRuriGameRule>(this)](int player, glm::vec2 at) {
            if (DeroRuriGameRule* rule = self.get()) rule->HandleFishSlapped(player, at);
        });
    }
    if (!gameCore) {
        engine::LogError(fmt::format("DeroRuriGameRule: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    // Capturing `this` works here because the subscription is cancelled together with the rule.
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
}

void DeroRuriGameRule::OnDestroyed() {
    // The feed is removed from the same core it was added to, which is why that core is kept apart
    // from gameCore. A handle of 0 means not subscribed.
    if (poseSource_ && poseHandle_ != 0) poseSource_->didCapturePose.Remove(poseHandle_);
    poseHandle_ = 0;
}

void DeroRuriGameRule::SetupScoreboards() {
    for (int i = 0; i < 2; ++i) {
        auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr;
        if (!controller) {
            engine::LogError(fmt::format("DeroRuriGameRule: no score controller for player {}", i));
            continue;
        }
        controller->SetScore(playerScores[static_cast<size_t>(i)], true);
    }
}

void DeroRuriGameRule::ObserveGameState(int value) {
    switch (static_cast<GameState>(value)) {
        case GameState::Playing:
            SetupSpawnAttackers();
            // The handle check keeps a repeated Playing state from subscribing twice, which would
            // process each pose two times.
            if (gameCore && poseHandle_ == 0) {
                poseSource_ = gameCore;
                poseHandle_ = gameCore->didCapturePose.Add(
                    [self = engine::Ref<DeroRuriGameRule>(this)](std::shared_ptr<Lumo::PoseDetection> detection) {
                        if (DeroRuriGameRule* rule = self.get()) rule->HandlePoseDetected(detection);
                    });
            }
            break;
        case GameState::Ending: EndGame(); break;
        default: break;
    }
}

void DeroRuriGameRule::SetupSpawnAttackers() {
    for (const engine::Ref<FishSpawnManager>& launcher : spawnManagers) {
        if (launcher) launcher->StartSpawn();
    }
}

void DeroRuriGameRule::HandlePoseDetected(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (!detection) return;
    ActivateCollidersIfNeeded(*detection, 0);
    ActivateCollidersIfNeeded(*detection, 1);
}

// Works once per player: the first detection with all four arm points switches the hands on for
// good. Later detections only refresh the collider states, even when the player is no longer in
// the frame, so lost tracking doesn't switch the hands' object off again.
void DeroRuriGameRule::ActivateCollidersIfNeeded(const Lumo::PoseDetection& detection, int i) {
    PlayerHandColliders* hands = playerHandColliders[static_cast<size_t>(i)].get();
    if (playerHandsDetected[static_cast<size_t>(i)]) {
        if (hands) hands->UpdateColliderStates();
        return;
    }
    const std::shared_ptr<Lumo::PlayerPose> player = detection.GetPlayerPose(i);
    if (!player || !player->pose) return;
    const Lumo::Pose& pose = *player->pose;
    if (!(pose.RightWrist().isDetected && pose.RightElbow().isDetected && pose.LeftWrist().isDetected &&
          pose.LeftElbow().isDetected)) {
        return;
    }
    if (hands) hands->gameObject().SetActive(true);
    playerHandsDetected[static_cast<size_t>(i)] = true;
}

void DeroRuriGameRule::HandleFishSlapped(int i, glm::vec2 p) {
    if (i < 0 || i >= 2) return;
    const HeadNestBehaviour* head = playerHeadNests[static_cast<size_t>(i)].get();
    // The stun is read at the moment of the slap. A player without a head object counts as not
    // stunned and gets full points.
    const int change = SlapPoints(Config(), head && head->isStunned());
    ScoreChangedForPlayer({i, change, glm::vec3(p, 0.0f)});
}

void DeroRuriGameRule::HandleHeadHitByFish(int i, glm::vec2 p) {
    if (i < 0 || i >= 2) return;
    // The setting is negative by default, -20, and is added as it stands, so a hit on the head
    // costs points.
    ScoreChangedForPlayer({i, Config().pointsForHitByFish, glm::vec3(p, 0.0f)});
    if (hasTakenSalientThumbnail) return;
    if (gameCore && gameCore->thumbnailCapturer) {
        gameCore->thumbnailCapturer->doRawThumbnailCaptureWithSize.Publish(Fizzmoor::Common::SceneCapturer::Size::P720);
    }
    // Set even when there is no capturer, so only the first head hit of the game, by either
    // player, can ask for a picture.
    hasTakenSalientThumbnail = true;
}

void DeroRuriGameRule::ScoreChangedForPlayer(const ScoreChangedEvent& e) {
    if (e.playerIndex < 0 || e.playerIndex >= 2) return;
    const std::shared_ptr<PointsScore>& score = playerScores[static_cast<size_t>(e.playerIndex)];
    // The score changes before the controller is looked up, so the points count even if there is
    // no controller to show them.
    score->UpdateValueByDelta(e.scoreDelta);
    auto* controller = sessionController ? sessionController->GetScoreController(e.playerIndex) : nullptr;
    if (!controller) {
        engine::LogError(fmt::format("DeroRuriGameRule: no score controller for player {}", e.playerIndex));
        return;
    }
    controller->UpdateScore(score, glm::vec2(e.position.x, e.position.y));
}

// The launchers are stopped first, while the rule can still reach them. Destroying the object then
// leads to OnDestroyed, which drops the pose feed.
void DeroRuriGameRule::EndGame() {
    for (const engine::Ref<FishSpawnManager>& launcher : spawnManagers) {
        if (launcher) launcher->EndGame();
    }
    CancelInvoke();
    engine::Destroy(&gameObject());
}

}  // namespace Fizzmoor::DeroRuri
