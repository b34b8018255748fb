/*
 * Lets two bodies turn about a shared anchor through a Box2D revolute joint. Settings are stored
 * in degrees and pushed by ApplySettings, which does nothing without a joint, so it must run again
 * once a new one is in place.
 */
#include "engine/physics2d/HingeJoint2D.h"

#include <box2d/box2d.h>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace engine {
namespace {
constexpr float kHingeJoint2DDegToRad = glm::pi<float>() / 180.0f;
}

void HingeJoint2D::SetUseMotor(bool use) {
    useMotor_ = use;
    ApplySettings();
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor) {
    // One bad field refuses the whole motor, so speed and torque stay a matching pair.
    if (!std::isfinite(motor.motorSpeed) || !std::isfinite(motor.maxMotorTorque)) return;
    motor_ = motor;
    ApplySettings();
}

void HingeJoint2D::SetUseLimits(bool use) {
    useLimits_ = use;
    ApplySettings();
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits) {
    if (!std::isfinite(limits.min) || !std::isfinite(limits.max)) return;
    limits_ = limits;
    ApplySettings();
}

float HingeJoint2D::jointAngle() const {
    auto* hinge = static_cast<b2RevoluteJoint*>(joint());
    // Box2D works in radians; dividing by the factor turns the result back into degrees.
    return hinge ? hinge->GetJointAngle() / kHingeJoint2DDegToRad : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
    auto* hinge = static_cast<b2RevoluteJoint*>(joint());
    return hinge ? hinge->GetJointSpeed() / kHingeJoint2DDegToRad : 0.0f;
}

b2Joint* HingeJoint2D::CreateJoint(b2World& world, b2Body& connected, b2Body& own, const glm::vec2& connectedAnchor,
                                   const glm::vec2& anchor) {
    b2RevoluteJointDef def;
    def.bodyA = &connected;
    def.bodyB = &own;
    def.localAnchorA.Set(connectedAnchor.x, connectedAnchor.y);
    def.localAnchorB.Set(anchor.x, anchor.y);
    // Makes the pose at creation angle 0, from which the limits are then measured.
    def.referenceAngle = own.GetAngle() - connected.GetAngle();
    def.collideConnected = enableCollision();
    // Cast to the base first, so that the stored address is that of the Joint2D part.
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Joint2D*>(this));
    return world.CreateJoint(&def);
}

void HingeJoint2D::ApplySettings() {
    auto* hinge = static_cast<b2RevoluteJoint*>(joint());
    if (!hinge) return;
    hinge->EnableMotor(useMotor_);
    hinge->SetMotorSpeed(motor_.motorSpeed * kHingeJoint2DDegToRad);
    // A negative torque counts as 0, a motor without strength.
    hinge->SetMaxMotorTorque(std::max(motor_.maxMotorTorque, 0.0f));
    hinge->EnableLimit(useLimits_);
    // Box2D requires lower <= upper, so swapped limits are put in order: 90 and -45 become -45 to
    // 90.
    const float lower = std::min(limits_.min, limits_.max) * kHingeJoint2DDegToRad;
    const float upper = std::max(limits_.min, limits_.max) * kHingeJoint2DDegToRad;
    hinge->SetLimits(lower, upper);
    // A sleeping body would not respond to the new motor or limits.
    hinge->GetBodyB()->SetAwake(true);
}

}  // namespace engine
