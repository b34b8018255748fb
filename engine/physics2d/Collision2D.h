#pragma once

#include "engine/physics2d/ContactPoint2D.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

// A solid 2D contact as delivered to one side's components. Valid only during the callback.
struct Collision2D {
    // This side.
    Collider2D* otherCollider = nullptr;
    // The other side (the one the callback is about).
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;       // of `collider`; nullptr for a static collider
    Rigidbody2D* otherRigidbody = nullptr;  // of `otherCollider`
    GameObject* gameObject = nullptr;       // of `collider`
    // Every point of the contact. On contact begin they carry the impulses of the step's solve.
    std::vector<ContactPoint2D> contacts;
    // Velocity of the other body relative to this one when the contact began (m/s).
    glm::vec2 relativeVelocity{0.0f};
    // False when a platform effector let the pair pass through.
    bool enabled = true;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint2D& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
