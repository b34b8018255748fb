/*
 * Works out one speed per physics step from the game clock and uses it for the body's shift, the
 * belt animations and the sound's pitch, so the three stay in step. OnCreated looks the body up
 * and SetStart stores the configuration; the physics step returns at once while either is missing.
 * The belt sound runs apart from this: SetStart starts it and a delayed call stops it.
 */
#include "minigames/common/ConveyorBelt.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Fizzmoor::Common {

ConveyorBelt::ConveyorBelt() {
    RegisterInvokable("StopSoundIfNeeded", [this] { StopSoundIfNeeded(); });
}

void ConveyorBelt::OnCreated() {
    body_ = GetComponent<engine::Rigidbody2D>();
    if (!body_) engine::LogError(fmt::format("ConveyorBelt: no 2D body on {}", gameObject().GetSceneObjectPath()));
}

void ConveyorBelt::SetStart(const ConveyorBeltConfig& config) {
    configuration = config;
    if (!config.playSfx) return;
    if (engine::AudioSource* source = mAudioPlayer.get()) {
        source->SetClip(loopingBgSound);
        source->SetLoop(true);
        source->Play();
    }
    // The string must match the name registered in the constructor. A negative duration is raised
    // to 0.
    Invoke("StopSoundIfNeeded", std::max(0, config.gameDuration));
}

void ConveyorBelt::StopSoundIfNeeded() {
    if (engine::AudioSource* source = mAudioPlayer.get()) source->Stop();
}

float ConveyorBelt::EaseInOutSine(float f) { return -(std::cos(std::numbers::pi_v<float> * f) - 1.0f) / 2.0f; }

float ConveyorBelt::EaseOutCubic(float f) { return 1.0f - std::pow(1.0f - f, 3.0f); }

float ConveyorBelt::CalculateSpeed(const ConveyorBeltConfig& config) const {
    // A duration of 0 or less has no span to ease over: the belt runs at full speed.
    float f = 1.0f;
    if (config.gameDuration > 0) {
        // With startTime 10, gameDuration 30 and a clock of 25, f is 0.5; EaseOutCubic makes it
        // 0.875, giving a speed of about 5.43, while the sine easing would give 3.915.
        f = static_cast<float>((engine::Time::time() - config.startTime) / static_cast<double>(config.gameDuration));
        // A clock still before startTime gives a negative share, which is held at 0 and so at
        // minSpeed.
        f = std::clamp(std::isfinite(f) ? f : 1.0f, 0.0f, 1.0f);
    }
    const float e = easing == ConveyorVelocityEasing::EaseInOutSine ? EaseInOutSine(f) : EaseOutCubic(f);
    return minSpeed + (maxSpeed - minSpeed) * e;
}

void ConveyorBelt::OnPhysicsStep() {
    if (!configuration || !body_) return;
    const glm::vec2 p = body_->position();
    const float s = CalculateSpeed(*configuration);
    const float direction = configuration->playerIndex == 0 ? -1.0f : 1.0f;
    // The old position is read first and handed to MovePosition as the goal, so the belt does not
    // wander over time.
    body_->SetPosition(p + glm::vec2(direction * s * engine::Time::fixedDeltaTime(), 0.0f));
    body_->MovePosition(p);
    currentAnimationSpeed = s / minSpeed;
    for (const engine::Ref<engine::Animator>& animator : beltAnimators) {
        if (animator) animator->SetSpeed(currentAnimationSpeed);
    }
    // Half the animation ratio, never below 1: the pitch stays at 1 until the speed reaches twice
    // minSpeed, 3.78, then climbs to about 1.57 at maxSpeed.
    if (engine::AudioSource* source = mAudioPlayer.get()) source->SetPitch(std::max(1.0f, currentAnimationSpeed * 0.5f));
}

}  // namespace Fizzmoor::Common
