#pragma once

#include "buildingblocks/costumes/BaseCostumeConfig.h"
#include "buildingblocks/costumes/CostumeSetupConfig.h"

#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"
#include "foundation/util/MovingAverage.h"
#include "foundation/util/VectorMovingAverage.h"
#include "gameruntime/definitions/Agent.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <opencv2/core/types.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {
class Animator;
class AudioClip;
class Collider2D;
class GameObject;
class Rigidbody2D;
class TextRenderer;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace Lumo {
class CvDetectionManager;
}

namespace Fizzmoor::Common {

class ARInputConfig;

// One costume piece glued to a player's body on screen. On every pose detection it moves its
// object to its body point (through its 2D rigid body's velocity, or a short moving average),
// turns head and upper-body pieces with the ears (the hips piece with the hips), scales its
// picture with the player's pixels per inch, and reacts to a lost player or body point: after
// `droppedDetectionTimeout` seconds it freezes, fades or falls; when found again it snaps back
// (FreezeInPlace glides). The first placement after activation plays the entry animation.
//
// Two loss timers (pose and node) run in game time from the first lost detection to the next
// good one; a lost pose starts both. Main thread, in the detection manager's pose event.
class CostumeComponent : public engine::Component {
public:
    enum class Part : int32_t {
        Hat = 0,
        Goggles = 1,
        LeftHandGlove = 2,
        RightHandGlove = 3,
        LeftKneePad = 4,
        RightKneePad = 5,
        LeftShoulderPad = 6,
        RightShoulderPad = 7,
        Chest = 8,
        Nose = 9,
        Hips = 10
    };
    enum class InitialEntryAnimation : int32_t { None = 0, PunchIn = 1, SubtleVibrateTextIn = 2 };
    enum class DroppedDetectionBehaviour : int32_t { FreezeInPlace = 0, Fade = 1, EnableGravity = 2 };

    static constexpr const char* kNoARInputError = "No ARInput found in game scene, the CostumeComponent will not work";
    static constexpr const char* kReadyTrigger = "ready";
    static constexpr const char* kNotReadyTrigger = "not_ready";
    // Tilt limit of the turned pieces, degrees.
    static constexpr float kMaxTiltDegrees = 60.0f;

    // Settings (scene content).
    bool useVelocity = true;
    bool continueVelocityOnDroppedDetection = false;
    DroppedDetectionBehaviour droppedDetectionBehaviour = DroppedDetectionBehaviour::FreezeInPlace;
    float droppedDetectionTimeout = 0.5f;
    // Turned with the head; mirrored for player two's head pieces.
    engine::Ref<engine::GameObject> rotationContainer;
    // Holds the picture: offset above the body point and scaled.
    engine::Ref<engine::GameObject> costumeRenderer;
    engine::Ref<engine::TextRenderer> costumeTextRenderer;
    engine::Ref<engine::Animator> costumeAnimator;
    Agent player = Agent::PlayerOne;
    Part costumePart = Part::Hat;
    // The nose piece that goes with a head piece; read by the costume setup.
    engine::Ref<CostumeComponent> matchingNoseCostume;
    InitialEntryAnimation entryAnimation = InitialEntryAnimation::None;
    // Unset: the setup's punch-in sounds.
    std::shared_ptr<engine::AudioClip> onStartEntrySfx;
    std::shared_ptr<engine::AudioClip> onCompleteEntrySfx;
    float additionalYOffsetInInches = 0.0f;
    // Kept off until the entry animation starts.
    engine::Ref<engine::Collider2D> attachedCollider;
    std::shared_ptr<const CostumeHatConfig> hatConfig = std::make_shared<CostumeHatConfig>();
    std::shared_ptr<const CostumeGogglesConfig> gogglesConfig = std::make_shared<CostumeGogglesConfig>();
    std::shared_ptr<const CostumeGlovesConfig> glovesConfig = std::make_shared<CostumeGlovesConfig>();
    std::shared_ptr<const CostumeKneePadsConfig> kneePadsConfig = std::make_shared<CostumeKneePadsConfig>();
    std::shared_ptr<const CostumeShoulderPadsConfig> shoulderPadsConfig = std::make_shared<CostumeShoulderPadsConfig>();
    std::shared_ptr<const CostumeChestConfig> chestConfig = std::make_shared<CostumeChestConfig>();
    std::shared_ptr<const CostumeNoseConfig> noseConfig = std::make_shared<CostumeNoseConfig>();
    std::shared_ptr<const CostumeHipsConfig> hipsConfig = std::make_shared<CostumeHipsConfig>();
    std::shared_ptr<const CostumeSetupConfig> costumeSetupConfig = std::make_shared<CostumeSetupConfig>();
    // Keep the piece inside the player's half of the play area, inset by `margins`.
    bool clampToPlayerIndexDefault = false;
    glm::vec2 margins{0.0f};
    bool clampX = false;
    float minX = 0.0f;
    float maxX = 0.0f;
    float dampingTimeWindow = 0.05f;

    // Scene-bound, each with seconds since the loss began.
    engine::Event<float> poseNotDetectedForSeconds;
    engine::Event<float> poseRedetectedAfterSeconds;
    engine::Event<float> nodeNotDetectedForSeconds;
    engine::Event<float> nodeRedetectedAfterSeconds;

    // Runtime state.
    engine::Ref<Lumo::CvDetectionManager> cvDetectionManager;
    engine::Ref<engine::ui::RectTransform> videoFrameTransform;
    engine::Ref<ARInputConfig> arInput;
    std::optional<float> poseNotDetectedStartTime;
    std::optional<float> nodeNotDetectedStartTime;
    glm::vec3 velocity{0.0f};
    Utils::MovingAverage pixelsPerInchMovingAverage{16};
    Utils::MovingAverage zRotationMovingAverage{5};
    Utils::VectorMovingAverage transformPositionMovingAverage{2};
    std::optional<InitialEntryAnimation> awaitingEntryAnimation;
    glm::vec3 originalLocalScale{1.0f};

    // Sets the animator trigger "ready" (true) or "not_ready" (false) on each distinct new value.
    void SetSilhouetteIsReady(bool ready);
    int PlayerIndex() const;
    // Height of the camera picture's rectangle; 0 without one.
    float WorldSpaceHeight() const;
    // Head pieces of player two are drawn mirrored (the container's x scale negated each call).
    void SetPlayer(Agent agent);
    void SetEntryAnimation(InitialEntryAnimation animation) { awaitingEntryAnimation = animation; }
    void PlayOnStartEntrySfx();
    void PlayOnCompleteEntrySfx();
    glm::vec2 ClampedLocationToPlayerIndexDefaults(glm::vec2 location) const;
    // The configuration of this piece's part.
    const BaseCostumeConfig& Config() const;

    // One pose frame; the detection manager's pose event calls it.
    void HandlePoseDetection(const Lumo::PoseDetection& detection);

    void OnStarted() override;
    void OnActivated() override;
    void OnDestroyed() override;

private:
    enum class Timer { Pose, Node };

    void Lost(Timer timer);
    void DroppedStep();
    void Recover();
    void Place(const Lumo::Pose& pose, glm::vec2 frameSize, bool snap);
    void Turn(const Lumo::PoseNode& a, const Lumo::PoseNode& b);
    void Scale(double pixelsPerInch, glm::vec2 frameSize);
    void PlayEntryAnimation();
    void FadeText(float alpha);
    engine::Rigidbody2D* Body() const;

    engine::Subscription poseSubscription_;
    std::optional<bool> silhouetteIsReady_;
};

}  // namespace Fizzmoor::Common
