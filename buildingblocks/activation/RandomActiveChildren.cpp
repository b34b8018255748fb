/*
 * Draws once against the chance, then picks a child; its siblings are left alone, and picking an
 * already active child changes nothing.
 */
#include "buildingblocks/activation/RandomActiveChildren.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void RandomActiveChildren::ActiveAChild() {
    const float r = engine::Random::Range(0.0f, 1.0f);
    if (r > chance) return;
    const int count = transform().childCount();
    if (count == 0) return;
    transform().GetChild(engine::Random::Range(0, count))->gameObject().SetActive(true);
}

}  // namespace Fizzmoor::Common
