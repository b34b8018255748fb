#pragma once

#include "engine/physics3d/ContactPoint3D.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {

class Collider3D;
class GameObject;
class Rigidbody;

// A solid 3D contact as delivered to one side's components. `collider`, `rigidbody` and
// `gameObject` are the other side's (compare its tag through gameObject). Valid only during the
// callback.
struct Collision3D {
    Collider3D* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // nullptr for a static collider
    GameObject* gameObject = nullptr;
    // The receiving side's own collider.
    Collider3D* thisCollider = nullptr;
    std::vector<ContactPoint3D> contacts;
    // Total impulse of the step's solve, along the normals, pushing this side.
    glm::vec3 impulse{0.0f};
    // Velocity of the other body relative to this one (m/s).
    glm::vec3 relativeVelocity{0.0f};

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint3D& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
