/*
 * Turns a stream of pose detections into the position, tilt, size and visibility of one costume
 * piece. Starting the component looks up the scene's camera input and subscribes to its
 * detections; from then on each detection passes a chain of checks (pose present, required nodes
 * valid, usable scale). A failed check ends in Lost, which runs the loss timers and the dropped
 * reaction. A detection that passes goes through Recover if a timer was running, then Place, which
 * calls Turn and Scale, and last the pending entry animation. The optional start times and
 * awaitingEntryAnimation carry the state between detections, so an empty optional means "not lost"
 * or "nothing pending".
 */
#include "buildingblocks/costumes/CostumeComponent.h"

#include "buildingblocks/costumes/CostumePartExtensions.h"
#include "buildingblocks/followers/PointExtension.h"
#include "buildingblocks/followers/PoseNodeExtensions.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/anim/Tweener.h"
#include "engine/anim/Tweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/SmoothDamp.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/TextRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "gameruntime/definitions/PlayerExtensions.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

namespace {

using Part = CostumeComponent::Part;
using P = Lumo::Pose;

// How the body point is found: the midpoint of two nodes, a hand box with the wrist as substitute,
// or a single node.
enum class Placement { Pair, Glove, Point };

// The default covers the knee pads, shoulder pads, chest and nose, so a part added to the enum
// lands there too and is placed on its first required node.
Placement PlacementOf(Part part) {
    switch (part) {
        case Part::Hat:
        case Part::Goggles:
        case Part::Hips: return Placement::Pair;
        case Part::LeftHandGlove:
        case Part::RightHandGlove: return Placement::Glove;
        default: return Placement::Point;
    }
}

float Now() { return static_cast<float>(engine::Time::time()); }

// Damps each axis on its own. The velocity is read and rewritten in place, so the caller has to
// pass the same vector on each call for the motion to stay smooth.
glm::vec3 SmoothDamp3(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                      float deltaTime) {
    return {engine::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            engine::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            engine::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

}  // namespace

// Index under which the player's pose is looked up in a detection.
int CostumeComponent::PlayerIndex() const { return PlayerExtensions::Index(player); }

float CostumeComponent::WorldSpaceHeight() const {
    engine::ui::RectTransform* rect = videoFrameTransform.get();
    return rect ? rect->rect().height : 0.0f;
}

// Left and right pieces share one configuration. A part whose pointer is null gets the
// default-built fallback, which is static so the returned reference stays valid.
const BaseCostumeConfig& CostumeComponent::Config() const {
    static const BaseCostumeConfig fallback;
    const BaseCostumeConfig* config = nullptr;
    switch (costumePart) {
        case Part::Hat: config = hatConfig.get(); break;
        case Part::Goggles: config = gogglesConfig.get(); break;
        case Part::LeftHandGlove:
        case Part::RightHandGlove: config = glovesConfig.get(); break;
        case Part::LeftKneePad:
        case Part::RightKneePad: config = kneePadsConfig.get(); break;
        case Part::LeftShoulderPad:
        case Part::RightShoulderPad: config = shoulderPadsConfig.get(); break;
        case Part::Chest: config = chestConfig.get(); break;
        case Part::Nose: config = noseConfig.get(); break;
        case Part::Hips: config = hipsConfig.get(); break;
    }
    return config ? *config : fallback;
}

// The stored value starts empty, so the first call acts for either value. The value is kept even
// when there is no animator; an animator assigned later gets no trigger until the value changes
// again.
void CostumeComponent::SetSilhouetteIsReady(bool ready) {
    if (silhouetteIsReady_ == ready) return;
    silhouetteIsReady_ = ready;
    engine::Animator* animator = costumeAnimator.get();
    if (!animator) return;
    animator->SetTrigger(ready ? kReadyTrigger : kNotReadyTrigger);
    // Clears the opposite trigger, so one that was set but not yet used cannot fire after this
    // one.
    animator->ResetTrigger(ready ? kNotReadyTrigger : kReadyTrigger);
}

// Reads costumePart, so the part has to be set before this call. The mirroring survives later
// detections because Turn changes only the container's rotation and Scale works on the picture
// object.
void CostumeComponent::SetPlayer(Agent agent) {
    player = agent;
    if (agent != Agent::PlayerTwo || !CostumePartExtensions::IsHeadObject(costumePart)) return;
    if (engine::GameObject* container = rotationContainer.get()) {
        glm::vec3 scale = container->transform().localScale();
        scale.x = -scale.x;
        container->transform().SetLocalScale(scale);
    }
}

// The piece's own clip wins over the setup's. Without an own clip costumeSetupConfig is
// dereferenced, so it must not be null. With no clip or no audio source in the scene nothing
// plays.
void CostumeComponent::PlayOnStartEntrySfx() {
    std::shared_ptr<engine::AudioClip> clip = onStartEntrySfx ? onStartEntrySfx : costumeSetupConfig->punchInStartSFX;
    if (!clip) return;
    if (engine::AudioSource* source = engine::FindObjectOfType<engine::AudioSource>()) source->PlayOneShot(clip);
}

void CostumeComponent::PlayOnCompleteEntrySfx() {
    std::shared_ptr<engine::AudioClip> clip =
        onCompleteEntrySfx ? onCompleteEntrySfx : costumeSetupConfig->punchInCompleteSFX;
    if (!clip) return;
    if (engine::AudioSource* source = engine::FindObjectOfType<engine::AudioSource>()) source->PlayOneShot(clip);
}

// Limits each axis separately. std::clamp needs low <= high, so the margins must leave room
// between the player's limits.
glm::vec2 CostumeComponent::ClampedLocationToPlayerIndexDefaults(glm::vec2 location) const {
    const auto [low, high] = PlayerExtensions::WorldSpaceLimits(player, margins);
    return {std::clamp(location.x, low.x, high.x), std::clamp(location.y, low.y, high.y)};
}

engine::Rigidbody2D* CostumeComponent::Body() const { return gameObject().GetComponent<engine::Rigidbody2D>(); }

// Without an ARInputConfig this returns before subscribing, so the piece never receives a
// detection.
void CostumeComponent::OnStarted() {
    ARInputConfig* input = engine::FindObjectOfType<ARInputConfig>(true);
    if (!input) {
        engine::LogError(kNoARInputError);
        return;
    }
    arInput = input;
    cvDetectionManager = input->detectionManager;
    videoFrameTransform = input->videoInputRect;
    if (engine::GameObject* picture = costumeRenderer.get()) {
        // With an entry animation the picture stays hidden until that animation shows it, so it is
        // not seen at its unplaced scene position.
        picture->SetActive(entryAnimation == InitialEntryAnimation::None);
    }
    originalLocalScale = transform().localScale();
    if (Lumo::CvDetectionManager* manager = cvDetectionManager.get()) {
        // The callback captures this, so the subscription must not outlive the component;
        // OnDestroyed ends it.
        poseSubscription_ = manager->capturePoseDetection.Subscribe([this](std::shared_ptr<Lumo::PoseDetection> detection) {
            if (detection) HandlePoseDetection(*detection);
        });
    }
}

// An animation already pending, for instance from SetEntryAnimation, is kept. After it has played
// the optional is empty again, so the next activation queues entryAnimation anew.
void CostumeComponent::OnActivated() {
    if (awaitingEntryAnimation) return;
    awaitingEntryAnimation = entryAnimation;
    if (entryAnimation != InitialEntryAnimation::None) {
        if (engine::Collider2D* collider = attachedCollider.get()) collider->SetEnabled(false);
    }
}

void CostumeComponent::OnDestroyed() { poseSubscription_.Dispose(); }

// The order matters: the pose timer is settled before the nodes are checked, and the node timer
// only once nodes and scale are good. After a lost pose both timers are running, so a full
// recovery in one detection fires both redetected events and calls Recover twice.
void CostumeComponent::HandlePoseDetection(const Lumo::PoseDetection& detection) {
    if (!IsAlive()) return;
    // A piece waiting for its entry jumps to the body point instead of gliding there from its
    // scene position.
    bool snap = awaitingEntryAnimation.has_value();

    std::shared_ptr<Lumo::PlayerPose> playerPose = detection.GetPlayerPose(PlayerIndex());
    if (!playerPose || !playerPose->pose) {
        Lost(Timer::Pose);
        return;
    }
    const Lumo::Pose& pose = *playerPose->pose;
    const float now = Now();
    if (poseNotDetectedStartTime) {
        poseRedetectedAfterSeconds.Invoke(now - *poseNotDetectedStartTime);
        snap = droppedDetectionBehaviour != DroppedDetectionBehaviour::FreezeInPlace;
        Recover();
        poseNotDetectedStartTime.reset();
    }

    const glm::vec2 frameSize = detection.frameSize;
    // One invalid node is enough to count as a loss; the piece is not placed from the remaining
    // ones.
    for (int index : CostumePartExtensions::RequiredNodes(costumePart)) {
        if (!PoseNodeExtensions::IsDetectedAndValidForAgent(*pose.nodes[static_cast<size_t>(index)], player, frameSize)) {
            Lost(Timer::Node);
            return;
        }
    }
    // A pose without a usable scale cannot size or offset the piece.
    if (!(pose.pixelsPerInch > 0.0) || !std::isfinite(pose.pixelsPerInch) || !(frameSize.y > 0.0f)) {
        Lost(Timer::Node);
        return;
    }
    if (nodeNotDetectedStartTime) {
        nodeRedetectedAfterSeconds.Invoke(now - *nodeNotDetectedStartTime);
        snap = droppedDetectionBehaviour != DroppedDetectionBehaviour::FreezeInPlace;
        Recover();
        nodeNotDetectedStartTime.reset();
    }

    Place(pose, frameSize, snap);

    // Runs after Place, so the animation starts with the piece already on the body.
    if (awaitingEntryAnimation) {
        PlayEntryAnimation();
        if (engine::Collider2D* collider = attachedCollider.get()) collider->SetEnabled(true);
    }
}

// Runs for each failed detection, not once per loss. The first one stores the start time and
// reports 0 seconds; later ones report the growing time.
void CostumeComponent::Lost(Timer timer) {
    const float now = Now();
    std::optional<float>& start = timer == Timer::Pose ? poseNotDetectedStartTime : nodeNotDetectedStartTime;
    if (!start) start = now;
    (timer == Timer::Pose ? poseNotDetectedForSeconds : nodeNotDetectedForSeconds).Invoke(now - *start);
    if (useVelocity && !continueVelocityOnDroppedDetection) {
        if (engine::Rigidbody2D* body = Body()) body->SetVelocity({0.0f, 0.0f});
    }
    DroppedStep();
}

// The timeout is measured on the node timer, also for a lost pose. With the default 0.5 s, a node
// lost at 10.0 and the pose at 10.3 give a reaction from 10.5, because the earlier start is kept.
// It is checked only when a detection arrives, so the reaction comes with the first failed
// detection at or after that time.
void CostumeComponent::DroppedStep() {
    if (!nodeNotDetectedStartTime) nodeNotDetectedStartTime = Now();
    if (Now() - *nodeNotDetectedStartTime < droppedDetectionTimeout) return;
    switch (droppedDetectionBehaviour) {
        case DroppedDetectionBehaviour::Fade:
            // The activeSelf check lets this run once per loss; otherwise each further detection
            // would start another text fade.
            if (engine::GameObject* picture = costumeRenderer.get(); picture && picture->activeSelf()) {
                picture->SetActive(false);
                FadeText(0.0f);
            }
            break;
        case DroppedDetectionBehaviour::EnableGravity:
            if (engine::Rigidbody2D* body = Body()) body->SetGravityScale(costumeSetupConfig->gravityWhenDetectionDropped);
            break;
        case DroppedDetectionBehaviour::FreezeInPlace: break;
    }
}

// Also called when the loss ended before the timeout, so each step has to be harmless if
// DroppedStep changed nothing. Gravity returns to 0 because detections, not physics, carry the
// piece.
void CostumeComponent::Recover() {
    switch (droppedDetectionBehaviour) {
        case DroppedDetectionBehaviour::Fade:
            if (engine::GameObject* picture = costumeRenderer.get()) picture->SetActive(true);
            FadeText(1.0f);
            break;
        case DroppedDetectionBehaviour::EnableGravity:
            if (engine::Rigidbody2D* body = Body()) body->SetGravityScale(0.0f);
            break;
        case DroppedDetectionBehaviour::FreezeInPlace: break;
    }
}

void CostumeComponent::FadeText(float alpha) {
    engine::TextRenderer* text = costumeTextRenderer.get();
    if (!text) return;
    engine::Tweens::Fade(
        text, [text] { return text->style.color.a; }, [text](float a) { text->style.color.a = a; }, alpha,
        costumeSetupConfig->fadeInDuration);
}

// Works in frame pixels first, then converts to world space. The object itself goes to the body
// point, while the configured offset in inches is applied only to the picture.
void CostumeComponent::Place(const Lumo::Pose& pose, glm::vec2 frameSize, bool snap) {
    const Placement placement = PlacementOf(costumePart);
    cv::Point2d source;
    switch (placement) {
        case Placement::Pair: {
            const bool hips = costumePart == Part::Hips;
            const Lumo::PoseNode& a = hips ? pose.LeftHip() : pose.LeftEar();
            const Lumo::PoseNode& b = hips ? pose.RightHip() : pose.RightEar();
            source = (a.ToPoint() + b.ToPoint()) * 0.5;
            break;
        }
        case Placement::Glove: {
            const bool left = costumePart == Part::LeftHandGlove;
            Lumo::RectRef box = left ? pose.LeftHandBox() : pose.RightHandBox();
            // Without a hand box the wrist stands for the hand.
            source = box ? Lumo::OpenCVUtils::Center(*box)
                         : (left ? pose.LeftWrist() : pose.RightWrist()).ToPoint();
            break;
        }
        case Placement::Point: {
            const int index = CostumePartExtensions::RequiredNodes(costumePart).front();
            source = pose.nodes[static_cast<size_t>(index)]->ToPoint();
            break;
        }
    }

    const float worldHeight = WorldSpaceHeight();
    glm::vec3 target = PointExtension::ConvertPoseNodePointToWorldSpace(source, frameSize, worldHeight);
    // The player's limits take precedence: when they are on, clampX with minX and maxX is ignored.
    if (clampToPlayerIndexDefault) {
        const glm::vec2 clamped = ClampedLocationToPlayerIndexDefaults({target.x, target.y});
        target = {clamped, 0.0f};
    } else if (clampX) {
        target.x = std::clamp(target.x, minX, maxX);
    }

    engine::Transform& own = transform();
    if (snap) {
        own.SetPosition(target);
        // The body is moved along with the transform so both agree on the new position.
        if (engine::Rigidbody2D* body = Body()) body->SetPosition({target.x, target.y});
    } else if (useVelocity) {
        // Updates the velocity member as a side effect. With a body only that velocity is used and
        // physics does the moving; the smoothed position serves pieces without a body.
        const glm::vec3 smoothed =
            SmoothDamp3(own.position(), target, velocity, dampingTimeWindow, engine::Time::deltaTime());
        if (engine::Rigidbody2D* body = Body()) {
            body->SetVelocity({velocity.x, velocity.y});
        } else {
            own.SetPosition(smoothed);  // no body to carry it: move it directly
        }
    } else {
        transformPositionMovingAverage.Add(target);
        const glm::vec3 mean = transformPositionMovingAverage.value;
        // Moves smaller than the configured minimum are skipped, so detection jitter does not make
        // a still piece tremble.
        if (glm::length(mean - own.position()) >= Config().minMagnitudeToApplyTranslate) own.SetPosition(mean);
    }

    const float offsetInches = Config().offsetInches + additionalYOffsetInInches;
    // Pixel y grows downward, so subtracting raises the picture. An offset of 4 inches at 20
    // pixels per inch lifts it 80 pixels; a negative offset lowers it.
    const cv::Point2d raised(source.x, source.y - offsetInches * pose.pixelsPerInch);
    const glm::vec3 picture = PointExtension::ConvertPoseNodePointToWorldSpace(raised, frameSize, worldHeight);
    if (engine::GameObject* renderer = costumeRenderer.get()) {
        const glm::vec3 offset = picture - target;
        // A glove's picture keeps local x at 0, so it stays horizontally on its object.
        renderer->transform().SetLocalPosition(placement == Placement::Glove ? glm::vec3(0.0f, offset.y, offset.z) : offset);
    }

    if (placement == Placement::Pair) {
        const bool hips = costumePart == Part::Hips;
        // Shoulder pads, chest and nose tilt with the ears only when both are detected, and
        // otherwise keep their last tilt. Knee pads and gloves are not turned.
        Turn(hips ? pose.LeftHip() : pose.LeftEar(), hips ? pose.RightHip() : pose.RightEar());
    } else if (placement == Placement::Point && pose.LeftEar().isDetected && pose.RightEar().isDetected &&
               costumePart != Part::LeftKneePad && costumePart != Part::RightKneePad) {
        Turn(pose.LeftEar(), pose.RightEar());
    }
    Scale(pose.pixelsPerInch, frameSize);
}

// The tilt is 0 when b lies straight left of a in the frame, as a facing player's right ear does.
// With a at (200, 100) and b at (100, 120), dx is -100 and dy 20, giving about +11.3 degrees; b at
// (100, 80) gives -11.3. Coinciding points count as 0.
void CostumeComponent::Turn(const Lumo::PoseNode& a, const Lumo::PoseNode& b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    double angle = 0.0;
    if (length > 0.0) angle = std::acos(std::clamp(-dx / length, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
    if (b.y < a.y) angle = -angle;
    // Limited before averaging, so a wild reading such as 180 degrees enters the average as 60.
    zRotationMovingAverage.Add(std::clamp(angle, -static_cast<double>(kMaxTiltDegrees), static_cast<double>(kMaxTiltDegrees)));
    if (engine::GameObject* container = rotationContainer.get()) {
        container->transform().SetRotation(
            glm::angleAxis(glm::radians(static_cast<float>(zRotationMovingAverage.value)), glm::vec3(0.0f, 0.0f, 1.0f)));
    }
}

// Maps the averaged pixels per inch to 0..1 for the scaling curve, falling as the player comes
// nearer. With expected 10 and range 5, an average of 15 or more gives 0, 10 gives 0.5, and 5 or
// less gives 1. The range divides, so it must be above 0.
void CostumeComponent::Scale(double pixelsPerInch, glm::vec2 frameSize) {
    pixelsPerInchMovingAverage.Add(pixelsPerInch);
    const BaseCostumeConfig& config = Config();
    const double expected = config.GetNormalizedExpectedPpi(frameSize);
    const double range = config.GetNormalizedMaximumPpiRange(frameSize);
    const double t = (std::clamp(expected - pixelsPerInchMovingAverage.value, -range, range) + range) / (2.0 * range);
    const float s = config.expectedPpiScaling.Evaluate(static_cast<float>(t));
    if (engine::GameObject* renderer = costumeRenderer.get()) renderer->transform().SetLocalScale({s, s, 1.0f});
}

// Call only while an animation is pending, since the optional is dereferenced unchecked.
void CostumeComponent::PlayEntryAnimation() {
    const InitialEntryAnimation animation = *awaitingEntryAnimation;
    engine::Transform& own = transform();
    switch (animation) {
        case InitialEntryAnimation::None: awaitingEntryAnimation.reset(); return;
        case InitialEntryAnimation::PunchIn: {
            if (engine::GameObject* picture = costumeRenderer.get()) picture->SetActive(true);
            // Read again before the enlargement, as this is the scale the tween returns to.
            originalLocalScale = own.localScale();
            own.SetLocalScale({10.0f, 10.0f, 1.0f});
            const glm::vec3 original = originalLocalScale;
            std::shared_ptr<const CostumeSetupConfig> setup = costumeSetupConfig;
            // The tween callbacks can run after the component is gone; the Ref then yields null
            // and they do nothing.
            engine::Ref<CostumeComponent> self(this);
            auto tween = engine::Tweens::Scale(own, original, setup->scaleInDuration);
            tween->OnPlay([self] {
                if (CostumeComponent* component = self.get()) component->PlayOnStartEntrySfx();
            });
            tween->OnComplete([self, original, setup] {
                CostumeComponent* component = self.get();
                if (!component) return;
                engine::Tweens::PunchScale(component->transform(), original, setup->punchDuration, setup->punchVibrato, 1.0f);
                component->PlayOnCompleteEntrySfx();
            });
            // Cleared when the tween starts, not when it ends, so the next detection does not
            // start it over.
            awaitingEntryAnimation.reset();
            return;
        }
        case InitialEntryAnimation::SubtleVibrateTextIn: {
            engine::TextRenderer* text = costumeTextRenderer.get();
            if (!text) return;  // stays pending until there is a text
            if (engine::GameObject* picture = costumeRenderer.get()) picture->SetActive(true);
            // Starts invisible, so the fade to 1 shows the text; the punch follows when the fade
            // completes and lasts as long as the fade did.
            text->style.color.a = 0.0f;
            originalLocalScale = own.localScale();
            const glm::vec3 original = originalLocalScale;
            const float duration = costumeSetupConfig->fadeInDuration;
            engine::Ref<CostumeComponent> self(this);
            auto fade = engine::Tweens::Fade(
                text, [text] { return text->style.color.a; }, [text](float a) { text->style.color.a = a; }, 1.0f, duration);
            fade->OnComplete([self, original, duration] {
                if (CostumeComponent* component = self.get()) {
                    engine::Tweens::PunchScale(component->transform(), original, duration, 10, 1.0f);
                }
            });
            awaitingEntryAnimation.reset();
            return;
        }
    }
}

}  // namespace Fizzmoor::Common
