/*
 * Records where the blade stands when an overlap begins and, when one ends, cuts the object along
 * the line between the two positions. That line becomes a plane in the object's space for Slicer;
 * once pieces come back, the source is destroyed and the second piece is pushed. The entry
 * position is the state shared by the two callbacks, and it is cleared after a cut.
 */
#include "minigames/slicing/SlicingWeapon.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics3d/Rigidbody.h"
#include "minigames/slicing/Sliceable.h"
#include "minigames/slicing/Slicer.h"

#include <algorithm>

namespace Fizzmoor::Slicing {

void SlicingWeapon::OnOverlapBegan2D(engine::Collider2D&) {
    const glm::vec3 at = transform().position();
    _triggerEnterPosition = glm::vec2(at.x, at.y);
}

void SlicingWeapon::OnOverlapEnded2D(engine::Collider2D& other) {
    engine::GameObject& object = other.gameObject();
    if (!object.GetComponent<Sliceable>() || !_triggerEnterPosition) return;
    const glm::vec3 here = transform().position();
    const glm::vec2 sweep = glm::vec2(here.x, here.y) - *_triggerEnterPosition;
    if (glm::length(sweep) <= 0.0f) return;  // no direction to cut along
    const glm::vec2 d = glm::normalize(sweep);
    const glm::mat3 toWorld(object.transform().localToWorldMatrix());
    // The sweep turned by a quarter: moving right, d = (1, 0) gives (0, -1, 0), which the flip
    // below turns into (0, 1, 0).
    const glm::vec3 normal = glm::transpose(toWorld) * glm::vec3(d.y, -d.x, 0.0f);
    // The blade is tracked in x and y, so the object's own z completes the entry point.
    const glm::vec3 entry{_triggerEnterPosition->x, _triggerEnterPosition->y, object.transform().position().z};
    SlicePlane plane = SlicePlane::Through(object.transform().InverseTransformPoint(entry), normal);
    if (glm::dot(plane.normal, glm::vec3(0.0f, 1.0f, 0.0f)) < 0.0f) plane = plane.Flipped();
    const auto pieces = Slicer::Slice(plane, object);
    if (pieces.empty()) return;
    engine::Destroy(&object);
    _triggerEnterPosition.reset();
    if (pieces.size() < 2) return;
    const float force = _forceAppliedToCut;
    const glm::vec2 push{plane.normal.x + engine::Random::Range(-force, force), plane.normal.y + force};
    if (auto* body = pieces[1]->GetComponent<engine::Rigidbody2D>()) {
        // The impulse as a change of velocity.
        body->SetVelocity(body->velocity() + push / std::max(body->mass(), 1e-3f));
    } else if (auto* body3 = pieces[1]->GetComponent<engine::Rigidbody>()) {
        body3->AddForce(glm::vec3(push, 0.0f), engine::ForceMode::Impulse);
    }
}

}  // namespace Fizzmoor::Slicing
