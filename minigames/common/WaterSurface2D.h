#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class AudioClip;
class ShapeRenderer;
}  // namespace engine

namespace Fizzmoor::Common {

// A 2D water surface: a row of spring columns across `width` (centred on the object, the still
// surface at the object's y) that settle back after a ripple and pass their motion to their
// neighbours; drawn as one polygon down to `depth` below the still surface. Ripples are raised
// by CreateRipple (scripted ripples); the surface moves in the physics step.
class WaterSurface2D : public engine::Component {
public:
    struct Ripple {
        float strength = 0.5f;
        // The ripple pushes the surface down (else it lifts it).
        bool pullWaterDown = true;
        bool playSoundEffect = false;
        bool playParticleEffect = false;
        // Neighbouring columns take part, each `smoothingFactor` times its inner neighbour.
        bool smoothRipple = true;
        float smoothingFactor = 0.5f;
    };

    float width = 19.2f;
    float depth = 2.0f;
    int columns = 64;
    // Spring pull back to rest (1/s^2), damping (1/s) and the share passed to neighbours per step.
    float stiffness = 60.0f;
    float damping = 1.5f;
    float spread = 0.2f;
    // Speed (units/s) given to the struck column per unit of ripple strength.
    float speedPerStrength = 6.0f;
    engine::Color color = engine::Color::FromBytes(60, 140, 220, 200);
    int sortingOrder = 4;
    std::shared_ptr<engine::AudioClip> splashSound;
    std::optional<engine::Prefab> splashTemplate;

    // One ripple at a world position; a point outside the surface's span does nothing.
    // False when nothing was disturbed.
    bool CreateRipple(glm::vec2 worldPosition, const Ripple& ripple);
    // World y of the surface above `worldX` (the still surface outside the span).
    float SurfaceHeightAt(float worldX) const;
    const std::vector<float>& displacements() const { return height_; }
    const std::vector<float>& speeds() const { return speed_; }
    int ColumnAt(float worldX) const;

    void OnCreated() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

private:
    void EnsureColumns();

    std::vector<float> height_;
    std::vector<float> speed_;
    std::vector<float> pass_;
    engine::Ref<engine::ShapeRenderer> shape_;
};

}  // namespace Fizzmoor::Common
