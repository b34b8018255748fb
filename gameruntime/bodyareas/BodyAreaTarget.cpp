/*
 * Runs one target from spawn to removal: pose frames go to the detector, hits go to the observer,
 * and a player who keeps it waiting gets sounds and a hint. Two clocks drive the reminders, and a
 * change of alignment clears one and starts the other. OnStarted styles the border from the stored
 * config, so SetDetectorConfig has to come before it. RemoveTarget stops the pose frames first,
 * then destroys the object at once or after the dismiss animation.
 */
#include "gameruntime/bodyareas/BodyAreaTarget.h"

#include "gameruntime/core/ARGameCore.h"

#include "engine/anim/Tweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Fizzmoor::Common {

namespace {

float Now() { return static_cast<float>(engine::Time::time()); }

}  // namespace

BodyAreaTarget::BodyAreaTarget() {
    // RemoveTarget schedules the destruction by this name, so it has to be registered before
    // Invoke uses it.
    RegisterInvokable(kDestroySelf, [this] { DestroySelf(); });
}

void BodyAreaTarget::SetDetectorConfig(BodyAreaHitDetector::Config config) {
    hitDetectorConfig = config;
    // The detector gets its own copy, so later changes to hitDetectorConfig do not reach it.
    hitDetector = std::make_unique<BodyAreaHitDetector::Detector>(std::move(config));
    for (ARGameCore* core : engine::FindObjectsOfType<ARGameCore>(true)) {
        // Other cores in the scene are passed over. If none has the name, the detector exists but
        // gets no poses until ListenTo is called.
        if (core->gameObject().name() != kCoreObjectName) continue;
        arGameCore = core;
        ListenTo(core->didCapturePose);
        return;
    }
}

void BodyAreaTarget::ListenTo(engine::Event<std::shared_ptr<Lumo::PoseDetection>>& didCapturePose) {
    // Ends the old subscription first, so that switching sources does not leave frames arriving
    // from both.
    poseSubscription_.Dispose();
    gameCore = &didCapturePose;
    poseSubscription_ =
        didCapturePose.Subscribe([this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePoseDetected(detection); });
}

void BodyAreaTarget::SetPosition(glm::vec2 position) {
    if (engine::GameObject* container = targetContainer.get()) {
        engine::ui::RectTransform::Of(*container).SetAnchoredPosition(position);
    }
}

void BodyAreaTarget::SetDimensionScaling(glm::vec2 scale) { transform().SetLocalScale({scale.x, scale.y, 0.0f}); }

void BodyAreaTarget::RemoveTarget(bool fromHit) {
    // Unsubscribing before the animation keeps a target that is already being dismissed from
    // reporting further hits from poses.
    poseSubscription_.Dispose();
    gameCore = nullptr;
    if (engine::GameObject* hint = visualHint.get()) engine::Destroy(hint);
    if (!fromHit) {
        engine::Destroy(&gameObject());
        return;
    }
    engine::Tweens::PlayById(kDismissTween);
    // The delay gives the dismiss tween time to play before its object goes away.
    Invoke(kDestroySelf, dismissAnimationDuration);
}

void BodyAreaTarget::DestroySelf() { engine::Destroy(&gameObject()); }

std::shared_ptr<engine::AudioClip> BodyAreaTarget::GetAudioClipForPosture(Posture posture) const {
    switch (posture) {
        case Posture::Jump: return audioHintJumpReference;
        case Posture::Squat: return audioHintSquatReference;
        case Posture::Pushup: return audioHintPushupReference;
    }
    return nullptr;
}

engine::GameObject* BodyAreaTarget::GetHintObjectForPosture(Posture posture) const {
    switch (posture) {
        case Posture::Jump: return jumpHintGO.get();
        case Posture::Squat: return squatHintGO.get();
        case Posture::Pushup: return pushupHintGO.get();
    }
    return nullptr;
}

void BodyAreaTarget::OnStarted() {
    audioSource = gameObject().GetComponent<engine::AudioSource>();
    if (hitDetectorConfig) {
        if (hitDetectorConfig->distanceBonusActive) {
            if (engine::GameObject* stroke = borderStrokeGO.get()) {
                const engine::Color gold(1.0f, 0.89411765f, 0.0f, 1.0f);
                // The stroke may be drawn by a UI graphic or a shape renderer; whichever is
                // present is coloured.
                if (auto* graphic = stroke->GetComponent<engine::ui::Graphic>()) graphic->SetColor({gold.r, gold.g, gold.b, gold.a});
                if (auto* shape = stroke->GetComponent<engine::ShapeRenderer>()) shape->color = gold;
            }
        }
        if (!hitDetectorConfig->drawBoxBorder) {
            if (engine::GameObject* stroke = borderStrokeGO.get()) stroke->SetActive(false);
            if (engine::GameObject* shadow = borderShadowGO.get()) shadow->SetActive(false);
        }
    }
    timeSpawned = Now();
    expectingAlignmentSince = timeSpawned;
}

void BodyAreaTarget::OnDestroyed() { poseSubscription_.Dispose(); }

void BodyAreaTarget::OnPointerPressed() {
    // A press has no pose behind it, so the observer gets no hit result and must cope with that.
    if (allowMouseClick && targetHitObserver) targetHitObserver(gameObject(), std::nullopt, Now() - timeSpawned);
}

void BodyAreaTarget::HandlePoseDetected(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (!detection || !hitDetector || !IsAlive()) return;
    std::shared_ptr<Lumo::PlayerPose> player = detection->GetPlayerPose(0);
    // The detector ignores such a frame and keeps its last result, so going on here would report
    // an old hit again.
    if (!player || !player->pose) return;

    const float now = Now();
    hitDetector->Update(*detection);
    const std::optional<BodyAreaHitDetector::HitResult> hit = hitDetector->LatestHitResult();

    const bool nowAligned = hitDetector->HasLateralAlignmentQuality();
    // The clocks change only when alignment does; resetting them on each frame would keep the
    // patience from ever running out.
    if (nowAligned != aligned) {
        aligned = nowAligned;
        if (aligned) {
            expectingAlignmentSince.reset();
            expectingHitSince = now;
        } else {
            expectingHitSince.reset();
            expectingAlignmentSince = now;
        }
    }

    const Posture posture = hitDetector->config.posture;
    // A squat or push-up hit at Good height falls through, so its reminders go on. The return
    // after a reported hit skips sounds and tint, and touches no member after the observer, which
    // may have removed this target.
    if (hit && (hit->perfectHeight || posture == Posture::Jump)) {
        if (targetHitObserver) targetHitObserver(gameObject(), hit, now - timeSpawned);
        return;
    }

    bool reminded = false;
    // A cleared clock falls back to now, giving a wait of 0, so it stays silent. With patience and
    // quiescence both 3, a wait begun at 0 sounds just after 3 and moves the clock to about 6, so
    // the next sound comes just after 9.
    if (now - expectingAlignmentSince.value_or(now) > alignmentReminderPatience) {
        expectingAlignmentSince = now + audioReminderQuiescence;
        if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(audioHintMoveReference);
        reminded = true;
    } else if (now - expectingHitSince.value_or(now) > hitReminderPatience) {
        expectingHitSince = now + audioReminderQuiescence;
        if (std::shared_ptr<engine::AudioClip> clip = GetAudioClipForPosture(posture)) {
            if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(clip);
        }
        reminded = true;
    }
    // The flag makes this a one-time step, and it is set even if the posture has no hint object.
    if (reminded && !showingVisualHint) {
        if (engine::GameObject* current = visualHint.get()) current->SetActive(false);
        showingVisualHint = true;
        if (engine::GameObject* hint = GetHintObjectForPosture(posture)) {
            hint->SetActive(true);
            visualHint = hint;
        }
    }

    // The flag lets the tween start on the change alone rather than restart on each aligned frame.
    if (aligned && !showingAlignedColor) {
        engine::Tweens::PlayById(kColorAlignedTween);
        showingAlignedColor = true;
    } else if (!aligned && showingAlignedColor) {
        engine::Tweens::RewindById(kColorAlignedTween, true);
        showingAlignedColor = false;
    }
}

}  // namespace Fizzmoor::Common
