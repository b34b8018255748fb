/*
 * Runs one splat from its missile flight through scrubbing to completion. Overlap callbacks keep a
 * list of the owner's touching body parts, and the frame update turns their energies into cleaning
 * progress and animation speed. The collider stays off until landing, so scrubbing cannot begin in
 * flight. On completion the score trigger is published first, then the splat's listeners are told.
 */
#include "minigames/rurerorazov/MudTarget.h"

#include "buildingblocks/events/RBEventTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Tweener.h"
#include "engine/anim/Tweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/time/Time.h"
#include "foundation/util/ComputationUtils.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/definitions/PlayerExtensions.h"
#include "minigames/common/CrazyMotionAdapter.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::PortholePatch {

using Fizzmoor::Common::CrazyMotionAdapter;
using Fizzmoor::Common::CustomLabel;

void MudTarget::OnCreated() {
    mAudioSource = GetComponent<engine::AudioSource>();
    mCollider2D = GetComponent<engine::Collider2D>();
    if (mCollider2D) mCollider2D->SetEnabled(false);
}

void MudTarget::OnStarted() {
    onAppearIn.Invoke();
    // The spawner fills the metadata after instantiating the splat, so it must be set before this
    // runs. The key comes before the missile because the flight's side depends on it.
    playerKey = quadrantMetadata.playerIndex != 0 ? Common::Agent::PlayerTwo : Common::Agent::PlayerOne;
    AnimateMissileIn();
}

glm::vec3 MudTarget::MissileSourceLocation() const {
    const float d1 = engine::Random::Range(4.5f, 8.0f);
    const float d2 = engine::Random::Range(4.5f, 8.0f);
    // Player two's missile starts to the right and player one's to the left, each 4.5 to 8 units
    // out and equally far up by a separate draw.
    const float side = playerKey == Common::Agent::PlayerTwo ? 1.0f : -1.0f;
    return transform().position() + glm::vec3(d1 * side, d2, 0.0f);
}

void MudTarget::AnimateMissileIn() {
    const glm::vec3 source = MissileSourceLocation();
    if (!missileAppearTemplate.build) {
        engine::LogWarning(fmt::format("MudTarget '{}': no missile template; the splat lands at once", name()));
        SetInProgressState();
        return;
    }
    const glm::vec3 target = transform().position();
    // The missile's left axis points back at its source, so its right side faces the splat.
    const glm::vec3 toTarget = target - source;
    // A missile starting 5 units left of and 5 above the splat travels along (5, -5), which gives
    // an angle of -45 degrees.
    const float angle = std::atan2(toTarget.y, toTarget.x);
    const glm::quat rotation = glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f));
    engine::GameObject& missile = engine::Instantiate(missileAppearTemplate, *gameObject().scene(), source, rotation);
    // Either object may be destroyed during the flight, for example when the spawner ends the
    // game, so the callback holds checked references. The missile is removed even if its splat is
    // gone.
    engine::Ref<engine::GameObject> missileRef(&missile);
    engine::Ref<MudTarget> self(this);
    engine::Tweens::Move(missile.transform(), target, missileAppearDuration)
        ->SetEase(engine::Ease::InQuart)
        .OnComplete([missileRef, self] {
            if (missileRef) engine::Destroy(missileRef.get());
            if (self) self->SetInProgressState();
        });
}

void MudTarget::SetInProgressState() {
    mState = State::InProgress;
    if (mCollider2D) mCollider2D->SetEnabled(true);
    if (enabledAfterAppearIn) enabledAfterAppearIn->SetActive(true);
}

CrazyMotionAdapter* MudTarget::ScrubbingAdapter(engine::Collider2D& other) const {
    auto* label = other.gameObject().GetComponent<CustomLabel>();
    // Parts of the other player lack this label and are ignored, so each splat can be cleaned only
    // by its owner.
    if (!label || !label->HasLabel(Common::PlayerExtensions::AsCustomLabelKey(playerKey))) return nullptr;
    return other.gameObject().GetComponent<CrazyMotionAdapter>();
}

void MudTarget::OnOverlapBegan2D(engine::Collider2D& other) {
    CrazyMotionAdapter* adapter = ScrubbingAdapter(other);
    if (!adapter) return;
    inContactCrazyMotions.emplace_back(adapter);
    engine::LogInfo(name() + " has a new collider " + other.name() + " in this frame");
    PlayOrPauseAudio();
}

void MudTarget::OnOverlapEnded2D(engine::Collider2D& other) {
    CrazyMotionAdapter* adapter = ScrubbingAdapter(other);
    if (!adapter) return;
    // Removes one entry per ended overlap, so a part that was entered twice stays in the list
    // until it has left twice.
    const auto found = std::find_if(inContactCrazyMotions.begin(), inContactCrazyMotions.end(),
                                    [&](const engine::Ref<CrazyMotionAdapter>& a) { return a.get() == adapter; });
    if (found != inContactCrazyMotions.end()) inContactCrazyMotions.erase(found);
    engine::LogInfo(name() + " has removed a collider " + other.name() + " in this frame");
    if (inContactCrazyMotions.empty() && progressAnimator) progressAnimator->SetSpeed(0.0f);
    PlayOrPauseAudio();
}

void MudTarget::PlayOrPauseAudio() {
    const double now = engine::Time::time();
    // With the default of 0.5 s, a call 0.3 s after the last accepted one does nothing. The first
    // call passes because no time is stored yet.
    if (lastSoundPlayPauseTime && now - *lastSoundPlayPauseTime < soundPlayPauseUpdateThrottle) return;
    if (mAudioSource) {
        if (inContactCrazyMotions.empty()) {
            mAudioSource->Pause();
        } else if (!mAudioSource->isPlaying()) {
            mAudioSource->Play();
        }
    }
    lastSoundPlayPauseTime = now;
}

void MudTarget::OnFrame() {
    if (mState != State::InProgress) return;
    // Parts destroyed while in contact never report leaving.
    std::erase_if(inContactCrazyMotions, [](const engine::Ref<CrazyMotionAdapter>& a) { return !a; });
    if (inContactCrazyMotions.empty()) {
        if (progressAnimator) progressAnimator->SetBool(kIsWashing, false);
        if (isPlayingExitAnimation) {
            // Remembers how far the exit animation had come, so the next contact resumes it there
            // instead of from the beginning.
            if (progressAnimator) exitAnimationResumeTime = progressAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime;
            isPlayingExitAnimation = false;
        }
    } else {
        if (!isPlayingExitAnimation) {
            // Played only on the first frame of a contact; restarting it each frame would pin the
            // animation to the resume point.
            if (progressAnimator) progressAnimator->Play(kExitState, 0, exitAnimationResumeTime);
            isPlayingExitAnimation = true;
        }
        if (progressAnimator) progressAnimator->SetBool(kIsWashing, true);
    }
    float a = 0.0f;
    for (const engine::Ref<CrazyMotionAdapter>& adapter : inContactCrazyMotions) {
        // A hand the camera lost scrubs nothing, whatever its last energy.
        if (!adapter->gameObject().activeInHierarchy()) continue;
        const float energy = adapter->energy;
        // A NaN would spread into timeCompleted, where the less-than test in CompleteIfNeeded is
        // then false, and finish the splat at once.
        if (!std::isfinite(energy) || energy < minimumCrazyMotionThreshold) continue;
        // With the threshold at 5, an energy of 7.5 adds 0.5 and one of 10 adds 1. Parts add up
        // and nothing caps the sum, so two parts at 10 clean twice as fast. The threshold must
        // stay below kFullStrengthEnergy.
        a += (energy - minimumCrazyMotionThreshold) / (kFullStrengthEnergy - minimumCrazyMotionThreshold);
    }
    // At a strength of 0.5, a splat that needs 1 s of cleaning takes 2 s.
    timeCompleted += a * engine::Time::deltaTime();
    if (progressAnimator) {
        // Uses the same strength as the progress, so the animation stands still whenever cleaning
        // does.
        progressAnimator->SetSpeed(a * ComputationUtils::ComputeSpeedForDesiredDuration(exitAnimationClip, timeRequiredToClean));
    }
    CompleteIfNeeded();
}

void MudTarget::CompleteIfNeeded() {
    if (timeCompleted < timeRequiredToClean) return;
    // Leaving InProgress makes OnFrame return early from now on, so the completion events are sent
    // only once.
    mState = State::AnimateOut;
    if (mAudioSource) mAudioSource->Stop();
    engine::Ref<Common::RBEventTrigger> trigger = playerKey == Common::Agent::PlayerTwo ? onPlayer2Complete : onPlayer1Complete;
    if (trigger) trigger->PublishEvent();
    // The spawner listens here to take the splat off its live list and bring its next spawn
    // forward.
    onAppearOut.Invoke(*this);
}

}  // namespace Fizzmoor::PortholePatch
