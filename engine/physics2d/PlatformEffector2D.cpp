/*
 * Each setter stores a one-way setting, bumps the version and wakes the bodies touching the
 * effector's colliders, since a resting contact would otherwise not be looked at again.
 */
#include "engine/physics2d/PlatformEffector2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/PhysicsWorld2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

void PlatformEffector2D::Changed() {
    ++version_;
    PhysicsWorld2D* world = PhysicsWorld2D::Current();
    if (!world) return;
    for (Collider2D* collider : gameObject().GetComponents<Collider2D>()) {
        if (collider->usedByEffector()) world->WakeTouching(*collider);
    }
}

void PlatformEffector2D::SetUseOneWay(bool use) {
    useOneWay_ = use;
    Changed();
}

void PlatformEffector2D::SetSurfaceArc(float degrees) {
    // A NaN would pass through the clamp unchanged; 400 is stored as 360, -10 as 0.
    if (!std::isfinite(degrees)) return;
    surfaceArc_ = std::clamp(degrees, 0.0f, 360.0f);
    Changed();
}

void PlatformEffector2D::SetRotationalOffset(float degrees) {
    if (!std::isfinite(degrees)) return;
    rotationalOffset_ = degrees;
    Changed();
}

}  // namespace engine
