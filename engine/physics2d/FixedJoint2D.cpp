/*
 * Ties two bodies with a Box2D weld joint, rigid or springy. The setters store their value and
 * push it to the joint if there is one. A new joint starts without the spring settings, so
 * ApplySettings must run once joint() returns it.
 */
#include "engine/physics2d/FixedJoint2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace engine {

void FixedJoint2D::SetFrequency(float hertz) {
    if (!std::isfinite(hertz)) return;
    frequency_ = std::max(hertz, 0.0f);
    ApplySettings();
}

void FixedJoint2D::SetDampingRatio(float ratio) {
    if (!std::isfinite(ratio)) return;
    dampingRatio_ = std::clamp(ratio, 0.0f, 1.0f);
    ApplySettings();
}

b2Joint* FixedJoint2D::CreateJoint(b2World& world, b2Body& connected, b2Body& own, const glm::vec2& connectedAnchor,
                                   const glm::vec2& anchor) {
    b2WeldJointDef def;
    def.bodyA = &connected;
    def.bodyB = &own;
    def.localAnchorA.Set(connectedAnchor.x, connectedAnchor.y);
    def.localAnchorB.Set(anchor.x, anchor.y);
    // The present angle between the bodies becomes the one to hold: 90 and 30 degrees hold 60.
    def.referenceAngle = own.GetAngle() - connected.GetAngle();
    def.collideConnected = enableCollision();
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Joint2D*>(this));
    return world.CreateJoint(&def);
}

void FixedJoint2D::ApplySettings() {
    auto* weld = static_cast<b2WeldJoint*>(joint());
    if (!weld) return;
    float stiffness = 0.0f;
    float damping = 0.0f;
    // At frequency 0 both values stay 0, which Box2D solves as a rigid weld.
    if (frequency_ > 0.0f) b2AngularStiffness(stiffness, damping, frequency_, dampingRatio_, weld->GetBodyA(), weld->GetBodyB());
    weld->SetStiffness(stiffness);
    weld->SetDamping(damping);
}

}  // namespace engine
