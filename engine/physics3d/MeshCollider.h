#pragma once

#include "engine/physics3d/Collider3D.h"

#include <vector>

namespace engine {

// The convex hull of a mesh's vertices (object-local).
class MeshCollider : public Collider3D {
public:
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    void SetVertices(std::vector<glm::vec3> vertices);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale, std::string& error) const override;

private:
    std::vector<glm::vec3> vertices_;
};

}  // namespace engine
