/*
 * Referees the nail match by reacting to the core's state. Playing subscribes to pose detections,
 * and the first pose with both arms visible switches on hammers and nails. From then on, row
 * events become paired depth changes, points and sounds. The match ends when enough nails are
 * finished, or through a delayed call that settles the result near the end of the countdown.
 * nailsSet and handlers_ link these paths: one counts finished nails of both sides, the other
 * holds the row subscriptions that the time limit removes.
 */
#include "minigames/zezovizo/NailedItGameRule.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/costumes/CostumeComponent.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/capture/ThumbnailCapturer.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::NailedIt {

using Fizzmoor::Common::BazaarPartyScoreController;
using Fizzmoor::Common::GameState;

// Registered by name at construction, so the name is known before a state change can schedule it
// with Invoke.
NailedItGameRule::NailedItGameRule() { RegisterInvokable(kEndGameByTimeLimit, [this] { EndGameByTimeLimit(); }); }

int NailedItGameRule::NumberOfPlayers() const {
    const int configured = config ? config->numberOfPlayers : 2;
    // Bounded by the two entries in scores, which callers index with the result: 4 configured
    // players give 2, and 0 gives 1.
    return std::clamp(configured, 1, static_cast<int>(scores.size()));
}

NailsContainer* NailedItGameRule::Nails(int playerIndex) const {
    if (playerIndex < 0 || playerIndex >= static_cast<int>(playerNails.size())) return nullptr;
    return playerNails[static_cast<size_t>(playerIndex)].get();
}

BazaarPartyScoreController* NailedItGameRule::GetScoreController(int playerIndex) const {
    return sessionController ? sessionController->GetScoreController(playerIndex) : nullptr;
}

void NailedItGameRule::OnStarted() {
    // Guarantees a config from here on; the hit and scoring handlers dereference it without a
    // check.
    if (!config) config = std::make_shared<NailedItGameConfig>();
    InitScoreControllers();
    if (gameCore && gameCore->audioSourceManager) sfxAudioSource = gameCore->audioSourceManager->soundEffect.get();
    for (const auto& costume : playerCostumes) {
        if (costume) costume->gameObject().SetActive(false);
    }
    if (!gameCore) {
        engine::LogError(fmt::format("NailedItGameRule: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    // The callback captures this directly, so the subscription is tied to the component's
    // destruction.
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
}

void NailedItGameRule::OnDestroyed() {
    // The pose subscription isn't tied to the destroy token and has to be removed by hand. A
    // handle of 0 means none was added.
    if (poseSource_ && poseHandle_ != 0) poseSource_->capturePoseDetection.Remove(poseHandle_);
    poseHandle_ = 0;
}

void NailedItGameRule::InitScoreControllers() {
    for (int i = 0; i < NumberOfPlayers(); ++i) {
        if (BazaarPartyScoreController* controller = GetScoreController(i)) {
            controller->SetScore(scores[static_cast<size_t>(i)], true);
        } else {
            engine::LogError(fmt::format("NailedItGameRule: no score controller for player {}", i));
        }
    }
}

void NailedItGameRule::ObserveGameState(int value) {
    switch (static_cast<GameState>(value)) {
        case GameState::Playing:
            for (const auto& costume : playerCostumes) {
                if (costume) costume->gameObject().SetActive(true);
            }
            // The handle check keeps a second entry into Playing from subscribing twice, which
            // would deliver each detection two times.
            if (gameCore && gameCore->detectionManager && poseHandle_ == 0) {
                poseSource_ = gameCore->detectionManager.get();
                poseHandle_ = poseSource_->capturePoseDetection.Add(
                    [self = engine::Ref<NailedItGameRule>(this)](std::shared_ptr<Lumo::PoseDetection> detection) {
                        if (self && detection) self->HandlePoseDetected(*detection);
                    });
            }
            break;
        case GameState::CountingDown: Invoke(kEndGameByTimeLimit, kTimeLimitDelay); break;
        // Drops a pending time-limit call, so it can't run the tie-break after the nails have
        // already decided the game.
        case GameState::Ending: CancelInvoke(); break;
        default: break;
    }
}

bool NailedItGameRule::HandNodesDetected(const Lumo::Pose& pose) {
    return pose.LeftElbow().isDetected && pose.LeftWrist().isDetected && pose.RightElbow().isDetected &&
           pose.RightWrist().isDetected;
}

void NailedItGameRule::HandlePoseDetected(const Lumo::PoseDetection& detection) {
    // Detections keep coming after setup; without this flag each one would add another set of row
    // handlers, and hits would count repeatedly.
    if (activatedColliders) return;
    for (int i = 0; i < NumberOfPlayers(); ++i) {
        const std::shared_ptr<Lumo::PlayerPose> player = detection.GetPlayerPose(i);
        if (!player || !player->pose || !HandNodesDetected(*player->pose)) continue;
        // One player with elbows and wrists in view starts every side, because a hit on one row
        // also moves the nail in the other and both must be ready.
        for (int j = 0; j < NumberOfPlayers(); ++j) {
            if (j < static_cast<int>(playerHammers.size())) {
                if (PlayerHammers* hammers = playerHammers[static_cast<size_t>(j)].get()) hammers->ActivateForPlayer(j);
            }
            SetupNails(j);
        }
        activatedColliders = true;
        return;
    }
}

void NailedItGameRule::SetupNails(int playerIndex) {
    if (engine::GameObject* plank = woodPlank.get()) plank->SetActive(true);
    NailsContainer* container = Nails(playerIndex);
    if (!container) {
        engine::LogError(fmt::format("NailedItGameRule: no nails for player {}", playerIndex));
        return;
    }
    ContainerHandlers entry;
    entry.container = container;
    entry.hit = container->nailHit.Add([self = engine::Ref<NailedItGameRule>(this)](int player, int nail, float distance) {
        if (self) self->HandleNailHitAction(player, nail, distance);
    });
    entry.hammered = container->nailHammered.Add([self = engine::Ref<NailedItGameRule>(this)](int player, glm::vec3 at) {
        if (self) self->HandleNailHammeredCompletelyAction(player, at);
    });
    handlers_.push_back(entry);
    // Shown last, once both handlers are attached, so that no early hit goes unheard.
    container->ShowNails();
}

void NailedItGameRule::HandleNailHitAction(int playerIndex, int nailIndex, float distanceTravelled) {
    const bool merged = playerIndex >= 0 && playerIndex < static_cast<int>(playerHammers.size()) &&
                        playerHammers[static_cast<size_t>(playerIndex)] &&
                        playerHammers[static_cast<size_t>(playerIndex)]->isMerged;
    // The two bonuses multiply. With the defaults, a merged hammer falling 0.5 credits 3 * 2 = 6
    // hits, and a single one falling 0.2 credits 1. A fall of exactly the threshold counts double.
    const int hits = (merged ? config->onHitBothHandsMultiplier : 1) *
                     (distanceTravelled >= config->hammerDistanceFor2Points ? 2 : 1);
    HandleNailHit(playerIndex, nailIndex, hits);
}

void NailedItGameRule::HandleNailHit(int playerIndex, int nailIndex, int hitsToCredit) {
    if (NailsContainer* own = Nails(playerIndex)) own->UpdateNailDepth(nailIndex, hitsToCredit);
    // 1 - playerIndex names the opponent only for indexes 0 and 1; for others, Nails returns null
    // when the result is out of range. The negative amount pushes the opponent's nail with the
    // same index outwards.
    if (NailsContainer* other = Nails(1 - playerIndex)) other->UpdateNailDepth(nailIndex, -hitsToCredit);
    if (engine::AudioSource* source = sfxAudioSource.get(); source && config->nailHitSfx) {
        source->PlayOneShot(config->nailHitSfx);
    }
}

void NailedItGameRule::HandleNailHammeredCompletelyAction(int playerIndex, glm::vec3 nailPosition) {
    HandleNailHammeredCompletely(playerIndex, nailPosition, true);
}

void NailedItGameRule::HandleNailHammeredCompletely(int playerIndex, glm::vec3 nailPosition, bool checkForGameEnd) {
    if (playerIndex < 0 || playerIndex >= static_cast<int>(scores.size())) {
        engine::LogError(fmt::format("NailedItGameRule: no score for player {}", playerIndex));
        return;
    }
    const auto& score = scores[static_cast<size_t>(playerIndex)];
    score->UpdateValueByDelta(1);
    if (BazaarPartyScoreController* controller = GetScoreController(playerIndex)) {
        controller->UpdateScore(score, glm::vec2(nailPosition.x, nailPosition.y));
    }
    if (engine::AudioSource* source = sfxAudioSource.get(); source && config->nailFullyHammeredSfx) {
        source->PlayOneShot(config->nailFullyHammeredSfx);
    }
    // Counts both sides together: with 3 nails per row, two finished by one player and one by the
    // other reach the limit.
    nailsSet += 1;
    if (!hasTakenSalientThumbnail) {
        if (gameCore && gameCore->thumbnailCapturer) {
            gameCore->thumbnailCapturer->doThumbnailCaptureWithSize.Publish(Fizzmoor::Common::SceneCapturer::Size::P720);
        }
        // Set even when there is no capturer, so only the first finished nail attempts a
        // thumbnail.
        hasTakenSalientThumbnail = true;
    }
    if (nailsSet == config->numberOfNails && checkForGameEnd) {
        SetEnding();
        CancelInvoke();
    }
}

void NailedItGameRule::SetEnding() {
    if (gameCore) gameCore->state = GameState::Ending;
}

void NailedItGameRule::EndGameByTimeLimit() {
    // Detach the row events first. The tie-break below scores each nail itself, and a hammered
    // event for the same nail would score it twice.
    for (const ContainerHandlers& entry : handlers_) {
        if (NailsContainer* container = entry.container.get()) {
            container->nailHit.Remove(entry.hit);
            container->nailHammered.Remove(entry.hammered);
        }
    }
    handlers_.clear();
    // With a leader the game ends at once and open nails stay as they are; the rest runs only on
    // equal scores.
    if (scores[0]->value() != scores[1]->value()) {
        SetEnding();
        CancelInvoke();
        return;
    }
    NailsContainer* first = Nails(0);
    NailsContainer* second = Nails(1);
    if (!first) return;
    const int full = config->numberOfHitsToSet;
    for (const NailsContainer::NailSetStatus& status : first->GetNailSetStatus()) {
        const int c = status.positionY;
        // A nail in the middle favours nobody and is skipped. Scores can therefore still be equal
        // afterwards, for example when one open nail leans to each side.
        if (c == 0 || status.isComplete) continue;
        const int d = c > 0 ? full : -full;
        HandleNailHit(0, status.nailIndex, d - c);
        HandleNailHit(1, status.nailIndex, c - d);
        // Depth is read from player 0's row, so positive means player 0 leads on this nail and
        // negative means player 1 does.
        const int winner = c > 0 ? 0 : 1;
        glm::vec3 position = status.boundsTop;
        // The position so far belongs to player 0's row. When player 1 wins the nail, the entry
        // with the same index in the second row is used, so the score update is placed at the
        // winner's own nail.
        if (winner == 1 && second) {
            for (const NailsContainer::NailSetStatus& other : second->GetNailSetStatus()) {
                if (other.nailIndex == status.nailIndex) position = other.boundsTop;
            }
        }
        // Passing false keeps the finished count from ending the game in the middle of the loop,
        // before the remaining nails are awarded.
        HandleNailHammeredCompletely(winner, position, false);
    }
}

void NailedItGameRule::EndGame() { CancelInvoke(); }

}  // namespace Fizzmoor::NailedIt
