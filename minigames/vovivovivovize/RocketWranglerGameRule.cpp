/*
 * Runs a match from the core's state changes: Playing starts the countdown, the scoreboards, both
 * spawners and the pose feed, and Ending winds them up. Lives and countdown do not finish the
 * match themselves; they set the core's state to Ending, and the observer then calls EndGame.
 * Callbacks given to the timer, the spawners and the pose event hold a Ref to the rule, so they do
 * nothing once it is gone.
 */
#include "minigames/vovivovivovize/RocketWranglerGameRule.h"

#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/HealthBarController.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"

#include <fmt/format.h>

namespace Fizzmoor::RocketWrangler {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::LivesScore;

void RocketWranglerGameRule::OnStarted() {
    if (!gameConfig) gameConfig = std::make_shared<RocketWranglerGameConfig>();
    for (int i = 0; i < 2; ++i) {
        // The scores and the config must exist before the subscription below, since the Playing
        // branch dereferences both without a check.
        playerScores[static_cast<size_t>(i)] = std::make_shared<LivesScore>(i, true, gameConfig->numberOfLives);
    }
    if (gameCore && gameCore->audioSourceManager) audioSource = gameCore->audioSourceManager->soundEffect.get();
    if (!gameCore) {
        engine::LogError(fmt::format("RocketWranglerGameRule: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    // Tying the subscription to the destroy token ends it together with the rule, which matters
    // because the handler captures a bare this.
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
}

void RocketWranglerGameRule::OnDestroyed() {
    // Removes the handler from the core it was added to, even if gameCore has been reassigned
    // since. A handle of 0 means that none was added.
    if (poseSource_ && poseHandle_ != 0) poseSource_->didCapturePose.Remove(poseHandle_);
    poseHandle_ = 0;
}

void RocketWranglerGameRule::ObserveGameState(int value) {
    switch (static_cast<GameState>(value)) {
        case GameState::Playing:
            SetupTimer();
            SetupScoreboards();
            SpawnForPlayer1();
            SpawnForPlayer2();
            // The handle test keeps a second Playing state from adding the handler twice, which
            // would feed each pose to the spawners two times.
            if (gameCore && poseHandle_ == 0) {
                poseSource_ = gameCore;
                poseHandle_ = gameCore->didCapturePose.Add(
                    [self = engine::Ref<RocketWranglerGameRule>(this)](std::shared_ptr<Lumo::PoseDetection> detection) {
                        if (self && detection) self->HandlePoseDetected(*detection);
                    });
            }
            break;
        case GameState::Ending: EndGame(); break;
        default: break;
    }
}

void RocketWranglerGameRule::SetupTimer() {
    Fizzmoor::Common::TimeController* timer = timeController.get();
    if (!timer) {
        // The game goes on without a countdown; then only the loss of all lives makes the rule end
        // it.
        engine::LogError("RocketWranglerGameRule: no countdown");
        return;
    }
    // Set before StartTimer so that no update of the new countdown is missed.
    timer->timeDidUpdate = [self = engine::Ref<RocketWranglerGameRule>(this)](Fizzmoor::Common::TimeController& controller,
                                                                               int remaining) {
        if (self) self->HandleTimerUpdate(controller, remaining);
    };
    timer->StartTimer(gameConfig->gameDuration);
}

void RocketWranglerGameRule::SetupScoreboards() {
    for (int i = 0; i < 2; ++i) {
        const auto& lives = playerScores[static_cast<size_t>(i)];
        if (auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr) {
            controller->SetScore(lives, true);
        } else {
            engine::LogError(fmt::format("RocketWranglerGameRule: no score controller for player {}", i));
        }
        // The bar is updated even when the score controller is missing, so the two displays do not
        // depend on each other.
        if (auto* bar = healthBars[static_cast<size_t>(i)].get()) bar->UpdateProgress(*lives);
    }
}

void RocketWranglerGameRule::Spawn(RocketAttackerSpawnManager* spawner, int playerIndex, Fizzmoor::Common::PoseFollower* follower) {
    if (!spawner || !rocketTemplate) {
        engine::LogError(fmt::format("RocketWranglerGameRule: no spawner or rocket for player {}", playerIndex));
        return;
    }
    // Connected before spawning starts, so the first hit already has a receiver.
    spawner->scoreChanged = [self = engine::Ref<RocketWranglerGameRule>(this)](const Fizzmoor::Common::ScoreChangedEvent& e) {
        if (self) self->ScoreChangedForPlayer(e);
    };
    spawner->StartSpawn(playerIndex, follower, {*rocketTemplate});
}

void RocketWranglerGameRule::SpawnForPlayer1() { Spawn(player1SpawnManager.get(), 0, player1PoseFollower.get()); }
void RocketWranglerGameRule::SpawnForPlayer2() { Spawn(player2SpawnManager.get(), 1, player2PoseFollower.get()); }

void RocketWranglerGameRule::SetupSpawnAttackers() {
    SpawnForPlayer1();
    SpawnForPlayer2();
}

void RocketWranglerGameRule::HandlePoseDetected(const Lumo::PoseDetection& detection) {
    // Both spawners get the same detection; nothing is sorted by player here.
    if (RocketAttackerSpawnManager* spawner = player1SpawnManager.get()) spawner->HandlePoseDetected(detection);
    if (RocketAttackerSpawnManager* spawner = player2SpawnManager.get()) spawner->HandlePoseDetected(detection);
}

void RocketWranglerGameRule::HandleTimerUpdate(Fizzmoor::Common::TimeController& controller, int) {
    // The end is read from the timer's state and the remaining seconds are ignored. The second
    // test avoids setting Ending again when a lost life has already done so.
    if (controller.state == Fizzmoor::Common::TimeController::TimeState::Ended && gameCore &&
        gameCore->state.Value() != GameState::Ending) {
        gameCore->state = GameState::Ending;
    }
}

void RocketWranglerGameRule::ScoreChangedForPlayer(const Fizzmoor::Common::ScoreChangedEvent& e) {
    // The index is used for both playerScores and healthBars, which have two entries each, so 0
    // and 1 pass.
    if (e.playerIndex < 0 || e.playerIndex >= static_cast<int>(playerScores.size())) {
        engine::LogError(fmt::format("RocketWranglerGameRule: no lives for player {}", e.playerIndex));
        return;
    }
    const auto& lives = playerScores[static_cast<size_t>(e.playerIndex)];
    lives->UpdateValueByDelta(e.scoreDelta);
    if (auto* controller = sessionController ? sessionController->GetScoreController(e.playerIndex) : nullptr) {
        controller->UpdateScore(lives, glm::vec2(e.position.x, e.position.y));
    }
    if (auto* bar = healthBars[static_cast<size_t>(e.playerIndex)].get()) bar->UpdateProgress(*lives);
    // The displays are brought up to date first, so they show the final value. With 5 lives and a
    // delta of -1 per hit, the fifth hit brings the value to 0 and ends the game.
    if (lives->value() <= 0 && gameCore) gameCore->state = GameState::Ending;
}

void RocketWranglerGameRule::EndGame() {
    // Makes the shutdown run once, even if Ending is reported again before the object is gone.
    if (ended_) return;
    ended_ = true;
    if (engine::AudioSource* source = audioSource.get(); source && endGameAudio) source->PlayOneShot(endGameAudio);
    // Both spawners are told to stop before either is wound up, so the second is not left running
    // while the first clears its rockets.
    for (RocketAttackerSpawnManager* spawner : {player1SpawnManager.get(), player2SpawnManager.get()}) {
        if (spawner) spawner->StopSpawn();
    }
    for (RocketAttackerSpawnManager* spawner : {player1SpawnManager.get(), player2SpawnManager.get()}) {
        if (spawner) spawner->EndGame();
    }
    CancelInvoke();
    // Destroying the object leads to OnDestroyed, which takes the pose handler off the core.
    engine::Destroy(&gameObject());
}

}  // namespace Fizzmoor::RocketWrangler
