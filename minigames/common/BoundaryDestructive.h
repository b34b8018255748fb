#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/CustomLabel.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// A 2D boundary that removes what touches it: an object with an IDestructibleObject is told and
// removes itself, any other object is destroyed. The labels of a removed object that carries a
// CustomLabel are reported with the first contact point. Objects tagged "Boundary" or with a tag in
// ignoredTags are left alone. The object is the touching collider's body object (its own when it
// has no body), so a basket made of several colliders counts as one. Main thread.
class BoundaryDestructive : public engine::Component {
public:
    static constexpr const char* kBoundaryTag = "Boundary";

    // (a copy of the removed object's labels, first contact point (x, y, 0)).
    engine::Event<std::vector<CustomLabel::Key>, glm::vec3> destroyedObjectLabels;
    std::vector<std::string> ignoredTags;

    void OnContactBegan2D(const engine::Collision2D& collision) override;

    // The object a contact with `collider` is about: its body's object, or its own.
    static engine::GameObject& ContactObject(engine::Collider2D& collider);
};

}  // namespace Fizzmoor::Common
