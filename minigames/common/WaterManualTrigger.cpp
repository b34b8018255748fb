/*
 * Passes a scene call or an event-bus request on as one ripple on the referenced water. The caller
 * gives the point and perhaps a strength; the rest comes from this component's settings.
 */
#include "minigames/common/WaterManualTrigger.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "minigames/common/WaterSurface2D.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

void WaterManualTrigger::ManuallyTriggerRipple() { GenerateRipple(wavePosition, std::nullopt); }

void WaterManualTrigger::GenerateRipple(glm::vec2 position, std::optional<float> strength) {
    WaterSurface2D* surface = water.get();
    if (!surface) {
        engine::LogError(fmt::format("{} ({})", kNoWater, gameObject().GetSceneObjectPath()));
        return;
    }
    WaterSurface2D::Ripple ripple;
    // A strength from the caller wins, even 0; only a missing one falls back to disturbanceFactor.
    ripple.strength = strength.value_or(disturbanceFactor);
    ripple.pullWaterDown = pullWaterDown;
    ripple.playSoundEffect = playSoundEffect;
    ripple.playParticleEffect = playParticleEffect;
    ripple.smoothRipple = smoothRipple;
    ripple.smoothingFactor = smoothingFactor;
    surface->CreateRipple(position, ripple);
}

}  // namespace Fizzmoor::Common
