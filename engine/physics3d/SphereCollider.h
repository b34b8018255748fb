#pragma once

#include "engine/physics3d/Collider3D.h"

namespace engine {

// A sphere of `radius` metres, scaled by the largest of the object's scales.
class SphereCollider : public Collider3D {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale, std::string& error) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
