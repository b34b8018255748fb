#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/Agent.h"
#include "minigames/rurerorazov/QuadrantTargetMetadata.h"

#include <glm/vec3.hpp>

#include <optional>
#include <vector>

namespace engine {
class Animator;
class AudioSource;
class Collider2D;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Common {
class CrazyMotionAdapter;
class RBEventTrigger;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::PortholePatch {

// A mud splat on a player's half of the porthole. It flies in as a missile from the player's
// outer side (AnimateIn, collider off), lands (InProgress) and is scrubbed off by the owner's
// body parts that carry a motion-energy bridge: each part in contact adds
// (energy - minimumCrazyMotionThreshold) / (10 - minimumCrazyMotionThreshold) per second of
// cleaning, nothing below the threshold. Once the cleaning reaches timeRequiredToClean it
// publishes its player's completion trigger on the scene event bus, raises onAppearOut and is
// AnimateOut; nothing more happens in this component. Main thread.
class MudTarget : public engine::Component {
public:
    enum class State { AnimateIn = 0, InProgress = 1, AnimateOut = 2 };

    static constexpr const char* kLoopState = "loop";
    static constexpr const char* kExitState = "exit";
    static constexpr const char* kIsWashing = "IsWashing";
    // The energy at which one part cleans at full speed.
    static constexpr float kFullStrengthEnergy = 10.0f;

    // Taken from the placement at start.
    Common::Agent playerKey = Common::Agent::PlayerOne;
    // Cleaning needed: seconds of full-strength scrubbing.
    float timeRequiredToClean = 1.0f;
    float minimumCrazyMotionThreshold = 5.0f;
    // Least seconds between two play/pause changes of the scrub sound.
    float soundPlayPauseUpdateThrottle = 0.5f;
    engine::Ref<engine::Animator> progressAnimator;
    engine::AnimationClipInfo exitAnimationClip;
    // Seconds of the missile's flight.
    float missileAppearDuration = 0.5f;
    engine::Prefab missileAppearTemplate;
    engine::Ref<engine::GameObject> enabledAfterAppearIn;
    engine::Event<> onAppearIn;
    engine::Event<MudTarget&> onAppearOut;
    engine::Ref<Common::RBEventTrigger> onPlayer1Complete;
    engine::Ref<Common::RBEventTrigger> onPlayer2Complete;
    QuadrantTargetMetadata quadrantMetadata;
    std::vector<engine::Ref<Common::CrazyMotionAdapter>> inContactCrazyMotions;
    // Engine time of the last play/pause change.
    std::optional<double> lastSoundPlayPauseTime;
    float timeCompleted = 0.0f;
    State mState = State::AnimateIn;
    bool isPlayingExitAnimation = false;
    float exitAnimationResumeTime = 0.0f;
    engine::Ref<engine::Collider2D> mCollider2D;
    engine::Ref<engine::AudioSource> mAudioSource;

    void AnimateMissileIn();
    glm::vec3 MissileSourceLocation() const;
    void SetInProgressState();
    void CompleteIfNeeded();
    void PlayOrPauseAudio();

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void OnOverlapEnded2D(engine::Collider2D& other) override;

private:
    // The adapter of a collider that scrubs this splat, or nullptr.
    Common::CrazyMotionAdapter* ScrubbingAdapter(engine::Collider2D& other) const;
};

}  // namespace Fizzmoor::PortholePatch
