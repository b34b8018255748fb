#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <glm/vec2.hpp>

#include <optional>

namespace engine {
class TrailRenderer;
}

namespace Fizzmoor::Spells {

// The trail emitter on a hand: while its trail is active it hands its world (x, y) to every
// onPointEmitted listener at most every emissionIntervalSeconds, checked each physics step.
class Tracer : public engine::Component {
public:
    static constexpr const char* kDisableTrailEmission = "DisableTrailEmission";
    static constexpr const char* kDestroyTrail = "DestroyTrail";

    // Made as a child of the tracer by ActivateTrail; holds a TrailRenderer.
    engine::Prefab trailTemplate;
    engine::Ref<engine::TrailRenderer> trail;
    float emissionIntervalSeconds = 0.0025f;
    engine::Event<glm::vec2> onPointEmitted;
    std::optional<double> lastEmissionTime;

    Tracer();

    // The current trail's width; 0 without a trail.
    float thickness() const;

    // A fresh trail (the old trail's renderer goes) and a point at once.
    void ActivateTrail();
    // The trail stops emitting after 0.5 s and is removed after 2 s.
    void DeActivateTrail();
    void EmitWithoutValidation();
    void EmitWithValidation();
    void DisableTrailEmission();
    void DestroyTrail();

    void OnPhysicsStep() override { EmitWithValidation(); }
};

}  // namespace Fizzmoor::Spells
