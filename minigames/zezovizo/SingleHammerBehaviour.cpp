/*
 * Runs a small state machine on the overlap between a player's two hands. Contact leads from
 * Single through a waiting state to Merged, and parting leads back through a second waiting state.
 * Overlap callbacks start and judge the merge, while OnPhysicsStep ends it. Each wait has its own
 * optional start time, which is cleared when the wait is over.
 */
#include "minigames/zezovizo/SingleHammerBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::NailedIt {

bool SingleHammerBehaviour::ShouldEnableTriggerEnter() { return state != State::Merged; }

float SingleHammerBehaviour::SignalHitAndGetMaxTravelDistance() {
    // Returns a height in world space, not a difference. The next measure starts from the present
    // height: after a peak of 5.2 and a hit at 4.3 this returns 5.2 and keeps 4.3.
    const float max = maxYSinceLastHit;
    maxYSinceLastHit = transform().position().y;
    return max;
}

void SingleHammerBehaviour::Toggle(bool enableShown) {
    if (engine::GameObject* picture = image.get()) picture->SetActive(enableShown);
}

void SingleHammerBehaviour::CancelPendingMerge() {
    state = State::Single;
    beginTriggerStayTime.reset();
    onCancelMerge.Invoke();
}

void SingleHammerBehaviour::OnPhysicsStep() {
    maxYSinceLastHit = std::max(transform().position().y, maxYSinceLastHit);
    // This wait is checked here because hands that are apart no longer cause overlap callbacks.
    if (state == State::WaitingForThresholdToUnmerge && beginTriggerExitTime && config &&
        engine::Time::time() - *beginTriggerExitTime >= config->timeSeparatedToEndMerge) {
        state = State::Single;
        beginTriggerExitTime.reset();
        onCancelMerge.Invoke();
    }
}

bool SingleHammerBehaviour::IsOtherHand(engine::Collider2D& other) const {
    engine::GameObject& object = other.gameObject();
    return &object != &gameObject() && object.tag() == gameObject().tag();
}

void SingleHammerBehaviour::OnOverlapStay2D(engine::Collider2D& other) {
    if (!config || !IsOtherHand(other)) return;
    auto* hand = other.gameObject().GetComponent<Fizzmoor::Common::PlayerHandColliderWithVelocity>();
    if (!hand) return;
    const double now = engine::Time::time();
    switch (state) {
        // Hands that touch again in time carry on as merged, with no event raised.
        case State::WaitingForThresholdToUnmerge:
            state = State::Merged;
            beginTriggerExitTime.reset();
            break;
        case State::Single:
            if (!beginTriggerStayTime) {
                state = State::WaitingForThresholdToMerge;
                beginTriggerStayTime = now;
            }
            break;
        case State::WaitingForThresholdToMerge:
            if (!beginTriggerStayTime) break;
            // Speed is compared before time, so hands that differ too much cannot merge even when
            // they have touched long enough. The state drops to Single, and the next overlap
            // callback starts a new wait from zero.
            if (std::abs(hand->velocityY() - velocityY()) >= config->velocityDifferenceToPreventMerge) {
                state = State::Single;
                beginTriggerStayTime.reset();
                onCancelMerge.Invoke();
            } else if (now - *beginTriggerStayTime >= config->timeToStayToBeginHammerMerge) {
                beginTriggerStayTime.reset();
                state = State::Merged;
                onBeginMerge.Invoke();
            }
            break;
        case State::Merged: break;
    }
}

void SingleHammerBehaviour::OnOverlapEnded2D(engine::Collider2D& other) {
    if (!IsOtherHand(other)) return;
    if (state == State::Merged) {
        state = State::WaitingForThresholdToUnmerge;
        beginTriggerExitTime = engine::Time::time();
    } else if (state == State::WaitingForThresholdToMerge) {
        state = State::Single;
        beginTriggerStayTime.reset();
        onCancelMerge.Invoke();
    }
}

}  // namespace Fizzmoor::NailedIt
