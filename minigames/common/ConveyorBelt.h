#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/common/ConveyorBeltConfig.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::Common {

enum class ConveyorVelocityEasing : int32_t { EaseInOutSine = 0, EaseOutCubic = 1 };

// A 2D belt on a kinematic body that carries what rests on it, faster as the game goes on: every
// physics step the body is put ahead by the step's travel and moved back during the next step, so
// friction drags what lies on it the other way (to the right on player 0's belt, to the left on
// the other's). Stands still until SetStart. Main thread.
class ConveyorBelt : public engine::Component {
public:
    static constexpr float minSpeed = 1.89f;
    static constexpr float maxSpeed = 5.94f;

    std::vector<engine::Ref<engine::Animator>> beltAnimators;  // play at speed / minSpeed
    float currentAnimationSpeed = 1.0f;
    std::shared_ptr<engine::AudioClip> loopingBgSound;
    ConveyorVelocityEasing easing = ConveyorVelocityEasing::EaseOutCubic;
    engine::Ref<engine::AudioSource> mAudioPlayer;
    std::optional<ConveyorBeltConfig> configuration;

    ConveyorBelt();

    // Starts the belt; with playSfx the belt sound loops until gameDuration has passed.
    void SetStart(const ConveyorBeltConfig& config);
    // minSpeed + (maxSpeed - minSpeed) x the eased share of the game passed, held at maxSpeed after.
    float CalculateSpeed(const ConveyorBeltConfig& config) const;
    static float EaseInOutSine(float f);
    static float EaseOutCubic(float f);
    void StopSoundIfNeeded();

    void OnCreated() override;
    void OnPhysicsStep() override;

private:
    engine::Rigidbody2D* body_ = nullptr;
};

}  // namespace Fizzmoor::Common
