/*
 * Runs the race from the core's state changes. Entering Playing starts the countdown, hands over
 * the scores and subscribes to poses; the timer's callback sets the core to Ending when time is
 * up, and that change comes back through ObserveGameState to EndGame. Jumps arrive separately
 * through the two per-player handlers, which share Jump and its cooldown.
 */
#include "minigames/dirtydigger/DirtyDiggerGameRule.h"

#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/dirtydigger/DirtyDiggerGameConfig.h"
#include "minigames/dirtydigger/PlayerController.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::DirtyDigger {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::TimeController;

void DirtyDiggerGameRule::OnStarted() {
    // InitTimeController and InitScoreControllers read config unchecked, so a missing one is
    // replaced by the defaults before the state is observed.
    if (!config) config = std::make_shared<DirtyDiggerGameConfig>();
    if (!gameCore) {
        engine::LogError(fmt::format("DirtyDiggerGameRule: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
}

void DirtyDiggerGameRule::OnDestroyed() {
    // The handle belongs to the core it was added on, which poseSource_ remembers in case gameCore
    // has since been changed.
    if (poseSource_ && poseHandle_ != 0) poseSource_->didCapturePose.Remove(poseHandle_);
    poseHandle_ = 0;
}

void DirtyDiggerGameRule::ObserveGameState(int value) {
    switch (static_cast<GameState>(value)) {
        case GameState::Playing:
            InitTimeController();
            InitScoreControllers();
            // Handle 0 means not subscribed, so entering Playing again adds no second pose
            // handler, though countdown and scores are set up anew.
            if (gameCore && poseHandle_ == 0) {
                poseSource_ = gameCore;
                poseHandle_ = gameCore->didCapturePose.Add(
                    [self = engine::Ref<DirtyDiggerGameRule>(this)](std::shared_ptr<Lumo::PoseDetection> detection) {
                        if (self && detection) self->HandlePoseResult(*detection);
                    });
            }
            break;
        case GameState::Ending: EndGame(); break;
        default: break;
    }
}

void DirtyDiggerGameRule::InitTimeController() {
    if (timeControllerTemplate) {
        engine::GameObject& made = engine::Instantiate(*timeControllerTemplate, *gameObject().scene(), glm::vec3(0.0f));
        // This replaces any timeController given before; if the made object holds none, the
        // reference is empty and the error below is logged.
        timeController = made.GetComponentInChildren<TimeController>(true);
    }
    TimeController* timer = timeController.get();
    if (!timer) {
        engine::LogError("DirtyDiggerGameRule: no countdown");
        return;
    }
    // Set before StartTimer, so an update sent while starting is not lost.
    timer->timeDidUpdate = [self = engine::Ref<DirtyDiggerGameRule>(this)](TimeController& controller, int remaining) {
        if (self) self->HandleTimerUpdate(controller, remaining);
    };
    timer->StartTimer(config->gameDuration);
}

void DirtyDiggerGameRule::InitScoreControllers() {
    // The scores array bounds the index: a configured 5 becomes 2 and a negative number 0.
    const int players = std::clamp(config->numberOfPlayers, 0, static_cast<int>(scores.size()));
    for (int i = 0; i < players; ++i) {
        if (auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr) {
            controller->SetScore(scores[static_cast<size_t>(i)], true);
        } else {
            engine::LogError(fmt::format("DirtyDiggerGameRule: no score controller for player {}", i));
        }
    }
}

void DirtyDiggerGameRule::HandlePoseResult(const Lumo::PoseDetection&) {}

void DirtyDiggerGameRule::HandleTimerUpdate(TimeController& controller, int) {
    // A further update after the end finds Ending already set and changes nothing.
    if (controller.state == TimeController::TimeState::Ended && gameCore && gameCore->state.Value() != GameState::Ending) {
        gameCore->state = GameState::Ending;
    }
}

void DirtyDiggerGameRule::HandleJumpDetectedPlayerOne() { Jump(0); }
void DirtyDiggerGameRule::HandleJumpDetectedPlayerTwo() { Jump(1); }

void DirtyDiggerGameRule::Jump(int player) {
    const auto slot = static_cast<size_t>(player);
    const double now = engine::Time::time();
    const float cooldown = config ? config->jumpCooldown : 0.0f;
    // With 0.84 s, a jump at 10.0 blocks one at 10.5 and lets one at 10.9 through. A blocked jump
    // leaves the stored time alone, so it does not lengthen the wait.
    if (lastPlayerJumpTime[slot] && now - *lastPlayerJumpTime[slot] < cooldown) return;
    engine::GameObject* avatar = playerAvatars[slot].get();
    if (!avatar) {
        engine::LogError(fmt::format("DirtyDiggerGameRule: no digger for player {}", player + 1));
        return;
    }
    engine::Rigidbody* body = nullptr;
    // The body named by the PlayerController goes first and the avatar's own one is the fallback.
    // With neither, the jump still starts the cooldown and is announced.
    if (const auto* controller = avatar->GetComponent<PlayerController>()) body = controller->rigidBody.get();
    if (!body) body = avatar->GetComponent<engine::Rigidbody>();
    if (body) body->AddForce({0.0f, config ? config->jumpForceMultiplier : 0.0f, 0.0f}, engine::ForceMode::Impulse);
    if (auto* animator = avatar->GetComponentInChildren<engine::Animator>()) animator->SetTrigger(kJumpTrigger);
    lastPlayerJumpTime[slot] = now;
    onJump.Invoke(player);
}

void DirtyDiggerGameRule::OnFrame() {
    if (!debugKeysEnabled) return;
    if (engine::Input::KeyDown(engine::KeyCode::J)) {
        // With both keys down in one frame only player one jumps.
        HandleJumpDetectedPlayerOne();
    } else if (engine::Input::KeyDown(engine::KeyCode::K)) {
        HandleJumpDetectedPlayerTwo();
    }
}

void DirtyDiggerGameRule::EndGame() {
    // Comes before the checks, so pending invokes are dropped even without a clip to play.
    CancelInvoke();
    if (!gameCore || !config || !config->endGame) return;
    engine::AudioSource* source = gameCore->audioSourceManager ? gameCore->audioSourceManager->soundEffect.get() : nullptr;
    if (source) source->PlayOneShot(config->endGame);
}

}  // namespace Fizzmoor::DirtyDigger
