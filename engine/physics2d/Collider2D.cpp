/*
 * Holds a collider's settings and answers point queries from the Box2D fixtures made for it.
 * Activation registers the component with the physics world and has its shapes built at once.
 * After that, a change of shape only raises a flag for a later rebuild, while friction and
 * bounciness go straight to the live fixtures. Deactivation gives up the shapes but keeps the
 * registration, which ends on destruction.
 */
#include "engine/physics2d/Collider2D.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/PhysicsWorld2D.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Collider2D::Collider2D() = default;

Collider2D::~Collider2D() {
    // OnDestroyed clears registered_, so the collider isn't unregistered twice; the world itself
    // may already be gone.
    if (registered_ && PhysicsWorld2D::Current()) PhysicsWorld2D::Current()->Unregister(*this);
}

glm::vec2 Collider2D::Frame::Apply(const glm::vec2& local) const {
    const glm::vec2 scaled = local * scale;
    // Order matters: scale, then rotate, then move. Local (1, 0) with scale (2, 1), a quarter turn
    // and position (5, 0) becomes (2, 0), then (0, 2), then (5, 2).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {position.x + c * scaled.x - s * scaled.y, position.y + s * scaled.x + c * scaled.y};
}

void Collider2D::OnActivated() {
    PhysicsWorld2D& world = PhysicsWorld2D::Acquire();
    world.Register(*this);
    registered_ = true;
    world.RebuildShapes(*this);
}

void Collider2D::OnDeactivated() {
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->DestroyShapes(*this);
}

void Collider2D::OnDestroyed() {
    if (registered_ && PhysicsWorld2D::Current()) PhysicsWorld2D::Current()->Unregister(*this);
    registered_ = false;
}

void Collider2D::MarkShapeDirty() {
    dirty_ = true;
    // The new shape may be valid where the last was not, so the old refusal must not stand in its
    // way.
    refused_ = false;
}

void Collider2D::SetOffset(const glm::vec2& offset) {
    offset_ = offset;
    MarkShapeDirty();
}

void Collider2D::SetIsTrigger(bool isTrigger) {
    // Setting the same value again must not cause a rebuild, which would end running contacts.
    if (isTrigger_ == isTrigger) return;
    isTrigger_ = isTrigger;
    MarkShapeDirty();  // remade, so its contacts end as one kind and begin as the other
}

void Collider2D::SetDensity(float density) {
    if (!std::isfinite(density) || density < 0.0f) return;
    density_ = density;
    MarkShapeDirty();
}

void Collider2D::SetFriction(float friction) {
    if (!std::isfinite(friction)) return;
    friction_ = friction;
    // Box2D mixes friction when a contact is created, so contacts that already exist keep their
    // earlier value.
    for (b2Fixture* fixture : fixtures_) fixture->SetFriction(friction);
}

void Collider2D::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness)) return;
    bounciness_ = bounciness;
    for (b2Fixture* fixture : fixtures_) fixture->SetRestitution(bounciness);
}

Rigidbody2D* Collider2D::attachedRigidbody() const { return GetComponentInParent<Rigidbody2D>(); }

bool Collider2D::OverlapPoint(const glm::vec2& point) const {
    for (b2Fixture* fixture : fixtures_) {
        if (fixture->TestPoint(b2Vec2(point.x, point.y))) return true;
    }
    return false;
}

Bounds2D Collider2D::bounds() const {
    Bounds2D out;
    if (fixtures_.empty()) {
        const glm::vec3 position = transform().position();
        out.center = {position.x, position.y};
        return out;
    }
    // The corners start inverted, so the first box replaces both.
    glm::vec2 low(std::numeric_limits<float>::max());
    glm::vec2 high(std::numeric_limits<float>::lowest());
    for (b2Fixture* fixture : fixtures_) {
        const b2Shape* shape = fixture->GetShape();
        // Polygons and edges carry a thin skin; bounds are of the shape as given.
        const float skin = shape->GetType() == b2Shape::e_circle ? 0.0f : shape->m_radius;
        for (int32 child = 0; child < shape->GetChildCount(); ++child) {
            b2AABB box;
            shape->ComputeAABB(&box, fixture->GetBody()->GetTransform(), child);
            low = glm::min(low, glm::vec2(box.lowerBound.x + skin, box.lowerBound.y + skin));
            high = glm::max(high, glm::vec2(box.upperBound.x - skin, box.upperBound.y - skin));
        }
    }
    out.center = (low + high) * 0.5f;
    // A flat edge has no height, and taking off the skin can round it slightly below zero; the
    // clamp keeps extents from going negative.
    out.extents = glm::max((high - low) * 0.5f, glm::vec2(0.0f));
    return out;
}

glm::vec2 Collider2D::ClosestPoint(const glm::vec2& point) const {
    if (fixtures_.empty()) {
        const glm::vec3 position = transform().position();
        return {position.x, position.y};
    }
    if (OverlapPoint(point)) return point;
    const b2Vec2 target(point.x, point.y);
    glm::vec2 best = point;
    float bestDistance = std::numeric_limits<float>::max();
    for (b2Fixture* fixture : fixtures_) {
        const b2Shape* shape = fixture->GetShape();
        for (int32 child = 0; child < shape->GetChildCount(); ++child) {
            b2DistanceInput input;
            input.proxyA.Set(shape, child);
            // The target is a single vertex at its own origin, put in place by transformB.
            input.proxyB.m_buffer[0] = b2Vec2_zero;
            input.proxyB.m_vertices = input.proxyB.m_buffer;
            input.proxyB.m_count = 1;
            input.proxyB.m_radius = 0.0f;
            input.transformA = fixture->GetBody()->GetTransform();
            input.transformB.Set(target, 0.0f);
            // A circle's proxy is just its centre, so the radius must count to reach the rim. For
            // other shapes the radius is the skin and is left out.
            input.useRadii = shape->GetType() == b2Shape::e_circle;
            b2SimplexCache cache;
            // b2Distance reads the cache first; a zero count makes it start afresh.
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            if (output.distance < bestDistance) {
                bestDistance = output.distance;
                best = {output.pointA.x, output.pointA.y};
            }
        }
    }
    return best;
}

}  // namespace engine
