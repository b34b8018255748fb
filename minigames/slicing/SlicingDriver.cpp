/*
 * Takes a blade object's position and up axis into the target's own space, lets Slicer build the
 * pieces there, then destroys the source and pushes the second piece. A missing blade or target is
 * logged and ends the call. Whether the target has a sprite decides between a 2D and a 3D push.
 */
#include "minigames/slicing/SlicingDriver.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics3d/Rigidbody.h"
#include "minigames/slicing/Sliceable.h"
#include "minigames/slicing/Slicer.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Slicing {

void SlicingDriver::SliceWithPlane() {
    engine::GameObject* plane = slicingPlane.get();
    if (!plane) {
        engine::LogError(fmt::format("SlicingDriver on {}: no slicing plane", gameObject().GetSceneObjectPath()));
        return;
    }
    Sliceable* target = objectToSlice.get();
    if (!target) {
        engine::LogError(fmt::format("SlicingDriver on {}: no object to slice", gameObject().GetSceneObjectPath()));
        return;
    }
    engine::GameObject& object = target->gameObject();
    const glm::mat3 toWorld(object.transform().localToWorldMatrix());
    // A normal goes from world to local by the transposed matrix, which keeps it perpendicular
    // under uneven scale: with scale (2, 1, 1), world normal (1, 1, 0) becomes (2, 1, 0).
    const glm::vec3 normal = glm::transpose(toWorld) * plane->transform().up();
    const glm::vec3 point = object.transform().InverseTransformPoint(plane->transform().position());
    SlicePlane cut = SlicePlane::Through(point, normal);
    // Facing up in local space makes the second, negative piece the lower one.
    if (glm::dot(cut.normal, glm::vec3(0.0f, 1.0f, 0.0f)) < 0.0f) cut = cut.Flipped();
    const bool flat = target->Sprite() != nullptr;
    const auto pieces = Slicer::Slice(cut, object);
    if (pieces.empty()) return;  // nothing was cut: the object stays
    engine::Destroy(&object);
    if (pieces.size() < 2) return;
    const float force = _forceAppliedToCut;
    if (!flat) {
        if (auto* body = pieces[1]->GetComponent<engine::Rigidbody>()) {
            body->AddForce(cut.normal + glm::vec3(0.0f, 1.0f, 0.0f) * force, engine::ForceMode::Impulse);
        }
    } else if (auto* body = pieces[1]->GetComponent<engine::Rigidbody2D>()) {
        // The impulse as a change of velocity.
        const glm::vec2 push{cut.normal.x + engine::Random::Range(-force, force), cut.normal.y + force};
        // The floor of 1e-3 avoids a division by zero mass.
        body->SetVelocity(body->velocity() + push / std::max(body->mass(), 1e-3f));
    }
}

}  // namespace Fizzmoor::Slicing
