/*
 * Derives one speed from the time since the start and, in each physics step, feeds it to the body,
 * the animators and the loop's pitch. The start stamps startTime, on which that speed depends, and
 * schedules the end of the sound after the same game length that drives the speed-up. The belt
 * keeps moving once the sound has stopped.
 */
#include "buildingblocks/behaviours/GenericConveyorBelt.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <string>

namespace Fizzmoor::Common {

GenericConveyorBelt::GenericConveyorBelt() {
    RegisterInvokable(kStopSoundIfNeeded, [this] { StopSoundIfNeeded(); });
}

float GenericConveyorBelt::GameDuration() const {
    static const BestOfNMetagameConfig kDefaults;
    return static_cast<float>((bestOfNMetagameConfig ? *bestOfNMetagameConfig : kDefaults).defaultGameDuration);
}

void GenericConveyorBelt::OnStarted() {
    mRigidBody = engine::Ref<engine::Rigidbody2D>(GetComponent<engine::Rigidbody2D>());
    if (!mRigidBody) engine::LogError("GenericConveyorBelt: no Rigidbody2D on " + gameObject().name());
    startTime = engine::Time::time();
    if (loopingBgSound && mAudioPlayer) {
        mAudioPlayer->SetClip(loopingBgSound);
        mAudioPlayer->SetLoop(true);
        mAudioPlayer->Play();
        Invoke(kStopSoundIfNeeded, std::max(0.0f, GameDuration()));
    }
}

void GenericConveyorBelt::StopSoundIfNeeded() {
    if (mAudioPlayer) mAudioPlayer->Stop();
}

float GenericConveyorBelt::CurrentSpeed() const {
    const float length = GameDuration();
    // A game of no length is over at once: full speed (rather than a NaN progress).
    const float progress =
        length > 0.0f ? std::clamp(static_cast<float>((engine::Time::time() - startTime) / length), 0.0f, 1.0f) : 1.0f;
    // With linear easing and the default speeds, half a game gives 1.89 + 4.05 x 0.5 = 3.915.
    return minSpeed + (maxSpeed - minSpeed) * engine::EvaluateEase(speedCurve, progress);
}

void GenericConveyorBelt::OnPhysicsStep() {
    // The flag limits this to one log per component instead of one per physics step.
    if (GameDuration() <= 0.0f && !reportedBadLength_) {
        reportedBadLength_ = true;
        engine::LogError("GenericConveyorBelt: defaultGameDuration " + std::to_string(GameDuration()) + " on " +
                         gameObject().name() + " is not positive; the belt runs at maxSpeed");
    }
    const float speed = CurrentSpeed();
    if (mRigidBody) {
        const glm::vec2 position = mRigidBody->position();
        const float step = speed * engine::Time::fixedDeltaTime();
        // The jump goes against the travel: on a belt moving right, speed 2 and a step of 0.02 s
        // put the body 0.04 to the left, and MovePosition brings it back. The position has to be
        // read before the jump, or the body would drift.
        mRigidBody->SetPosition(position + glm::vec2(isMovingRight ? -step : step, 0.0f));
        mRigidBody->MovePosition(position);
    }
    // Relative to minSpeed, so the clips play at normal rate on the slowest belt.
    currentAnimationSpeed = minSpeed > 0.0f ? speed / minSpeed : 1.0f;
    for (const auto& animator : beltAnimators) {
        if (animator) animator->SetSpeed(currentAnimationSpeed);
    }
    // The pitch stays at 1 until the belt runs at more than twice minSpeed; a ratio of 3 gives
    // 1.5.
    if (mAudioPlayer) mAudioPlayer->SetPitch(std::max(1.0f, currentAnimationSpeed * 0.5f));
}

}  // namespace Fizzmoor::Common
