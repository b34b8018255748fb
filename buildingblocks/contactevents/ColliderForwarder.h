#pragma once

#include "engine/core/Component.h"

#include <functional>

namespace engine {
struct Collision3D;
class Collider3D;
}  // namespace engine

namespace Fizzmoor::Common {

// The 3D twin of Collider2DForwarder: 3D contacts and overlaps that begin go to the callbacks
// the owning component sets.
class ColliderForwarder : public engine::Component {
public:
    std::function<void(const engine::Collision3D&)> onCollisionEnter;
    std::function<void(engine::Collider3D&)> onTriggerEnter;

    void OnContactBegan3D(const engine::Collision3D& collision) override {
        if (onCollisionEnter) onCollisionEnter(collision);
    }
    void OnOverlapBegan3D(engine::Collider3D& other) override {
        if (onTriggerEnter) onTriggerEnter(other);
    }
};

}  // namespace Fizzmoor::Common
