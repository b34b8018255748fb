#pragma once

#include "engine/core/Component.h"
#include "engine/physics2d/Bounds2D.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld2D;
class Rigidbody2D;

// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on its object or above
// it; without one it is static. Its shapes follow the object's world scale and its placement
// relative to the body, and are rebuilt before the next step when either changes. The collision
// layer is the object's layer. Shapes exist while the component is active and enabled.
// Main-thread type; changes take effect at the next step (queries see them at once).
class Collider2D : public Component {
public:
    ~Collider2D() override;

    // Shift of the shape in the object's local space (scaled with it).
    const glm::vec2& offset() const { return offset_; }
    void SetOffset(const glm::vec2& offset);
    // A trigger reports overlaps instead of colliding.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger);
    // Filtered by a PlatformEffector2D on the same object.
    bool usedByEffector() const { return usedByEffector_; }
    void SetUsedByEffector(bool used) { usedByEffector_ = used; }
    // kg/m^2, used when the body computes its mass from its shapes.
    float density() const { return density_; }
    void SetDensity(float density);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    Rigidbody2D* attachedRigidbody() const;
    // True while the collider has shapes in the world (active, enabled and of valid size).
    bool hasShapes() const { return !fixtures_.empty(); }
    // True when `point` (world) lies inside one of the shapes.
    bool OverlapPoint(const glm::vec2& point) const;
    // World bounds of the shapes where the body was after the last step or build; empty, at the
    // object's position, without shapes.
    Bounds2D bounds() const;
    // The point of the shapes nearest `point` (world); `point` itself when inside, and the object's
    // position without shapes.
    glm::vec2 ClosestPoint(const glm::vec2& point) const;

    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

    // A shape in body space, as the subclasses describe themselves.
    struct Shape {
        enum class Kind { Circle, Polygon, Edge } kind = Kind::Circle;
        std::vector<glm::vec2> points;  // circle: centre; polygon: convex, counter-clockwise; edge: 2
        float radius = 0.0f;
    };
    // Maps the collider's local 2D points into the body's frame.
    struct Frame {
        glm::vec2 scale{1.0f};
        glm::vec2 position{0.0f};
        float angle = 0.0f;  // radians
        glm::vec2 Apply(const glm::vec2& local) const;
    };

protected:
    Collider2D();
    // Appends the shapes for `frame`; returns an error text (the size is zero, a point is not finite)
    // to refuse the collider.
    virtual std::string BuildShapes(const Frame& frame, std::vector<Shape>& out) const = 0;
    // Asks for a rebuild before the next step.
    void MarkShapeDirty();

private:
    friend class PhysicsWorld2D;

    glm::vec2 offset_{0.0f};
    bool isTrigger_ = false;
    bool usedByEffector_ = false;
    float density_ = 1.0f;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;

    // World bookkeeping.
    bool registered_ = false;
    bool dirty_ = true;
    bool refused_ = false;         // last build was refused (logged once until it changes)
    b2Body* body_ = nullptr;       // body the fixtures are on
    bool ownsBody_ = false;        // a static body of its own
    Rigidbody2D* builtFor_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    Frame builtFrame_;
    int builtLayer_ = 0;
    uint64_t seenStructure_ = 0;
    uint64_t seenVersion_ = ~0ull;
};

}  // namespace engine
