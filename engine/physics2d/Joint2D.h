#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>

#include <limits>

class b2Body;
class b2Joint;
class b2World;

namespace engine {

class PhysicsWorld2D;
class Rigidbody2D;

// Base of the 2D joints. A joint ties the Rigidbody2D on its own object to `connectedBody`, or to a
// fixed point of the world when that is null. `anchor` is in the own body's local space;
// `connectedAnchor` in the connected body's (world space without one). With
// autoConfigureConnectedAnchor the connected anchor is placed under `anchor` when the joint is made.
// A joint whose connected body is destroyed stays unconnected until another is set.
// The joint is (re)made before the next step after a change. When the reaction force exceeds
// `breakForce` (or the torque `breakTorque`) after a step, the joint is removed, OnJointBroken2D is
// delivered to the components of its object with the step's other callbacks, and the component
// is destroyed. Main-thread type.
class Joint2D : public Component {
public:
    ~Joint2D() override;

    Rigidbody2D* attachedRigidbody() const;
    Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody2D* body);
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool automatic);
    const glm::vec2& anchor() const { return anchor_; }
    void SetAnchor(const glm::vec2& anchor);
    const glm::vec2& connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(const glm::vec2& anchor);
    float breakForce() const { return breakForce_; }
    void SetBreakForce(float force);
    float breakTorque() const { return breakTorque_; }
    void SetBreakTorque(float torque);

    // Of the last step (N and N*m); zero while the joint does not exist.
    glm::vec2 reactionForce() const;
    float reactionTorque() const;
    // True while the joint exists in the world.
    bool isConnected() const { return joint_ != nullptr; }

    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

protected:
    Joint2D() = default;
    // Makes the joint between `connected` (body A: the connected body or the world's ground) and
    // `own` (body B), with both anchors given in those bodies' local spaces.
    virtual b2Joint* CreateJoint(b2World& world, b2Body& connected, b2Body& own, const glm::vec2& connectedAnchor,
                                 const glm::vec2& anchor) = 0;
    // Pushes live settings (motor, limits) to an existing joint.
    virtual void ApplySettings() {}
    void MarkDirty() { dirty_ = true; }
    b2Joint* joint() const { return joint_; }

private:
    friend class PhysicsWorld2D;

    Ref<Rigidbody2D> connectedBody_;
    bool hasConnectedBody_ = false;  // set to a body (which may since have been destroyed)
    bool enableCollision_ = false;
    bool autoConfigureConnectedAnchor_ = true;
    glm::vec2 anchor_{0.0f};
    glm::vec2 connectedAnchor_{0.0f};
    float breakForce_ = std::numeric_limits<float>::infinity();
    float breakTorque_ = std::numeric_limits<float>::infinity();

    bool registered_ = false;
    bool dirty_ = true;
    bool broken_ = false;
    b2Joint* joint_ = nullptr;
    float invDt_ = 50.0f;
};

}  // namespace engine
