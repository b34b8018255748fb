#pragma once

#include "gameruntime/bodyareas/BodyAreaHitDetector.h"

#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Common {

// An on-screen target the first player hits with the whole body (jump, squat or push-up). Its
// detector judges every pose frame of the game core; a hit (any jump hit, a squat or push-up only
// at Perfect height) is reported to `targetHitObserver` on every frame it holds, until the placing
// component removes the target. While nothing happens it reminds the player by sound, at most once
// per frame: to move into place after `alignmentReminderPatience` seconds, to do the posture after
// `hitReminderPatience` seconds aligned, each wait then pushed `audioReminderQuiescence` seconds
// into the future; the posture hint appears with the first reminder and stays. The "colorAligned"
// tweens tint it while aligned. Game time; main thread.
class ARGameCore;

class BodyAreaTarget : public engine::Component {
public:
    using Posture = BodyAreaHitDetector::Config::TargetBodyPosture;
    using Observer = std::function<void(engine::GameObject&, std::optional<BodyAreaHitDetector::HitResult>, float)>;

    static constexpr const char* kCoreObjectName = "ARGameCore";
    static constexpr const char* kColorAlignedTween = "colorAligned";
    static constexpr const char* kDismissTween = "dismiss";
    static constexpr const char* kDestroySelf = "DestroySelf";

    BodyAreaTarget();

    // Told of every hit: the target's object, the hit (none for a pointer press), seconds since
    // the target started.
    Observer targetHitObserver;
    bool allowMouseClick = false;
    float alignmentReminderPatience = 3.0f;
    float hitReminderPatience = 3.0f;
    float audioReminderQuiescence = 3.0f;
    float dismissAnimationDuration = 0.3f;
    engine::Ref<engine::GameObject> targetContainer;
    engine::Ref<engine::GameObject> borderStrokeGO;
    engine::Ref<engine::GameObject> borderShadowGO;
    engine::Ref<engine::GameObject> jumpHintGO;
    engine::Ref<engine::GameObject> pushupHintGO;
    engine::Ref<engine::GameObject> squatHintGO;
    std::shared_ptr<engine::AudioClip> audioHintMoveReference;
    std::shared_ptr<engine::AudioClip> audioHintJumpReference;
    std::shared_ptr<engine::AudioClip> audioHintPushupReference;
    std::shared_ptr<engine::AudioClip> audioHintSquatReference;
    // The scene's single-player core (object "ARGameCore"), found by SetDetectorConfig.
    engine::Ref<ARGameCore> arGameCore;
    // The pose source: the core's didCapturePose.
    engine::Event<std::shared_ptr<Lumo::PoseDetection>>* gameCore = nullptr;
    std::unique_ptr<BodyAreaHitDetector::Detector> hitDetector;
    std::optional<BodyAreaHitDetector::Config> hitDetectorConfig;
    engine::Ref<engine::AudioSource> audioSource;
    float timeSpawned = 0.0f;
    bool aligned = false;
    std::optional<float> expectingAlignmentSince;
    std::optional<float> expectingHitSince;
    bool showingVisualHint = false;
    engine::Ref<engine::GameObject> visualHint;
    bool showingAlignedColor = false;

    // Stores the config, makes its detector and subscribes to the game core's poses (the scene
    // object named "ARGameCore"). Called by the placing component before the target starts.
    void SetDetectorConfig(BodyAreaHitDetector::Config config);
    // Subscribes to a pose source directly (the core's didCapturePose, or a test's).
    void ListenTo(engine::Event<std::shared_ptr<Lumo::PoseDetection>>& didCapturePose);
    void SetPosition(glm::vec2 position);
    void SetDimensionScaling(glm::vec2 scale);
    void RemoveTarget(bool fromHit);
    void DestroySelf();
    std::shared_ptr<engine::AudioClip> GetAudioClipForPosture(Posture posture) const;
    engine::GameObject* GetHintObjectForPosture(Posture posture) const;

    void HandlePoseDetected(const std::shared_ptr<Lumo::PoseDetection>& detection);

    void OnStarted() override;
    void OnPointerPressed() override;
    void OnDestroyed() override;

private:
    engine::Subscription poseSubscription_;
};

}  // namespace Fizzmoor::Common
