/*
 * Both physics callbacks lead to one pass over the animators that skips empty references; overlaps
 * get there only while listenToTriggers is set.
 */
#include "buildingblocks/contactevents/CollisionBasedAnimationTriggers.h"

namespace Fizzmoor::Common {

void CollisionBasedAnimationTriggers::Hit() {
    for (const auto& animator : animators) {
        if (animator) animator->SetTrigger(kOnHit);
    }
}

void CollisionBasedAnimationTriggers::OnContactBegan2D(const engine::Collision2D&) { Hit(); }

void CollisionBasedAnimationTriggers::OnOverlapBegan2D(engine::Collider2D&) {
    if (listenToTriggers) Hit();
}

}  // namespace Fizzmoor::Common
