#pragma once

#include "engine/physics3d/Collider3D.h"

namespace engine {

// A box of `size` metres in the object's local space, before scaling.
class BoxCollider : public Collider3D {
public:
    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& size);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale, std::string& error) const override;

private:
    glm::vec3 size_{1.0f};
};

}  // namespace engine
