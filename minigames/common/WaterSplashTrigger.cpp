/*
 * Switches the splash object on when a wall overlap begins and off when one ends. No overlaps are
 * counted, so the last callback to arrive decides what is seen.
 */
#include "minigames/common/WaterSplashTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"

namespace Fizzmoor::Common {

void WaterSplashTrigger::OnOverlapBegan2D(engine::Collider2D& other) {
    if (!other.CompareTag(kWallTag)) return;
    if (engine::GameObject* splash = waterSplashEffects.get()) splash->SetActive(true);
}

void WaterSplashTrigger::OnOverlapEnded2D(engine::Collider2D& other) {
    if (!other.CompareTag(kWallTag)) return;
    if (engine::GameObject* splash = waterSplashEffects.get()) splash->SetActive(false);
}

}  // namespace Fizzmoor::Common
