#pragma once

#include "buildingblocks/events/IWaterManualTrigger.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>

#include <optional>

namespace Fizzmoor::Common {

class WaterSurface2D;

// Raises ripples on a water surface: at `wavePosition` when the scene asks, or at any point for
// the scene event bus's wave reaction.
class WaterManualTrigger : public IWaterManualTrigger {
public:
    static constexpr const char* kNoWater = "WaterManualTrigger: no water surface set";

    engine::Ref<WaterSurface2D> water;
    float disturbanceFactor = 0.5f;
    bool pullWaterDown = true;
    bool playSoundEffect = false;
    bool playParticleEffect = false;
    bool smoothRipple = true;
    float smoothingFactor = 0.5f;
    glm::vec2 wavePosition{0.0f};

    void ManuallyTriggerRipple();
    void GenerateRipple(glm::vec2 position, std::optional<float> disturbanceFactor = std::nullopt) override;
};

}  // namespace Fizzmoor::Common
