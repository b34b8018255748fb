#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

namespace engine {
class CircleCollider2D;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Common {

// A circle around one marker object, its radius taken from the marker's circle collider every
// frame; valid while the marker exists and is active. Main thread.
class PoseCircle : public engine::Component {
public:
    engine::Ref<engine::GameObject> poseNode;
    float radius = 0.2f;
    glm::vec3 center{0.0f};
    bool isValid = false;
    engine::Ref<engine::CircleCollider2D> circleCollider;

    glm::vec3 Center() const { return center; }
    float Radius() const { return radius; }
    bool IsValid() const { return isValid; }
    // Centred on `center`, size (2r, 2r, 0) when valid; the empty bounds otherwise.
    engine::Bounds ToBounds() const;

    void UpdateCircle();
    void OnStarted() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
