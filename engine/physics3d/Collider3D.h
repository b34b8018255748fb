#pragma once

#include "engine/core/Component.h"
#include "engine/physics3d/Bounds3D.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

class btCollisionObject;
class btCollisionShape;

namespace engine {

class PhysicsWorld3D;
class Rigidbody;

// Base of the 3D colliders. A solid collider becomes part of the nearest Rigidbody on its object
// or above it; without one it is static. A trigger reports overlaps (begin, stay, end) instead of
// colliding, and follows its object. Shapes take the object's world scale and are rebuilt before
// the next step when it changes. Shapes exist while the component is active and enabled.
// Main-thread type.
class Collider3D : public Component {
public:
    ~Collider3D() override;

    // Shift of the shape in the object's local space (scaled with it).
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger);

    Rigidbody* attachedRigidbody() const;
    bool hasShape() const { return built_; }
    // World bounds of the shape as of the last step or build; empty (at the object) without one.
    Bounds3D bounds() const;

    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

protected:
    Collider3D();
    // Makes the shape with `scale` (the object's world scale) applied, centred on `center`'s
    // scaled position by the caller; or returns an error text (zero size, non-finite values).
    virtual std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale, std::string& error) const = 0;
    void MarkShapeDirty();

private:
    friend class PhysicsWorld3D;

    glm::vec3 center_{0.0f};
    bool isTrigger_ = false;

    bool registered_ = false;
    bool dirty_ = true;
    bool refused_ = false;
    bool built_ = false;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // own object: static or trigger
    Rigidbody* builtFor_ = nullptr;              // compound it is part of
    Rigidbody* rider_ = nullptr;                 // body a trigger follows
    glm::vec3 builtScale_{1.0f};
    uint64_t seenStructure_ = 0;
    uint64_t seenVersion_ = ~0ull;
};

}  // namespace engine
