/*
 * Runs a round from the core's state changes: play creates one spawner per player and hooks the
 * pose event, and the ending stops the spawners and destroys this object. Pose frames flow down
 * from the core through this rule to both spawners, while score changes flow back up through a
 * callback into the shared scores and on to the session's score controllers. The spawner
 * references and the pose handle double as the record of what has already been set up.
 */
#include "minigames/shakeitoff/ShakeItOffGameRule.h"

#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "engine/base/Log.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/capture/ThumbnailCapturer.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::ShakeItOff {

using Fizzmoor::Common::GameState;

void ShakeItOffGameRule::OnStarted() {
    // Spawn reads config without a check, so a default one is put in place before any state is
    // observed.
    if (!config) config = std::make_shared<ShakeItOffGameConfig>();
    SetupScoreboard();
    if (!gameCore) {
        engine::LogError(fmt::format("ShakeItOffGameRule: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    // The callback holds a bare this, so the subscription is tied to the token of this component's
    // destruction.
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
}

void ShakeItOffGameRule::OnDestroyed() {
    // The handle is given back to the core it came from, which poseSource_ remembers even if
    // gameCore is assigned anew. A handle of 0 means not subscribed.
    if (poseSource_ && poseHandle_ != 0) poseSource_->didCapturePose.Remove(poseHandle_);
    poseHandle_ = 0;
}

void ShakeItOffGameRule::SetupScoreboard() {
    // The upper bound is the size of the scores array: a config asking for 3 players still sets up
    // 2, and a negative number sets up none.
    const int players = std::clamp(config ? config->numberOfPlayers : 2, 0, 2);
    for (int i = 0; i < players; ++i) {
        if (auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr) {
            controller->SetScore(scores[static_cast<size_t>(i)], true);
        } else {
            engine::LogError(fmt::format("ShakeItOffGameRule: no score controller for player {}", i));
        }
    }
}

void ShakeItOffGameRule::ObserveGameState(int value) {
    switch (static_cast<GameState>(value)) {
        case GameState::Playing:
            if (player1SpawnManager || player2SpawnManager) break;  // play begins once
            SpawnForPlayer1();
            SpawnForPlayer2();
            // The handle test keeps a second pass from subscribing twice, which would feed each
            // pose to the spawners twice.
            if (gameCore && poseHandle_ == 0) {
                poseSource_ = gameCore;
                poseHandle_ = gameCore->didCapturePose.Add(
                    [self = engine::Ref<ShakeItOffGameRule>(this)](std::shared_ptr<Lumo::PoseDetection> detection) {
                        if (self && detection) self->HandlePoseDetected(*detection);
                    });
            }
            break;
        case GameState::Ending: EndGame(); break;
        default: break;
    }
}

// Returns null when the template or its component is lacking. The player's reference is then
// empty, and the pose and stop calls pass over it.
StickyAttackerSpawnManager* ShakeItOffGameRule::Spawn(int playerIndex, Fizzmoor::Common::PoseFollower* follower,
                                                      const std::vector<engine::Prefab>& templates) {
    if (!spawnManagerTemplate) {
        engine::LogError("ShakeItOffGameRule: no spawner template");
        return nullptr;
    }
    engine::GameObject& object = engine::Instantiate(*spawnManagerTemplate);
    auto* spawner = object.GetComponent<StickyAttackerSpawnManager>();
    if (!spawner) {
        engine::LogError("ShakeItOffGameRule: the spawner template has no StickyAttackerSpawnManager");
        return nullptr;
    }
    // Set before StartSpawning, so that no score change can come before there is a listener. The
    // Ref lets a spawner outlive this rule: the callback then does nothing.
    spawner->scoreChanged = [self = engine::Ref<ShakeItOffGameRule>(this)](const Fizzmoor::Common::ScoreChangedEvent& e) {
        if (self) self->ScoreChangedForPlayer(e);
    };
    spawner->StartSpawning(playerIndex, follower, templates, config->normalNodeKeys, config->hardNodeKeys);
    return spawner;
}

void ShakeItOffGameRule::SpawnForPlayer1() { player1SpawnManager = Spawn(0, player1.get(), attackerPlayer1Templates); }
void ShakeItOffGameRule::SpawnForPlayer2() { player2SpawnManager = Spawn(1, player2.get(), attackerPlayer2Templates); }

void ShakeItOffGameRule::SetupSpawnAttackers() {
    SpawnForPlayer1();
    SpawnForPlayer2();
}

void ShakeItOffGameRule::HandlePoseDetected(const Lumo::PoseDetection& detection) {
    if (StickyAttackerSpawnManager* spawner = player1SpawnManager.get()) spawner->HandlePoseDetected(detection);
    if (StickyAttackerSpawnManager* spawner = player2SpawnManager.get()) spawner->HandlePoseDetected(detection);
}

void ShakeItOffGameRule::ScoreChangedForPlayer(const Fizzmoor::Common::ScoreChangedEvent& e) {
    // The index comes from the event and selects one of two scores, so 2 or -1 is logged and
    // dropped before the array is touched.
    if (e.playerIndex < 0 || e.playerIndex >= static_cast<int>(scores.size())) {
        engine::LogError(fmt::format("ShakeItOffGameRule: no score for player {}", e.playerIndex));
        return;
    }
    const auto& score = scores[static_cast<size_t>(e.playerIndex)];
    // The value changes first, so the controller is handed the new total; without a controller the
    // score still counts.
    score->UpdateValueByDelta(e.scoreDelta);
    if (auto* controller = sessionController ? sessionController->GetScoreController(e.playerIndex) : nullptr) {
        controller->UpdateScore(score, glm::vec2(e.position.x, e.position.y));
    }
    if (!hasTakenSalientThumbnail && e.scoreDelta > 2) {
        if (gameCore && gameCore->thumbnailCapturer) {
            gameCore->thumbnailCapturer->doThumbnailCaptureWithSize.Publish(Fizzmoor::Common::SceneCapturer::Size::P720);
        }
        // Set even when there was no capturer, so only the first gain of 3 or more in a round
        // makes an attempt.
        hasTakenSalientThumbnail = true;
    }
}

void ShakeItOffGameRule::StopAllSpawns() {
    if (StickyAttackerSpawnManager* spawner = player1SpawnManager.get()) spawner->StopSpawn();
    if (StickyAttackerSpawnManager* spawner = player2SpawnManager.get()) spawner->StopSpawn();
}

void ShakeItOffGameRule::EndGame() {
    // A repeated ending must not stop and destroy everything again.
    if (ended_) return;
    ended_ = true;
    // The spawners are objects of their own, so they are told to stop before this rule goes.
    StopAllSpawns();
    CancelInvoke();
    engine::Destroy(&gameObject());
}

}  // namespace Fizzmoor::ShakeItOff
