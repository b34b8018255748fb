#pragma once

#include "engine/physics2d/Joint2D.h"

namespace engine {

// Pulls the anchors towards `distance` apart like a spring of `frequency` Hz (0: a rigid rod).
class SpringJoint2D : public Joint2D {
public:
    float distance() const { return distance_; }
    void SetDistance(float distance);
    // With it, the distance is taken from the anchors when the joint is made.
    bool autoConfigureDistance() const { return autoConfigureDistance_; }
    void SetAutoConfigureDistance(bool automatic);
    float frequency() const { return frequency_; }
    void SetFrequency(float hertz);
    float dampingRatio() const { return dampingRatio_; }
    void SetDampingRatio(float ratio);

protected:
    b2Joint* CreateJoint(b2World& world, b2Body& connected, b2Body& own, const glm::vec2& connectedAnchor,
                         const glm::vec2& anchor) override;
    void ApplySettings() override;

private:
    float distance_ = 1.0f;
    bool autoConfigureDistance_ = true;
    float frequency_ = 1.0f;
    float dampingRatio_ = 0.0f;
};

}  // namespace engine
