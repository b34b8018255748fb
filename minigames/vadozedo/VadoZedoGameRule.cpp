/*
 * Drives a round from the game core's state and its captured poses. Playing starts the throwers
 * and the pose subscription; the first pose seen for a player creates that player's nest, and each
 * hit the nest reports comes back to ColliderHitForPlayer, which takes a life and updates score,
 * nest and health bar. Ending removes throwers' pieces, nests and this object. OnStarted has to
 * run first, as it fills config and playerLives, which the later steps use unchecked.
 */
#include "minigames/vadozedo/VadoZedoGameRule.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/HealthBarController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/capture/ThumbnailCapturer.h"
#include "minigames/vadozedo/AttackerSpawnManager.h"
#include "minigames/vadozedo/NestBehaviour.h"
#include "minigames/vadozedo/VadoZedoGameConfig.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::VadoZedo {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::LivesScore;

// Never more than there are slots in playerLives, whatever the settings ask for.
int VadoZedoGameRule::NumberOfPlayers() const {
    return std::clamp(config ? config->numberOfPlayers : 2, 0, static_cast<int>(playerLives.size()));
}

void VadoZedoGameRule::OnStarted() {
    // A default configuration stands in for a missing one, since the code below dereferences it
    // freely.
    if (!config) config = std::make_shared<VadoZedoGameConfig>();
    if (gameCore && gameCore->audioSourceManager) audioSource = gameCore->audioSourceManager->soundEffect;
    for (int i = 0; i < 2; ++i) {
        playerLives[static_cast<size_t>(i)] = std::make_shared<LivesScore>(i, true, config->startingLives);
        auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr;
        if (controller) {
            controller->SetScore(playerLives[static_cast<size_t>(i)], true);
        } else {
            engine::LogError(fmt::format("VadoZedoGameRule: no score controller for player {}", i));
        }
    }
    if (!gameCore) {
        engine::LogError(fmt::format("VadoZedoGameRule: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    // Tied to this object's destruction, so the captured this is not used after it is gone.
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
}

void VadoZedoGameRule::OnDestroyed() {
    // Removes the handler from the core it was added to, even if gameCore has since been pointed
    // elsewhere.
    if (poseSource_ && poseHandle_ != 0) poseSource_->didCapturePose.Remove(poseHandle_);
    poseHandle_ = 0;
}

void VadoZedoGameRule::ObserveGameState(int value) {
    switch (static_cast<GameState>(value)) {
        case GameState::Playing:
            SetupSpawnAttackers();
            // A non-zero handle means already subscribed, so a second Playing does not add a
            // second handler.
            if (gameCore && poseHandle_ == 0) {
                poseSource_ = gameCore;
                poseHandle_ = gameCore->didCapturePose.Add(
                    [self = engine::Ref<VadoZedoGameRule>(this)](std::shared_ptr<Lumo::PoseDetection> detection) {
                        if (VadoZedoGameRule* rule = self.get()) rule->HandlePoseDetected(detection);
                    });
            }
            break;
        case GameState::Ending: EndGame(); break;
        default: break;
    }
}

void VadoZedoGameRule::SetupSpawnAttackers() {
    // With 2 players set but one thrower assigned, one is started.
    const int players = std::min(config->numberOfPlayers, static_cast<int>(spawnManagers.size()));
    for (int i = 0; i < players; ++i) {
        AttackerSpawnManager* thrower = spawnManagers[static_cast<size_t>(i)].get();
        if (!thrower) continue;
        thrower->playerIndex = i;
        thrower->StartSpawn();
    }
}

void VadoZedoGameRule::HandlePoseDetected(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (!detection || !gameCore) return;
    const GameState state = gameCore->state.Value();
    // A pose that arrives during or after the ending would otherwise bring back nests that EndGame
    // has removed.
    if (state == GameState::Ending || state == GameState::Ended) return;
    const std::array<engine::GameObject*, 2> noses{player1NoseNode.get(), player2NoseNode.get()};
    for (int i = 0; i < 2; ++i) {
        // A nest that has lost its last life keeps its object and so its slot here, which stops
        // the player from getting a fresh one.
        if (playerNests[static_cast<size_t>(i)]) continue;
        const std::shared_ptr<Lumo::PlayerPose> player = detection->GetPlayerPose(i);
        if (!player || !player->pose) continue;
        SpawnNestsForPlayer(i, noses[static_cast<size_t>(i)]);
    }
}

void VadoZedoGameRule::SpawnNestsForPlayer(int playerIndex, engine::GameObject* inputPoseNode) {
    // The slot stays empty on failure, so the next pose with this player in it tries again and
    // logs again.
    if (playerIndex < 0 || playerIndex >= static_cast<int>(playerNestTemplates.size()) || !inputPoseNode) {
        engine::LogError(fmt::format("VadoZedoGameRule: no nest template or nose node for player {}", playerIndex));
        return;
    }
    engine::GameObject& object = engine::Instantiate(playerNestTemplates[static_cast<size_t>(playerIndex)],
                                                     *gameObject().scene(), inputPoseNode->transform().position());
    NestBehaviour* nest = object.GetComponent<NestBehaviour>();
    if (!nest) {
        engine::LogError("VadoZedoGameRule: the nest template has no NestBehaviour");
        engine::Destroy(&object);
        return;
    }
    nest->SetConfig(NestBehaviourConfig{playerIndex, inputPoseNode, glm::vec3(0.0f)});
    nest->onCollidedWithAttacker.Add([self = engine::Ref<VadoZedoGameRule>(this)](int player, glm::vec3 at) {
        if (VadoZedoGameRule* rule = self.get()) rule->ColliderHitForPlayer(player, at);
    });
    // Full health is shown from the start, as the next update comes with the first hit.
    nest->UpdatePercentageHealth(1.0f);
    playerNests[static_cast<size_t>(playerIndex)] = nest;
}

void VadoZedoGameRule::ColliderHitForPlayer(int p, const glm::vec3&) {
    if (p < 0 || p >= 2) return;
    const size_t index = static_cast<size_t>(p);
    LivesScore& lives = *playerLives[index];
    lives.UpdateValueByDelta(-1);
    auto* controller = sessionController ? sessionController->GetScoreController(p) : nullptr;
    if (controller) controller->UpdateScore(playerLives[index]);
    // With 5 starting lives the first hit leaves 4, a ratio of 0.8. Zero or fewer starting lives
    // give 0 instead of a division by zero.
    const float ratio = config->startingLives > 0 ? static_cast<float>(lives.value()) / config->startingLives : 0.0f;
    NestBehaviour* nest = playerNests[index].get();
    if (nest) {
        // Comes before SignalDestroyed below, because a nest already marked destroyed ignores
        // SignalHit; the last hit thus shows both.
        nest->SignalHit(audioSource.get());
        nest->UpdatePercentageHealth(ratio);
    }
    if (index < playerHealthBars.size() && playerHealthBars[index]) playerHealthBars[index]->UpdateProgress01(ratio);
    // With two players, 1 - index is the opponent: 0 gives 1 and 1 gives 0.
    if (NestBehaviour* other = playerNests[1 - index].get()) other->SignalOpponentHit();
    // Without a positive number of starting lives, hits are still shown but no nest is ever
    // destroyed and no thumbnail is taken.
    if (config->startingLives <= 0) return;
    const int score = controller ? controller->score() : lives.value();
    // The first player to come down to one life triggers the picture. The flag is set even without
    // a capturer, so this is tried once.
    if (score == 1 && !hasTakenSalientThumbnail) {
        if (gameCore && gameCore->thumbnailCapturer) {
            gameCore->thumbnailCapturer->doRawThumbnailCaptureWithSize.Publish(Fizzmoor::Common::SceneCapturer::Size::P720);
        }
        hasTakenSalientThumbnail = true;
    }
    if (score < 1 && nest) nest->SignalDestroyed(audioSource.get());
}

// Throwers stop first, then the nests go, and this object last; its OnDestroyed then drops the
// pose handler.
void VadoZedoGameRule::EndGame() {
    for (const engine::Ref<AttackerSpawnManager>& thrower : spawnManagers) {
        if (thrower) thrower->EndGame();
    }
    CancelInvoke();
    for (const engine::Ref<NestBehaviour>& nest : playerNests) {
        if (nest && !nest->gameObject().IsDestroying()) engine::Destroy(&nest->gameObject());
    }
    engine::Destroy(&gameObject());
}

}  // namespace Fizzmoor::VadoZedo
