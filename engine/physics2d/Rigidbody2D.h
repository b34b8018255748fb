#pragma once

#include "engine/core/Component.h"
#include "engine/physics2d/ForceMode2D.h"
#include "engine/physics2d/RigidbodyConstraints2D.h"
#include "engine/physics2d/RigidbodyType2D.h"

#include <glm/vec2.hpp>

#include <optional>

class b2Body;

namespace engine {

class PhysicsWorld2D;

// A 2D body simulated by the 2D physics world. It reads its object's world position and z rotation
// before each step (a changed transform is a teleport) and writes them back after it.
// Values set before the body exists (the object not yet active) are applied when it is made.
// Angles are degrees and angular velocities degrees per second. Non-finite values are refused with
// a logged error naming the object. Main-thread type.
class Rigidbody2D : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    // A body that is not simulated takes part in nothing (no contacts, no queries).
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    // World placement of the body (the object's, once synchronised). Setting it moves the body at
    // once, without sweeping; the object follows after the next step.
    glm::vec2 position() const;
    void SetPosition(const glm::vec2& position);
    float rotation() const;
    void SetRotation(float degrees);

    glm::vec2 velocity() const;
    void SetVelocity(const glm::vec2& velocity);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // Linear and angular damping (1/s).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    // kg. With useAutoMass the mass comes from the colliders' areas and densities.
    float mass() const;
    void SetMass(float mass);
    bool useAutoMass() const { return useAutoMass_; }
    void SetUseAutoMass(bool useAutoMass);
    // Rotational inertia about the centre of mass (kg*m^2); by default derived from the shapes
    // (scaled to the mass). Setting it pins it.
    float inertia() const;
    void SetInertia(float inertia);
    glm::vec2 worldCenterOfMass() const;

    RigidbodyConstraints2D constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints2D constraints);
    bool freezeRotation() const { return HasConstraint(constraints_, RigidbodyConstraints2D::FreezeRotation); }
    void SetFreezeRotation(bool freeze);

    void AddForce(const glm::vec2& force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(const glm::vec2& force, const glm::vec2& worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    // Moves the body to `position` (world) during the next step, sweeping through what lies between,
    // so contacts along the way are reported. The last call before a step wins.
    void MovePosition(const glm::vec2& position);
    void MoveRotation(float degrees);

    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void Sleep();
    void WakeUp();

    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld2D;

    bool Finite(const glm::vec2& value, const char* what) const;
    bool Finite(float value, const char* what) const;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    bool simulated_ = true;
    glm::vec2 velocity_{0.0f};
    float angularVelocity_ = 0.0f;  // deg/s
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float mass_ = 1.0f;
    bool useAutoMass_ = false;
    std::optional<float> inertia_;
    RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;

    // Applied at the next step.
    glm::vec2 pendingForce_{0.0f};
    float pendingTorque_ = 0.0f;
    std::optional<glm::vec2> movePosition_;
    std::optional<float> moveRotation_;
    // Impulses given before the body exists.
    glm::vec2 pendingImpulse_{0.0f};
    float pendingAngularImpulse_ = 0.0f;

    // World bookkeeping.
    bool registered_ = false;
    b2Body* body_ = nullptr;
    uint64_t syncedVersion_ = ~0ull;
    bool badPoseReported_ = false;
    glm::vec2 frozenPosition_{0.0f};
    glm::vec2 moveRestoreVelocity_{0.0f};
    float moveRestoreAngular_ = 0.0f;
    bool moving_ = false;
};

}  // namespace engine
