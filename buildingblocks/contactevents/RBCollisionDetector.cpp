/*
 * Passes contacts and overlaps on as events when the other object's labels fit. The four handlers
 * share one filter and keep no state between a begin and its end.
 */
#include "buildingblocks/contactevents/RBCollisionDetector.h"

#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {
namespace {

// Null when the contact names neither an object nor a collider; Accepts then refuses it unless
// both lists are empty.
engine::GameObject* OtherOf(const engine::Collision2D& collision) {
    if (collision.gameObject) return collision.gameObject;
    return collision.collider ? &collision.collider->gameObject() : nullptr;
}

}  // namespace

bool RBCollisionDetector::Accepts(const engine::GameObject* other) const {
    // Comes before the label lookup, so without lists an object lacking an ObjectLabel passes too.
    if (objectLabelsAnd.empty() && objectLabelsOr.empty()) return true;
    const ObjectLabel* labels = other ? other->GetComponent<ObjectLabel>() : nullptr;
    if (!labels) return false;
    if (!objectLabelsAnd.empty() && !labels->HasAllLabels(objectLabelsAnd)) return false;
    if (!objectLabelsOr.empty() && !labels->HasAnyLabel(objectLabelsOr)) return false;
    return true;
}

void RBCollisionDetector::OnContactBegan2D(const engine::Collision2D& collision) {
    if (Accepts(OtherOf(collision))) onCollisionEnter.Invoke(collision);
}

void RBCollisionDetector::OnContactEnded2D(const engine::Collision2D& collision) {
    if (Accepts(OtherOf(collision))) onCollisionExit.Invoke(collision);
}

void RBCollisionDetector::OnOverlapBegan2D(engine::Collider2D& other) {
    if (other.enabled() && Accepts(&other.gameObject())) onTriggerEnter.Invoke(other);
}

// Tested afresh with the labels and enabled state of this moment, whatever the enter decided.
void RBCollisionDetector::OnOverlapEnded2D(engine::Collider2D& other) {
    if (other.enabled() && Accepts(&other.gameObject())) onTriggerExit.Invoke(other);
}

}  // namespace Fizzmoor::Common
