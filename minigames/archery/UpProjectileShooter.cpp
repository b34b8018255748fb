/*
 * Turns a shot request into one or more launched arrows. Fire and FireWithForceMultiplier first
 * check the shared cooldown and drop the request while it runs. A plain shot then launches one
 * arrow, while a blast shot picks an entry from the sorted copy of the config list and launches
 * its fan. The time is stamped once per shot, so a fan costs a single cooldown. The two Perform
 * calls do not check the cooldown themselves.
 */
#include "minigames/archery/UpProjectileShooter.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/ForceMode2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace Fizzmoor::Archery {

void UpProjectileShooter::OnCreated() {
    descendingSortedBlastModeConfigs = blastModeConfigs;
    std::stable_sort(descendingSortedBlastModeConfigs.begin(), descendingSortedBlastModeConfigs.end(),
                     [](const BlastModeConfig& a, const BlastModeConfig& b) { return a.threshold > b.threshold; });
}

bool UpProjectileShooter::CoolingDown() const {
    // Before the first shot there is no time to compare, so nothing blocks; a shot exactly
    // `cooldown` seconds after the last one is allowed.
    return lastFiredTime && engine::Time::time() - *lastFiredTime < cooldown;
}

void UpProjectileShooter::Fire() {
    if (CoolingDown()) return;
    PerformFireWithForce(launchForceMagnitude);
    onShootNormal.Invoke();
}

void UpProjectileShooter::FireWithForceMultiplier(float force) {
    if (CoolingDown()) return;
    if (enableBlastMode && !blastModeConfigs.empty()) {
        // Entries added after creation are sorted in too.
        if (descendingSortedBlastModeConfigs.size() != blastModeConfigs.size()) OnCreated();
        // The largest threshold comes first, so the first match is the highest one reached. A
        // force below them all keeps this default: no event, and 0 arrows, raised to 1 below.
        BlastModeConfig chosen;
        for (const BlastModeConfig& entry : descendingSortedBlastModeConfigs) {
            if (entry.threshold <= force) {
                chosen = entry;
                break;
            }
        }
        PerformBlastFireWithForce(force, std::max(chosen.numberOfProjectiles, 1));
        if (chosen.onShootOverride) chosen.onShootOverride->Invoke();
        return;
    }
    PerformFireWithForce(force);
    onShootNormal.Invoke();
}

void UpProjectileShooter::Launch(float force, float degrees) {
    engine::GameObject& arrow = engine::Instantiate(projectile, *gameObject().scene(), transform().position());
    // The fan angle is applied before the shooter's own rotation, so degrees count from the
    // shooter's up direction.
    const glm::vec3 up = transform().rotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)) *
                         glm::vec3(0.0f, 1.0f, 0.0f);
    if (auto* body = arrow.GetComponent<engine::Rigidbody2D>()) {
        body->AddForce(glm::vec2(up.x, up.y) * force, engine::ForceMode2D::Impulse);
    } else {
        engine::LogError(fmt::format("UpProjectileShooter on {}: the projectile has no Rigidbody2D", gameObject().GetSceneObjectPath()));
    }
}

void UpProjectileShooter::PerformFireWithForce(float force) {
    Launch(force, 0.0f);
    lastFiredTime = engine::Time::time();
}

std::vector<float> UpProjectileShooter::FanAngles(float angleBetween, int32_t count) {
    std::vector<float> angles;
    if (count <= 0) return angles;
    // With 15 between, 3 arrows run from -30 to 0 and 4 arrows from -30 to 15.
    const float first = count % 2 == 1 ? -(angleBetween * static_cast<float>(count - 1))
                                       : -(angleBetween * static_cast<float>(count) / 2.0f);
    for (int32_t i = 0; i < count; ++i) angles.push_back(first + angleBetween * static_cast<float>(i));
    return angles;
}

void UpProjectileShooter::PerformBlastFireWithForce(float force, int32_t nProjectiles) {
    for (float degrees : FanAngles(angleBetweenProjectiles, nProjectiles)) Launch(force, degrees);
    lastFiredTime = engine::Time::time();
}

}  // namespace Fizzmoor::Archery
