#pragma once

#include "engine/physics2d/Joint2D.h"
#include "engine/physics2d/JointAngleLimits2D.h"
#include "engine/physics2d/JointMotor2D.h"

namespace engine {

// Lets the body turn about the anchor, optionally driven by a motor and held within angle limits.
class HingeJoint2D : public Joint2D {
public:
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool use);
    const JointMotor2D& motor() const { return motor_; }
    void SetMotor(const JointMotor2D& motor);
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool use);
    const JointAngleLimits2D& limits() const { return limits_; }
    void SetLimits(const JointAngleLimits2D& limits);

    // Degrees and deg/s of the body relative to the connected body.
    float jointAngle() const;
    float jointSpeed() const;

protected:
    b2Joint* CreateJoint(b2World& world, b2Body& connected, b2Body& own, const glm::vec2& connectedAnchor,
                         const glm::vec2& anchor) override;
    void ApplySettings() override;

private:
    bool useMotor_ = false;
    JointMotor2D motor_;
    bool useLimits_ = false;
    JointAngleLimits2D limits_;
};

}  // namespace engine
