/*
 * Owns the wand's visible trail and reports the wand's position as points for a shape to score.
 * ActivateTrail makes a trail from the template and emits the first point; DeActivateTrail
 * schedules its end in two timed steps, which a new activation cancels.
 */
#include "minigames/spells/Tracer.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/TrailRenderer.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

namespace Fizzmoor::Spells {

Tracer::Tracer() {
    RegisterInvokable(kDisableTrailEmission, [this] { DisableTrailEmission(); });
    RegisterInvokable(kDestroyTrail, [this] { DestroyTrail(); });
}

// Zero while there is no trail.
float Tracer::thickness() const {
    const engine::TrailRenderer* current = trail.get();
    return current ? current->startWidth : 0.0f;
}

void Tracer::ActivateTrail() {
    // A trail still winding down goes at once with its object, so that its pending removal cannot
    // take the new trail with it.
    const bool windingDown = IsInvoking(kDestroyTrail);
    CancelInvoke(kDisableTrailEmission);
    CancelInvoke(kDestroyTrail);
    if (engine::TrailRenderer* old = trail.get()) {
        if (windingDown) {
            engine::Destroy(&old->gameObject());
        } else {
            // With no removal pending, only the renderer goes and its object stays.
            engine::Destroy(old);
        }
    }
    trail = nullptr;
    engine::GameObject& made = engine::Instantiate(trailTemplate, &gameObject());
    made.transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    trail = made.GetComponentInChildren<engine::TrailRenderer>(true);
    if (!trail) {
        engine::LogError(fmt::format("Tracer on {}: the trail template has no TrailRenderer", gameObject().GetSceneObjectPath()));
    }
    // Also sets lastEmissionTime, without which EmitWithValidation emits nothing.
    EmitWithoutValidation();
}

void Tracer::DeActivateTrail() {
    // Drawing goes on for half a second, then the drawn part has 1.5 s to fade before its object
    // is removed.
    Invoke(kDisableTrailEmission, 0.5);
    Invoke(kDestroyTrail, 2.0);
}

void Tracer::EmitWithoutValidation() {
    const glm::vec3 at = transform().position();
    onPointEmitted.Invoke(glm::vec2(at.x, at.y));
    lastEmissionTime = engine::Time::time();
}

void Tracer::EmitWithValidation() {
    if (!lastEmissionTime) return;
    // Limits the rate: a call earlier than the interval after the last point is dropped, not
    // queued.
    if (engine::Time::time() - *lastEmissionTime >= emissionIntervalSeconds) EmitWithoutValidation();
}

void Tracer::DisableTrailEmission() {
    if (engine::TrailRenderer* current = trail.get()) current->emitting = false;
}

void Tracer::DestroyTrail() {
    if (engine::TrailRenderer* current = trail.get()) engine::Destroy(&current->gameObject());
    trail = nullptr;
}

}  // namespace Fizzmoor::Spells
