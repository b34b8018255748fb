#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <limits>
#include <memory>

class btFixedConstraint;
struct btJointFeedback;

namespace engine {

class PhysicsWorld3D;
class Rigidbody;

// Holds the Rigidbody on its object at its placement relative to `connectedBody` (or to the world
// when null) from when the joint is made, before the step after it is added or changed. After each
// step currentForce is the force the joint applied to its own body; above `breakForce` the joint
// is removed, OnJointBroken3D(force) is delivered to the components of its object with the step's
// other callbacks and the component is destroyed. Destroying the component removes the joint; a
// joint whose connected body is destroyed stays unconnected until another is set.
// Main-thread type.
class FixedJoint : public Component {
public:
    FixedJoint();
    ~FixedJoint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody* body);
    float breakForce() const { return breakForce_; }
    void SetBreakForce(float force);
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    // N, of the last step; zero while the joint does not exist.
    glm::vec3 currentForce() const;
    glm::vec3 currentTorque() const;
    bool isConnected() const { return constraint_ != nullptr; }

    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld3D;

    Ref<Rigidbody> connectedBody_;
    bool hasConnectedBody_ = false;  // set to a body (which may since have been destroyed)
    float breakForce_ = std::numeric_limits<float>::infinity();
    bool enableCollision_ = false;

    bool registered_ = false;
    bool dirty_ = true;
    bool broken_ = false;
    std::unique_ptr<btFixedConstraint> constraint_;
    std::unique_ptr<btJointFeedback> feedback_;
    Rigidbody* builtA_ = nullptr;
    Rigidbody* builtB_ = nullptr;
};

}  // namespace engine
