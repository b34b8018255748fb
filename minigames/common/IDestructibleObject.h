#pragma once

namespace engine {
class Collider2D;
}

namespace Fizzmoor::Common {

// What a destructive boundary asks of an object it reaches instead of destroying it: the object
// removes itself in its own way (a basket reports its eggs first, a fish sinks and goes later).
class IDestructibleObject {
public:
    virtual ~IDestructibleObject() = default;
    // `boundary` is the boundary's own 2D collider.
    virtual void OnCollideWithDestructiveBoundary(engine::Collider2D& boundary) = 0;
};

}  // namespace Fizzmoor::Common
