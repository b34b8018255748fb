/*
 * Ties a collider's life to the 3D physics world: activation registers it and builds its shape,
 * deactivation destroys only the shape, and destruction unregisters it. Setters just mark the
 * shape as dirty and leave the rebuild to the world. Apart from activation, which acquires the
 * world, the code copes with there being none.
 */
#include "engine/physics3d/Collider3D.h"

#include "engine/core/GameObject.h"
#include "engine/physics3d/PhysicsWorld3D.h"
#include "engine/physics3d/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace engine {

Collider3D::Collider3D() = default;

Collider3D::~Collider3D() {
    if (registered_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->Unregister(*this);
}

void Collider3D::OnActivated() {
    PhysicsWorld3D& world = PhysicsWorld3D::Acquire();
    world.Register(*this);
    registered_ = true;
    world.RebuildShape(*this);
}

void Collider3D::OnDeactivated() {
    if (PhysicsWorld3D* world = PhysicsWorld3D::Current()) world->DestroyShape(*this);
}

void Collider3D::OnDestroyed() {
    if (registered_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->Unregister(*this);
    // Keeps the destructor from unregistering a second time.
    registered_ = false;
}

void Collider3D::MarkShapeDirty() {
    dirty_ = true;
    // Changed values deserve a new attempt, even if the last shape was refused.
    refused_ = false;
}

void Collider3D::SetCenter(const glm::vec3& center) {
    center_ = center;
    MarkShapeDirty();
}

void Collider3D::SetIsTrigger(bool isTrigger) {
    if (isTrigger_ == isTrigger) return;
    isTrigger_ = isTrigger;
    MarkShapeDirty();
}

Rigidbody* Collider3D::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

Bounds3D Collider3D::bounds() const {
    Bounds3D out;
    // Without a shape the result is a box of zero size at the object's position.
    if (!shape_) {
        out.center = transform().position();
        return out;
    }
    btTransform pose;
    pose.setIdentity();
    const glm::vec3 position = transform().position();
    const glm::quat rotation = transform().rotation();
    pose.setOrigin(btVector3(position.x, position.y, position.z));
    pose.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    const glm::vec3 shift = center_ * transform().lossyScale();
    // The pose rotates the scaled centre and adds the position, so the offset turns with the
    // object.
    pose.setOrigin(pose * btVector3(shift.x, shift.y, shift.z));
    btVector3 low, high;
    shape_->getAabb(pose, low, high);
    const glm::vec3 min{low.x(), low.y(), low.z()};
    const glm::vec3 max{high.x(), high.y(), high.z()};
    out.center = (min + max) * 0.5f;
    out.extents = (max - min) * 0.5f;
    return out;
}

}  // namespace engine
