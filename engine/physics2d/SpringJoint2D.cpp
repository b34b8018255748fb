/*
 * Builds a Box2D distance joint between two anchors and turns frequency and damping ratio into its
 * stiffness and damping. Distance and frequency shape the definition made in CreateJoint, so
 * changing them marks the joint dirty, while a new damping ratio goes straight to the live joint
 * through ApplySettings.
 */
#include "engine/physics2d/SpringJoint2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine {

void SpringJoint2D::SetDistance(float distance) {
    if (!std::isfinite(distance)) return;
    distance_ = std::max(distance, 0.0f);
    MarkDirty();
}

void SpringJoint2D::SetAutoConfigureDistance(bool automatic) {
    autoConfigureDistance_ = automatic;
    MarkDirty();
}

void SpringJoint2D::SetFrequency(float hertz) {
    if (!std::isfinite(hertz)) return;
    frequency_ = std::max(hertz, 0.0f);
    MarkDirty();
}

void SpringJoint2D::SetDampingRatio(float ratio) {
    if (!std::isfinite(ratio)) return;
    dampingRatio_ = std::clamp(ratio, 0.0f, 1.0f);
    ApplySettings();
}

b2Joint* SpringJoint2D::CreateJoint(b2World& world, b2Body& connected, b2Body& own, const glm::vec2& connectedAnchor,
                                    const glm::vec2& anchor) {
    b2DistanceJointDef def;
    def.bodyA = &connected;
    def.bodyB = &own;
    def.localAnchorA.Set(connectedAnchor.x, connectedAnchor.y);
    def.localAnchorB.Set(anchor.x, anchor.y);
    if (autoConfigureDistance_) {
        // Replaces a distance set by hand: anchors at world (0, 0) and (3, 4) store 5.
        distance_ = (own.GetWorldPoint(def.localAnchorB) - connected.GetWorldPoint(def.localAnchorA)).Length();
    }
    def.length = std::max(distance_, b2_linearSlop);
    // A spring may stretch freely. At 0 Hz the equal limits hold the length, so the rod needs no
    // stiffness.
    if (frequency_ > 0.0f) {
        def.minLength = 0.0f;
        def.maxLength = FLT_MAX;
    } else {
        def.minLength = def.maxLength = def.length;
    }
    def.collideConnected = enableCollision();
    // Cast to the base first, so the stored address is that of the Joint2D part.
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Joint2D*>(this));
    return world.CreateJoint(&def);
}

void SpringJoint2D::ApplySettings() {
    auto* spring = static_cast<b2DistanceJoint*>(joint());
    if (!spring) return;
    float stiffness = 0.0f;
    float damping = 0.0f;
    if (frequency_ > 0.0f) b2LinearStiffness(stiffness, damping, frequency_, dampingRatio_, spring->GetBodyA(), spring->GetBodyB());
    spring->SetStiffness(stiffness);
    spring->SetDamping(damping);
}

}  // namespace engine
