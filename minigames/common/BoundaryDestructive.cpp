/*
 * Clears away objects that touch the boundary. A contact is traced to its body's object and
 * filtered by tag; labels and contact point are then copied, the object is removed or told to
 * remove itself, and the event goes out last, using only the copies.
 */
#include "minigames/common/BoundaryDestructive.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "minigames/common/IDestructibleObject.h"

#include <algorithm>

namespace Fizzmoor::Common {

engine::GameObject& BoundaryDestructive::ContactObject(engine::Collider2D& collider) {
    if (engine::Rigidbody2D* body = collider.attachedRigidbody()) return body->gameObject();
    return collider.gameObject();
}

void BoundaryDestructive::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.collider || !collision.otherCollider) return;
    engine::GameObject& object = ContactObject(*collision.collider);
    // Several colliders of one body can each begin a contact; once the object is being destroyed,
    // the later ones are ignored and its labels are not reported again.
    if (object.IsDestroying()) return;
    const std::string& tag = object.tag();
    if (tag == kBoundaryTag || std::find(ignoredTags.begin(), ignoredTags.end(), tag) != ignoredTags.end()) return;
    // Read before the object may go.
    const CustomLabel* label = object.GetComponent<CustomLabel>();
    std::vector<CustomLabel::Key> labels;
    if (label) labels = label->GetAllLabels();
    const glm::vec3 point = collision.contacts.empty()
                                ? object.transform().position()
                                : glm::vec3(collision.contacts.front().point, 0.0f);
    if (IDestructibleObject* destructible = object.GetComponent<IDestructibleObject>()) {
        destructible->OnCollideWithDestructiveBoundary(*collision.otherCollider);
    } else {
        engine::Destroy(&object);
    }
    // The pointer is only tested for null here, since the component may already be gone.
    if (label) destroyedObjectLabels.Invoke(labels, point);
}

}  // namespace Fizzmoor::Common
