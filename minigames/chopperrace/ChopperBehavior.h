#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/chopperrace/ChopperRaceGameConfig.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>

namespace engine {
class AudioSource;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::ChopperRace {

// One player's chopper: a 2D body whose speed is held to maximumVelocityY every physics step,
// and its engine sound. Main thread.
class ChopperBehavior : public engine::Component {
public:
    // Lift impulses are scaled by this into world units.
    static constexpr float kImpulseScale = 5.4f;

    std::shared_ptr<const ChopperRaceGameConfig> config;
    bool clampVelocity = true;
    // Current and best height score, 0..100.
    int32_t score = 0;
    int32_t maxScore = 0;
    // Taken from its own object at creation.
    engine::Ref<engine::Rigidbody2D> body;
    engine::Ref<engine::AudioSource> audioSource;

    // Adds impulse x 5.4 to the body at once.
    void ApplyForce(glm::vec2 impulse);

    void OnCreated() override;
    void OnPhysicsStep() override;
};

}  // namespace Fizzmoor::ChopperRace
