#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/reactive/Event.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Fizzmoor::Archery {

// Shoots arrows from a template along the shooter's up direction with an impulse, at most once per
// `cooldown` seconds of game time; in blast mode a shot's force picks a fan of several arrows.
class UpProjectileShooter : public engine::Component {
public:
    // One blast entry: the least force that selects it, its arrows and the event it raises.
    struct BlastModeConfig {
        float threshold = 0.0f;
        int32_t numberOfProjectiles = 0;
        // Raised instead of onShootNormal; none raises nothing.
        std::shared_ptr<engine::Event<>> onShootOverride;
    };

    // The arrow: an object with a 2D rigid body.
    engine::Prefab projectile;
    float launchForceMagnitude = 1.0f;
    float cooldown = 3.0f;
    engine::Event<> onShootNormal;
    bool enableBlastMode = false;
    std::vector<BlastModeConfig> blastModeConfigs;
    float angleBetweenProjectiles = 15.0f;
    // blastModeConfigs by threshold, largest first (equal thresholds keep their order); made when
    // the component is created.
    std::vector<BlastModeConfig> descendingSortedBlastModeConfigs;
    std::optional<double> lastFiredTime;

    // A single arrow with launchForceMagnitude.
    void Fire();
    // A shot whose impulse is `force`; in blast mode the fan of the entry the force reaches.
    void FireWithForceMultiplier(float force);
    void PerformFireWithForce(float force);
    void PerformBlastFireWithForce(float force, int32_t nProjectiles);
    // The fan's angles in degrees from the up direction, in firing order.
    static std::vector<float> FanAngles(float angleBetween, int32_t count);

    void OnCreated() override;

private:
    bool CoolingDown() const;
    void Launch(float force, float degrees);
};

}  // namespace Fizzmoor::Archery
