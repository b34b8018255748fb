#pragma once

#include "engine/core/Component.h"
#include "engine/physics3d/ForceMode.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

class btCompoundShape;
class btRigidBody;

namespace engine {

class Collider3D;
class PhysicsWorld3D;

// A 3D body simulated by the 3D physics world, its shape made of the solid colliders on its object
// and below. It reads its object's world position and rotation before each step (a changed
// transform is a teleport) and writes them back after it. Kinematic bodies follow their transform
// and push dynamic ones. Non-finite values are refused with a logged error naming the object.
// Main-thread type.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    // Linear and angular damping, 0..1 per second.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    glm::vec3 position() const;
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    // Radians per second.
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void WakeUp();

    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld3D;

    bool Finite(const glm::vec3& value, const char* what) const;

    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    float drag_ = 0.0f;
    bool freezeRotation_ = false;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingImpulse_{0.0f};

    bool registered_ = false;
    bool shapeDirty_ = true;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    std::vector<Collider3D*> parts_;  // compound child i is parts_[i]
    uint64_t syncedVersion_ = ~0ull;
    bool badPoseReported_ = false;
};

}  // namespace engine
