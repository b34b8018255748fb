#pragma once

#include "buildingblocks/costumes/CostumeSetupConfig.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/ReactiveProperty.h"
#include "gameruntime/definitions/Agent.h"
#include "landing/costumesetup/BodyIndicatorBodyPart.h"
#include "landing/costumesetup/PlayerHintBodyPartExtensions.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <memory>

namespace engine {
class Animator;
class AudioClip;
class GameObject;
class Tweener;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

namespace Lumo {
class CvDetectionManager;
class PoseDetection;
}  // namespace Lumo

namespace Fizzmoor::Common {

class CostumeSetupPlayerContainer;

// One player's silhouette and body-part hints during the costume setup: tracks when each of the
// twelve body nodes was last seen in the player's half, drives the silhouette through NullBody,
// Detected, Missing and Ready (Ready only with the costume on), one animator per body part, and a
// side panel whose bubble names the first part the camera misses. Main thread; the state work
// runs on each physics step.
class SetupHintController : public engine::Component {
public:
    enum class SilhouetteAnimationState : int32_t { NullBody = 0, Missing = 1, Detected = 2, Ready = 3 };

    static constexpr float fullHintResetTimeout = 5.0f;
    static constexpr float bodyIndicatorTransitionDuration = 0.5f;
    static constexpr float chatBubbleHintUpdateInterval = 0.25f;
    static constexpr const char* kDetectedTrigger = "detected";
    static constexpr const char* kMissingTrigger = "missing";

    // The silhouette animator's trigger of a state.
    static const char* animationIdForState(SilhouetteAnimationState state);

    Agent player = Agent::PlayerOne;
    engine::Ref<engine::Animator> silhouetteAnimator;
    engine::Ref<engine::Animator> headAnimator;
    engine::Ref<engine::Animator> chestAnimator;
    engine::Ref<engine::Animator> leftArmAnimator;
    engine::Ref<engine::Animator> rightArmAnimator;
    engine::Ref<engine::Animator> hipsAnimator;
    engine::Ref<engine::Animator> leftLegAnimator;
    engine::Ref<engine::Animator> rightLegAnimator;
    engine::Ref<engine::ui::RectTransform> bodyIndicatorTransform;
    engine::Ref<engine::GameObject> bodyIndicatorBubble;
    engine::Ref<engine::ui::Text> bodyIndicatorBubbleTextField;
    std::shared_ptr<engine::AudioClip> readyAudioSFX;
    std::shared_ptr<const CostumeSetupConfig> costumeSetupConfig = std::make_shared<CostumeSetupConfig>();
    engine::Ref<CostumeSetupPlayerContainer> costumeSetupPlayerContainer;

    engine::ReactiveProperty<SilhouetteAnimationState> state{SilhouetteAnimationState::NullBody};

    std::array<engine::Ref<engine::Animator>, 7> allAnimators;
    bool hasBeenReadyBefore = false;
    engine::Ref<Lumo::CvDetectionManager> cvDetectionManager;
    PlayerHintBodyPartExtensions::LastDetectedLookup poseNodeLastDetectedTime;
    float startSetupTime = 0.0f;
    glm::vec2 bodyIndicatorStartPosition{0.0f};
    glm::vec2 bodyIndicatorEndPosition{0.0f};
    float chatBubbleHintLastUpdateTime = 0.0f;
    float bodyIndicatorLastShownTime = 0.0f;
    float startDetectionTime = 0.0f;

    void OnPoseDetected(const Lumo::PoseDetection& detection);
    void Reset();

    void OnCreated() override;
    void OnStarted() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;

private:
    void UpdateSilhouette(float now);
    void UpdateBodyIndicator(float now);
    void SetState(SilhouetteAnimationState next);
    void SlideIn();
    void SlideOut();
    void UpdateBubble(BodyIndicatorBodyPart part, float now);
    bool CostumeReady() const;
    void KillSlide();

    engine::EventHandle poseHandle_{};
    bool subscribed_ = false;
    std::shared_ptr<engine::Tweener> slide_;
};

}  // namespace Fizzmoor::Common
