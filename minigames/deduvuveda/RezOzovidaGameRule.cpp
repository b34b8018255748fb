/*
 * Drives a match from block placement to its end through callbacks. OnStarted prepares the scores,
 * launches the timed placement and subscribes to the core's state. Playing adds a pose handler
 * that activates picks, and live blocks report hits through HandleTargetHit, which leads to
 * scoring, sound, removal and the winner check. A win and the time-up both go through
 * SetGameEnding, whose state change comes back to ObserveGameState and disables the remaining
 * blocks. The controllers' scores decide the winner, so each hit must reach its controller before
 * that check.
 */
#include "minigames/deduvuveda/RezOzovidaGameRule.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/PoseNode.h"
#include "buildingblocks/followers/CoordinateConverter.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/ui/RectTransform.h"
#include "foundation/logging/Logger.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/ui/PopScore.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Fizzmoor::RezOzovida {

using Fizzmoor::Common::BazaarPartyScoreController;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;

float RezOzovidaGameRule::Width() const {
    // A missing frame gives 0, which InitIceBlocks takes as no usable width and answers by placing
    // on the centre line.
    if (!gameCore || !gameCore->videoFrameTransform) return 0.0f;
    const engine::ui::RectTransform& frame = *gameCore->videoFrameTransform;
    return frame.rect().width * frame.transform().localScale().x;
}

float RezOzovidaGameRule::Height() const {
    if (!gameCore || !gameCore->videoFrameTransform) return 0.0f;
    const engine::ui::RectTransform& frame = *gameCore->videoFrameTransform;
    return frame.rect().height * frame.transform().localScale().y;
}

int32_t RezOzovidaGameRule::WinningScore() const {
    // Each point of damage scores one, so the default 6 blocks of 5 hit points make 30 the score
    // to reach.
    return config ? config->iceBlockCount * config->iceHitPoints : 0;
}

// The score and block tables hold two players; a configured count outside 1..2 would index past
// them (or divide by zero when placing), so it is held to that range.
int RezOzovidaGameRule::NumberOfPlayers() const {
    const int configured = config ? config->numberOfPlayers : 2;
    return std::clamp(configured, 1, static_cast<int>(playerScores.size()));
}

BazaarPartyScoreController* RezOzovidaGameRule::GetScoreController(int playerIndex) const {
    return sessionController ? sessionController->GetScoreController(playerIndex) : nullptr;
}

void RezOzovidaGameRule::OnStarted() {
    // Placement and hit handling use config without a null check, so the default must be in place
    // before either can run.
    if (!config) config = std::make_shared<RezOzovidaGameConfig>();
    random_.seed(placementSeed ? *placementSeed : std::random_device{}());
    InitScoreControllers();
    // Started ahead of the core check, so blocks are placed even when the rule has no core; Width
    // and Height are then 0.
    InitIceBlocks().Forget("RezOzovidaGameRule.InitIceBlocks");
    if (!gameCore) {
        engine::LogError(fmt::format("RezOzovidaGameRule: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
}

void RezOzovidaGameRule::OnDestroyed() {
    // Should the rule go before the core, a handler left on the core's feed would call a freed rule.
    if (poseSource_ && poseHandle_ != 0) poseSource_->didCapturePose.Remove(poseHandle_);
    // Zero stands for no pose subscription, the value OnDestroyed tests before removing one.
    poseHandle_ = 0;
}

void RezOzovidaGameRule::InitScoreControllers() {
    for (int i = 0; i < NumberOfPlayers(); ++i) {
        BazaarPartyScoreController* controller = GetScoreController(i);
        if (!controller) {
            engine::LogError(fmt::format("RezOzovidaGameRule: no score controller for player {}", i));
            // The other player's score is still set up when one controller is missing.
            continue;
        }
        controller->SetScore(playerScores[static_cast<size_t>(i)], true);
    }
}

engine::Task<void> RezOzovidaGameRule::InitIceBlocks() {
    const engine::CancellationToken token = destroyCancellationToken();
    const int players = NumberOfPlayers();
    const int count = 2 * std::max(config->iceBlockCount, 0);
    for (int i = 0; i < count; ++i) {
        // Read again for each block, so a frame resized during the placement, about 2.4 s for 12
        // blocks, counts from the next block on.
        const float width = Width();
        const float height = Height();
        float r = 0.0f;
        if (std::isfinite(width) && width > 0.0f) {  // without a usable width, on the centre line
            // The distribution leaves out its upper bound, so nextafter moves that bound one float
            // up to let -0.125 of the width be drawn. A width of 16 gives x from -6 to -2.
            std::uniform_real_distribution<float> range(-0.375f * width,
                                                        std::nextafter(-0.125f * width, std::numeric_limits<float>::max()));
            r = range(random_);
        }
        // Odd blocks take the negated draw and land on the positive side. Each block has its own
        // draw, so neighbours in the order are not mirror images. With a 16 by 9 frame, y is 9 + 2
        // = 11.
        const glm::vec3 position(i % 2 == 0 ? r : -r, height + 0.125f * width, 0.0f);
        if (targetTemplate) {
            engine::GameObject& object = engine::Instantiate(*targetTemplate);
            object.transform().SetPosition(position);
            if (IceBlock* block = object.GetComponent<IceBlock>()) {
                // With two players, even blocks go to player 0 on the negative side and odd ones
                // to player 1 on the positive side, matching the sign chosen above.
                playerIceBlocks[static_cast<size_t>(i % players)].push_back(block);
                block->SetImages(config->iceSprites);
                block->SetHitPoints(config->iceHitPoints);
            } else {
                engine::LogError("RezOzovidaGameRule: the ice block template has no IceBlock");
            }
        }
        // Cancelled when the component is destroyed, which ends the placement here before the next
        // block is made.
        co_await engine::Delay(kPlacementInterval, token);
    }
    for (int p = 0; p < players; ++p) {
        for (const engine::Ref<IceBlock>& ref : playerIceBlocks[static_cast<size_t>(p)]) {
            IceBlock* block = ref.get();
            // A block destroyed while the others were still being placed leaves an empty
            // reference.
            if (!block) continue;
            // Attached only after the last placement, so no hit scores during the set-up. The
            // callback holds a Ref instead of a bare pointer because a block may outlive the rule.
            block->targetHitObserver.Add(
                [self = engine::Ref<RezOzovidaGameRule>(this)](int damage, int player, engine::GameObject* target, int hp) {
                    if (RezOzovidaGameRule* rule = self.get()) rule->HandleTargetHit(damage, player, target, hp);
                });
            block->playerIndex = p;
            block->playerKey = p == 0 ? CustomLabel::Key::Player1 : CustomLabel::Key::Player2;
            // Set a second time so that the block goes live at full strength, whatever happened to
            // it during placement.
            block->SetHitPoints(config->iceHitPoints);
            // Comes last, so the observer, owner and hit points are in place before the block is
            // live.
            block->SetState(IceBlock::State::Normal);
        }
    }
}

void RezOzovidaGameRule::ObserveGameState(int value) {
    switch (static_cast<GameState>(value)) {
        case GameState::Playing:
            if (gameCore) {
                // Remembers which core took the handler, so OnDestroyed removes it from that one
                // even if gameCore is assigned anew.
                poseSource_ = gameCore;
                // Added on Playing, so arms seen during the set-up do not activate picks.
                poseHandle_ = gameCore->didCapturePose.Add(
                    [self = engine::Ref<RezOzovidaGameRule>(this)](std::shared_ptr<Lumo::PoseDetection> detection) {
                        if (RezOzovidaGameRule* rule = self.get()) rule->HandlePoseResult(detection);
                    });
            }
            break;
        case GameState::Ending: EndGame(); break;
        default: break;
    }
}

bool RezOzovidaGameRule::HandNodesDetected(const Lumo::Pose& pose) {
    return pose.LeftElbow().isDetected && pose.LeftWrist().isDetected && pose.RightElbow().isDetected &&
           pose.RightWrist().isDetected;
}

void RezOzovidaGameRule::HandlePoseResult(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    for (int i = 0; i < NumberOfPlayers(); ++i) {
        // Once a player's flag is set, later detections pass that player by, so losing sight of an
        // arm does not undo the activation.
        if (!detection || activatedColliderForPlayer[static_cast<size_t>(i)]) continue;
        const std::shared_ptr<Lumo::PlayerPose> player = detection->GetPlayerPose(i);
        // All four joints must be seen in the same pose; an elbow in one frame and a wrist in the
        // next do not add up.
        if (!player || !player->pose || !HandNodesDetected(*player->pose)) continue;
        if (static_cast<size_t>(i) < playerIcePicks.size()) {
            for (const auto& pick : playerIcePicks[static_cast<size_t>(i)].icePicks) {
                if (pick) pick->ActivateHands(i);
            }
        }
        activatedColliderForPlayer[static_cast<size_t>(i)] = true;
    }
}

void RezOzovidaGameRule::HandleTargetHit(int damage, int playerIndex, engine::GameObject* target, int hp) {
    // Scoring throws on a bad player index or a missing controller; catching here keeps the error
    // out of the block that raised the hit.
    try {
        HandleHit(damage, playerIndex, target, hp);
    } catch (const std::exception& error) {
        Logger::LogError(std::string(kTargetHitException) + error.what());
    }
}

void RezOzovidaGameRule::HandleHit(int damage, int playerIndex, engine::GameObject* target, int hp) {
    // Checked before the cast to size_t, where -1 would become a huge index.
    if (playerIndex < 0 || playerIndex >= static_cast<int>(playerScores.size())) {
        throw std::out_of_range(fmt::format("no score for player {}", playerIndex));
    }
    Fizzmoor::Common::PointsScore& score = *playerScores[static_cast<size_t>(playerIndex)];
    score.UpdateValueByDelta(damage);
    BazaarPartyScoreController* controller = GetScoreController(playerIndex);
    if (!controller) throw std::runtime_error(fmt::format("no score controller for player {}", playerIndex));
    // Must precede CheckForWinner, which reads the controllers' scores and not playerScores;
    // otherwise the winning hit would go unnoticed until another one.
    controller->UpdateScore(playerScores[static_cast<size_t>(playerIndex)]);
    PlaySoundAndUpdateTarget(target, hp, score.value());
    CheckForWinner();
}

void RezOzovidaGameRule::PlaySoundAndUpdateTarget(engine::Ref<engine::GameObject> target, int hitPoints, int) {
    std::shared_ptr<engine::AudioClip> clip;
    // Zero and below both count as broken, so a 2-damage hit that overshoots needs no case of its
    // own.
    if (hitPoints <= 0) {
        // The position is taken first: dismissing may end the object.
        const bool present = target && !target->IsDestroying();
        const glm::vec3 at = present ? target->transform().position() : glm::vec3(0.0f);
        DismissTarget(target);
        // Only for a block that was still there, since `at` is otherwise the origin and the effect
        // would appear in the wrong place. The destroy sound plays either way.
        if (present && config->targetExplosionTemplate) {
            engine::GameObject& explosion = engine::Instantiate(*config->targetExplosionTemplate);
            explosion.transform().SetPosition(at);
        }
        clip = config->destroySfx;
    } else {
        clip = config->scoreSfx;
    }
    if (!clip || !gameCore || !gameCore->audioSourceManager) return;
    if (engine::AudioSource* source = gameCore->audioSourceManager->soundEffect.get()) source->PlayOneShot(clip);
}

void RezOzovidaGameRule::DismissTarget(engine::Ref<engine::GameObject> target) {
    if (!target || target->IsDestroying()) return;
    // An object can still be reached while it is being destroyed, so the block is marked inactive
    // before Destroy is called.
    if (IceBlock* block = target->GetComponent<IceBlock>()) block->isActive = false;
    engine::Destroy(target.get());
}

void RezOzovidaGameRule::CheckForWinner() {
    const int32_t winning = WinningScore();
    for (int p = 0; p < NumberOfPlayers(); ++p) {
        BazaarPartyScoreController* controller = GetScoreController(p);
        if (!controller) continue;
        const int s = controller->score();
        // Tested before the thumbnail, so a winning hit returns without asking for one. When both
        // players qualify, the first match is enough, as the game ends for both.
        if (s >= winning) {
            SetGameEnding();
            return;
        }
        // Integer half: 30 gives 15, and 25 gives 12. Using >= matters because a 2-damage hit can
        // jump from 14 to 16.
        if (!hasTakenSalientThumbnail && s >= winning / 2) {
            if (gameCore && gameCore->thumbnailCapturer) {
                gameCore->thumbnailCapturer->doRawThumbnailCaptureWithSize.Publish(Fizzmoor::Common::SceneCapturer::Size::P720);
            }
            // One flag for both players, so the first to get half-way uses up the single request,
            // even when there is no capturer to receive it.
            hasTakenSalientThumbnail = true;
        }
    }
}

void RezOzovidaGameRule::SetGameEnding() {
    if (!gameCore) return;
    const GameState current = gameCore->state.Value();
    // A win and the time-up can both arrive; the later one must not announce Ending twice or pull
    // an Ended game back to it.
    if (current == GameState::Ending || current == GameState::Ended) return;
    gameCore->state = GameState::Ending;
}

void RezOzovidaGameRule::EndGame() {
    for (const auto& blocks : playerIceBlocks) {
        for (const engine::Ref<IceBlock>& block : blocks) {
            // Broken blocks stay in the lists as empty references, so each one is tested before
            // use.
            if (block) block->SetState(IceBlock::State::Disabled);
        }
    }
}

void RezOzovidaGameRule::HandleTimesUp() { WaitThenSetGameEnding().Forget("RezOzovidaGameRule.HandleTimesUp"); }

engine::Task<void> RezOzovidaGameRule::WaitThenSetGameEnding() {
    // The state does not change during this wait, so hits still score. If one of them wins the
    // game, the SetGameEnding call below finds Ending already set and does nothing.
    co_await engine::Delay(kTimesUpDelay, destroyCancellationToken());
    SetGameEnding();
}

void RezOzovidaGameRule::MakePopScore(const glm::vec3& at, int score) {
    if (!popScoreTemplate) return;
    engine::GameObject& object = engine::Instantiate(*popScoreTemplate);
    // Depth is dropped, which puts the pop-up on the z = 0 plane where the blocks are placed.
    object.transform().SetPosition({at.x, at.y, 0.0f});
    if (auto* pop = object.GetComponent<Fizzmoor::Common::PopScore>()) pop->score = score;
}

glm::vec3 RezOzovidaGameRule::GetWorldPositionForPoseNode(const cv::Point2d& point, glm::vec2 frameSize) const {
    // Without a video frame there is nothing to convert against, and the caller gets the origin,
    // which looks the same as a real point there.
    if (!gameCore || !gameCore->videoFrameTransform) return glm::vec3(0.0f);
    const glm::vec3 world = Fizzmoor::Common::CoordinateConverter::RectSpaceToWorldSpace(
        *gameCore->videoFrameTransform, glm::vec2(static_cast<float>(point.x), static_cast<float>(point.y)), frameSize);
    return {world.x, world.y, 0.0f};
}

}  // namespace Fizzmoor::RezOzovida
