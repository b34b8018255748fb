/*
 * Turns movement events into steps, or into a catch when the light is red, and plays out the
 * penalty as coroutines. The flag gotCaught ties the parts together: Move sets it and then refuses
 * further steps, OnFrame leaves the running pose alone while it is set, and PushBack clears it as
 * its last act. A caught mouse is therefore held until a call to HitByRocket or
 * MoveBackToStartingPoint has run its course.
 */
#include "minigames/redlightgreenlight/PlayerController.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/RBEvent.h"
#include "minigames/redlightgreenlight/TrafficLight.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::RedLightGreenLight {
namespace {

const int kIsMovingId = engine::Animator::StringToHash(PlayerController::kIsMoving);
const int kIsGettingHitId = engine::Animator::StringToHash(PlayerController::kIsGettingHit);
const int kIsStunnedId = engine::Animator::StringToHash(PlayerController::kIsStunned);
const int kVictoryId = engine::Animator::StringToHash(PlayerController::kVictory);

}  // namespace

// This is the lower limit of a later push back, so the mouse has to stand at its start before this
// runs.
void PlayerController::OnStarted() { initialPos = transform().position(); }

void PlayerController::SetBool(int id, bool value) {
    if (engine::Animator* a = animator.get()) a->SetBool(id, value);
}

void PlayerController::OnFrame() {
    // Steps come as single events, so running ends when none has arrived for idleTimeToHide
    // seconds.
    if (engine::Time::time() > hideTime && isMoving && !gotCaught && !isFinished) Hide();
}

void PlayerController::MovePlayer(const std::shared_ptr<Fizzmoor::Common::RBEvent>&) { Move().Forget("PlayerController.Move"); }

void PlayerController::MoveForwardWithMovementMeasurement() {
    if (!isMoving) {
        isMoving = true;
        SetBool(kIsMovingId, true);
    }
    // Renewed on each step, which keeps the running pose alive between steps less than 0.2 s
    // apart.
    hideTime = engine::Time::time() + idleTimeToHide;
    // The distance is per event and not scaled by frame time: at 0.15 a step, a penalty of 2 costs
    // about 13 steps.
    transform().Translate(transform().up() * movementSpeed);
}

engine::Task<void> PlayerController::Move() {
    if (gotCaught || isFinished) co_return;
    TrafficLight* light = trafficLight.get();
    if (!light) {
        engine::LogError(fmt::format("PlayerController: no traffic light on {}", gameObject().GetSceneObjectPath()));
        co_return;
    }
    if (light->lightState != TrafficLight::LightState::Red) {
        MoveForwardWithMovementMeasurement();
        co_return;
    }
    // Set before the wait below, so more movement events during it return at the top and the catch
    // is reported once.
    gotCaught = true;
    // A mouse caught from standing first shows its running clip for that clip's length; one
    // already running is reported at once.
    if (!isMoving) {
        isMoving = true;
        SetBool(kIsMovingId, true);
        const float duration = GetAnimationDuration(kIsMoving);
        engine::LogInfo(fmt::format("Animation duration = {0}", duration));
        co_await engine::Delay(duration, destroyCancellationToken());
    }
    didGetCaught.Invoke(transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
}

void PlayerController::HitByRocket() { MoveBackToStartingPoint(); }

void PlayerController::MoveBackToStartingPoint() { PushBack().Forget("PlayerController.PushBack"); }

engine::Task<void> PlayerController::PushBack() {
    if (rocketHitSfx) {
        const engine::Camera* camera = engine::Camera::main();
        engine::AudioSource::PlayClipAtPoint(rocketHitSfx, camera ? camera->transform().position() : glm::vec3(0.0f));
    }
    SetBool(kIsGettingHitId, true);
    // With a start at 0.5 and the mouse at 1.8, a penalty of 2 would give -0.2, so the slide stops
    // at 0.5.
    const float y = std::max(initialPos.y, transform().position().y - penaltyDistance);
    const float duration = GetAnimationDuration(kIsGettingHit) + kPushBackExtraSeconds;
    // Taken before the first wait, because the component may be destroyed during the slide. The
    // tween's wait is not given the token, so it is tested by hand before members are touched
    // again.
    const engine::CancellationToken token = destroyCancellationToken();
    std::shared_ptr<engine::Tweener> slide = engine::Tweens::MoveY(transform(), y, duration);
    co_await slide->AsyncWaitForCompletion();
    if (token.IsCancellationRequested()) co_return;
    SetBool(kIsGettingHitId, false);
    SetBool(kIsStunnedId, true);
    co_await engine::Delay(kStunSeconds, token);
    SetBool(kIsStunnedId, false);
    // Last, so steps count again only after slide and stun. isMoving may still be set from the
    // catch; the next OnFrame then ends the running pose.
    gotCaught = false;
}

void PlayerController::GetTheCheese() {
    isFinished = true;
    if (engine::Animator* a = animator.get()) a->SetTrigger(kVictoryId);
}

void PlayerController::Hide() {
    isMoving = false;
    SetBool(kIsMovingId, false);
}

// Looks the name up among the clips, not the states. Without a clip the push back lasts just its
// extra 0.5 s.
float PlayerController::GetAnimationDuration(std::string_view animName) const {
    const engine::Animator* a = animator.get();
    if (!a || !a->runtimeAnimatorController()) return 0.0f;
    const engine::AnimationClipInfo* clip = a->runtimeAnimatorController()->FindClip(animName);
    return clip ? clip->length : 0.0f;
}

}  // namespace Fizzmoor::RedLightGreenLight
