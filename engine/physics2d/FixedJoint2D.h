#pragma once

#include "engine/physics2d/Joint2D.h"

namespace engine {

// Holds the two bodies at their relative placement from when it was made; with a frequency above 0
// it gives like a spring.
class FixedJoint2D : public Joint2D {
public:
    float frequency() const { return frequency_; }
    void SetFrequency(float hertz);
    float dampingRatio() const { return dampingRatio_; }
    void SetDampingRatio(float ratio);

protected:
    b2Joint* CreateJoint(b2World& world, b2Body& connected, b2Body& own, const glm::vec2& connectedAnchor,
                         const glm::vec2& anchor) override;
    void ApplySettings() override;

private:
    float frequency_ = 0.0f;
    float dampingRatio_ = 0.0f;
};

}  // namespace engine
