/*
 * Simulates the water with a displacement and a speed for each column. Ripples change only speeds,
 * the physics step turns speeds into displacements, and the late frame copies those into the
 * polygon's outline. Creation, ripples and the physics step first bring the arrays to the column
 * count, so a ripple may come before the first step.
 */
#include "minigames/common/WaterSurface2D.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

void WaterSurface2D::EnsureColumns() {
    const size_t count = static_cast<size_t>(std::max(2, columns));
    // Without this return every step would flatten the water, as a resize clears all motion. The
    // minimum of two columns keeps the divisions by count - 1 valid.
    if (height_.size() == count) return;
    height_.assign(count, 0.0f);
    speed_.assign(count, 0.0f);
    pass_.assign(count, 0.0f);
}

void WaterSurface2D::OnCreated() {
    EnsureColumns();
    auto& shape = gameObject().AddComponent<engine::ShapeRenderer>();
    shape.shape = engine::ShapeKind::Polygon;
    shape.color = color;
    shape.sortingOrder = sortingOrder;
    shape_ = &shape;
    OnLateFrame();
}

int WaterSurface2D::ColumnAt(float worldX) const {
    const float left = transform().position().x - 0.5f * width;
    const float u = (worldX - left) / std::max(width, 1e-4f);
    // The negated test also turns a NaN position into -1. With the default sizes and the object at
    // x 0, worldX 4.8 gives u = 0.75 and column lround(47.25) = 47.
    if (!(u >= 0.0f && u <= 1.0f)) return -1;
    const int count = std::max(2, columns);
    return std::clamp(static_cast<int>(std::lround(u * static_cast<float>(count - 1))), 0, count - 1);
}

bool WaterSurface2D::CreateRipple(glm::vec2 worldPosition, const Ripple& ripple) {
    EnsureColumns();
    const int column = ColumnAt(worldPosition.x);
    // Checked before any write, because a NaN or infinite speed would stay in its column and
    // spread to the neighbours.
    if (column < 0 || !std::isfinite(ripple.strength)) return false;
    const float push = (ripple.pullWaterDown ? -1.0f : 1.0f) * ripple.strength * speedPerStrength;
    speed_[static_cast<size_t>(column)] += push;
    if (ripple.smoothRipple) {
        // The cap below 1 makes the shares shrink. With the defaults push is -3, so the neighbours
        // on each side get -1.5, -0.75 and so on, for 11 columns.
        const float factor = std::clamp(ripple.smoothingFactor, 0.0f, 0.95f);
        float share = factor;
        for (int k = 1; share * std::abs(push) > 1e-3f && k < static_cast<int>(speed_.size()); ++k) {
            if (column - k >= 0) speed_[static_cast<size_t>(column - k)] += push * share;
            if (column + k < static_cast<int>(speed_.size())) speed_[static_cast<size_t>(column + k)] += push * share;
            share *= factor;
        }
    }
    if (ripple.playSoundEffect && splashSound) {
        engine::AudioSource::PlayClipAtPoint(splashSound, {worldPosition, -10.0f}, std::min(1.0f, ripple.strength));
    }
    if (ripple.playParticleEffect && splashTemplate) {
        engine::Instantiate(*splashTemplate, *gameObject().scene(), glm::vec3(worldPosition.x, SurfaceHeightAt(worldPosition.x), 0.0f));
    }
    return true;
}

float WaterSurface2D::SurfaceHeightAt(float worldX) const {
    const float rest = transform().position().y;
    const int column = ColumnAt(worldX);
    if (column < 0 || height_.empty()) return rest;
    return rest + height_[static_cast<size_t>(column)];
}

void WaterSurface2D::OnPhysicsStep() {
    EnsureColumns();
    const float dt = engine::Time::fixedDeltaTime();
    const size_t n = height_.size();
    for (size_t i = 0; i < n; ++i) {
        const float accel = -stiffness * height_[i] - damping * speed_[i];
        speed_[i] += accel * dt;
        // Uses the speed just updated, which keeps a spring steadier than stepping with the old
        // one.
        height_[i] += speed_[i] * dt;
    }
    // Neighbours pull each other towards a common level.
    for (size_t i = 0; i < n; ++i) {
        float pull = 0.0f;
        if (i > 0) pull += height_[i - 1] - height_[i];
        if (i + 1 < n) pull += height_[i + 1] - height_[i];
        pass_[i] = spread * pull;
    }
    for (size_t i = 0; i < n; ++i) speed_[i] += pass_[i] * stiffness * dt;
}

void WaterSurface2D::OnLateFrame() {
    engine::ShapeRenderer* shape = shape_.get();
    if (!shape) return;
    const size_t n = height_.size();
    std::vector<glm::vec2> points;
    points.reserve(n + 2);
    const float half = 0.5f * width;
    for (size_t i = 0; i < n; ++i) {
        const float x = -half + width * static_cast<float>(i) / static_cast<float>(n - 1);
        points.push_back({x, height_[i]});
    }
    // The surface runs left to right, so the bottom corners follow right to left to close the
    // outline in order.
    points.push_back({half, -depth});
    points.push_back({-half, -depth});
    shape->points = std::move(points);
    shape->color = color;
}

}  // namespace Fizzmoor::Common
