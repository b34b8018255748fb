/*
 * Reverses the whole velocity, not just the part along the contact normal, so a body goes back the
 * way it came.
 */
#include "minigames/vadozedo/ReflectingBoundary.h"

#include "engine/physics3d/Collision3D.h"
#include "engine/physics3d/Rigidbody.h"

namespace Fizzmoor::VadoZedo {

void ReflectingBoundary::OnContactBegan3D(const engine::Collision3D& collision) {
    if (!collision.collider || !collision.rigidbody) return;
    collision.rigidbody->SetVelocity(-collision.rigidbody->velocity());
}

}  // namespace Fizzmoor::VadoZedo
