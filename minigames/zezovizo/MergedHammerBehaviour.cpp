/*
 * Steers a hammer towards the midpoint of two input nodes through its rigid body's velocity, and
 * remembers the highest point it reached since its last counted hit. OnFrame keeps that peak up to
 * date, and SignalHitAndGetMaxTravelDistance hands it out and starts a new one. Toggle and
 * DelayToggle share lastEnableShown, so overlapping requests settle on the latest one.
 */
#include "minigames/zezovizo/MergedHammerBehaviour.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/async/Awaitables.h"
#include "engine/base/SmoothDamp.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace Fizzmoor::NailedIt {

// Returns a world height, not a distance; the caller subtracts its own reference height. The peak
// restarts at the present y rather than at zero: with a peak of 2.0 and a hit at 0.5, it returns
// 2.0 and the next swing is measured from 0.5 up.
float MergedHammerBehaviour::SignalHitAndGetMaxTravelDistance() {
    const float max = maxYSinceLastHit;
    maxYSinceLastHit = transform().position().y;
    return max;
}

void MergedHammerBehaviour::Toggle(bool enableShown) {
    // Stored before the wait because DelayToggle reads it on waking. If a hide follows a show
    // within 0.6 s, the hide applies on the next frame, and the older task later applies hidden
    // again.
    lastEnableShown = enableShown;
    engine::ParticleSystem* effect = enableShown ? appearParticleSystem.get() : disappearParticleSystem.get();
    if (effect) effect->Play();
    DelayToggle(enableShown ? kAppearDelay : 0.0).Forget("MergedHammerBehaviour.DelayToggle");
}

engine::Task<void> MergedHammerBehaviour::DelayToggle(double timeDelay) {
    const engine::CancellationToken token = destroyCancellationToken();
    if (timeDelay > 0.0) {
        co_await engine::Delay(timeDelay, token);
    } else {
        co_await engine::NextFrame(token);
    }
    if (engine::GameObject* picture = image.get()) picture->SetActive(lastEnableShown);
    if (mCollider) mCollider->SetEnabled(lastEnableShown);
}

void MergedHammerBehaviour::OnFrame() {
    const glm::vec3 current = transform().position();
    maxYSinceLastHit = std::max(current.y, maxYSinceLastHit);
    engine::GameObject* first = inputNode.get();
    engine::GameObject* second = secondInputNode.get();
    if (first && second) {
        const glm::vec3 target = 0.5f * (first->transform().position() + second->transform().position());
        const float dt = engine::Time::deltaTime();
        for (int axis = 0; axis < 3; ++axis) {
            // The smoothed position it returns is dropped; what counts is the updated velocity,
            // which the body below uses to do the moving.
            engine::SmoothDamp(current[axis], target[axis], velocity[axis], dampingTimeWindow, dt);
        }
        if (rigidBody) rigidBody->SetVelocity({velocity.x, velocity.y});
    }
    if (playerIndex) {
        glm::vec3 position = transform().position();
        // Keeps player 0 at x <= 0 and the other player at x >= 0. Player 0's hammer at x = 0.3 is
        // put back to 0.
        if (*playerIndex == 0 ? position.x >= 0.0f : position.x <= 0.0f) {
            position.x = 0.0f;
            transform().SetPosition(position);
        }
    }
}

}  // namespace Fizzmoor::NailedIt
