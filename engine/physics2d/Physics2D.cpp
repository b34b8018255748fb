/*
 * Answers overlap and cast queries against the Box2D world and changes the shared 2D settings. A
 * query first collects fixtures whose boxes meet the search area, filters them by layer and
 * trigger setting, then tests the real shapes; a ray instead filters fixtures as Box2D reports
 * them. Hits are turned back into colliders, with ties settled by instance id so results don't
 * depend on Box2D's order. Without a world, queries find nothing. Changes to collision filtering
 * also ask an existing world to refilter.
 */
#include "engine/physics2d/Physics2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2DSettings.h"
#include "engine/physics2d/PhysicsWorld2D.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <box2d/box2d.h>
#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

Collider2D* Physics2DColliderOf(b2Fixture* fixture) {
    // Relies on the fixture's user data holding the address of the Collider2D itself.
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

bool Accepts(b2Fixture* fixture, uint32_t layerMask) {
    Collider2D* collider = Physics2DColliderOf(fixture);
    // The collider is checked first because the layer is read from it below. Fixtures on a
    // disabled body are passed over.
    if (!collider || !fixture->GetBody()->IsEnabled()) return false;
    if (fixture->IsSensor() && !Physics2DSettings::Get().queriesHitTriggers) return false;
    const int layer = collider->gameObject().layer();
    // The range test comes before the shift, which is undefined for a negative count or one of 32
    // and above. Layer 3 passes with mask 8, since 8 >> 3 is 1.
    return layer >= 0 && layer < 32 && ((layerMask >> layer) & 1u);
}

bool Finite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Gathers candidates by bounding box alone; callers still have to test the exact shape.
struct Candidates : b2QueryCallback {
    explicit Candidates(uint32_t mask) : layerMask(mask) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (Accepts(fixture, layerMask)) found.push_back(fixture);
        // True tells Box2D to go on; false would end the search at this fixture.
        return true;
    }
    uint32_t layerMask;
    std::vector<b2Fixture*> found;
};

std::vector<b2Fixture*> Query(const b2AABB& box, uint32_t layerMask) {
    Candidates candidates(layerMask);
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->world().QueryAABB(&candidates, box);
    return candidates.found;
}

bool CircleTouches(b2Fixture* fixture, const b2CircleShape& circle) {
    const b2Shape* shape = fixture->GetShape();
    // The circle's centre is already in world coordinates, so its transform is the identity, while
    // the fixture's shape needs its body's.
    b2Transform origin;
    origin.SetIdentity();
    for (int32 child = 0; child < shape->GetChildCount(); ++child) {
        if (b2TestOverlap(shape, child, &circle, 0, fixture->GetBody()->GetTransform(), origin)) return true;
    }
    return false;
}

// Colliders of the fixtures, unique, by instance id.
std::vector<Collider2D*> Sorted(const std::vector<b2Fixture*>& fixtures) {
    std::vector<Collider2D*> out;
    for (b2Fixture* fixture : fixtures) out.push_back(Physics2DColliderOf(fixture));
    // Sorting also brings repeats together, which std::unique needs. A collider cut into several
    // polygons can hit more than once but is listed once.
    std::sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) { return a->instanceId() < b->instanceId(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<Collider2D*> OverlapCircleSorted(const glm::vec2& point, float radius, uint32_t layerMask) {
    if (!Finite(point) || !std::isfinite(radius) || radius < 0.0f) return {};
    b2CircleShape circle;
    circle.m_p.Set(point.x, point.y);
    // A zero radius is allowed and becomes a tiny circle, in effect a point.
    circle.m_radius = std::max(radius, 1e-6f);
    b2AABB box;
    box.lowerBound.Set(point.x - radius, point.y - radius);
    box.upperBound.Set(point.x + radius, point.y + radius);
    std::vector<b2Fixture*> hits;
    for (b2Fixture* fixture : Query(box, layerMask)) {
        if (CircleTouches(fixture, circle)) hits.push_back(fixture);
    }
    return Sorted(hits);
}

RaycastHit2D MakeHit(b2Fixture* fixture, const glm::vec2& point, const glm::vec2& normal, float distance, float length) {
    RaycastHit2D hit;
    hit.collider = Physics2DColliderOf(fixture);
    hit.rigidbody = hit.collider->attachedRigidbody();
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    // Distance 2 along a cast of 8 gives 0.25. A cast of no length gives 0 instead of dividing by
    // zero.
    hit.fraction = length > 0.0f ? distance / length : 0.0f;
    return hit;
}

bool Closer(const RaycastHit2D& candidate, const RaycastHit2D& best) {
    // A best hit without a collider means nothing has been found yet, so the first candidate wins.
    if (!best.collider) return true;
    if (candidate.distance != best.distance) return candidate.distance < best.distance;
    return candidate.collider->instanceId() < best.collider->instanceId();
}

}  // namespace

glm::vec2 Physics2D::gravity() { return Physics2DSettings::Get().gravity; }

void Physics2D::SetGravity(const glm::vec2& gravity) {
    // A non-finite vector is ignored and the old gravity stays.
    if (Finite(gravity)) Physics2DSettings::Get().gravity = gravity;
}

bool Physics2D::queriesHitTriggers() { return Physics2DSettings::Get().queriesHitTriggers; }
void Physics2D::SetQueriesHitTriggers(bool hit) { Physics2DSettings::Get().queriesHitTriggers = hit; }

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // Keeps both shifts and both array accesses in range; a bad layer changes nothing.
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return;
    auto& masks = Physics2DSettings::Get().collisionMasks;
    const auto bit1 = 1u << layer1;
    const auto bit2 = 1u << layer2;
    auto& mask1 = masks[static_cast<size_t>(layer1)];
    auto& mask2 = masks[static_cast<size_t>(layer2)];
    // Both masks change so the rule reads the same from either side: ignoring 1 and 3 clears bit 3
    // in mask 1 and bit 1 in mask 3. For a layer with itself, the second line repeats the first.
    mask1 = ignore ? (mask1 & ~bit2) : (mask1 | bit2);
    mask2 = ignore ? (mask2 & ~bit1) : (mask2 | bit1);
    // Existing contacts were judged by the old masks, so the world is asked to filter again.
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->Refilter(nullptr);
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
    return !Physics2DSettings::Get().LayersCollide(layer1, layer2);
}

void Physics2D::IgnoreCollision(Collider2D& collider1, Collider2D& collider2, bool ignore) {
    auto& pairs = Physics2DSettings::Get().ignoredPairs;
    const uint64_t key = Physics2DSettings::PairKey(collider1.instanceId(), collider2.instanceId());
    // A failed insert means the pair was already ignored, and an erase count of 0 that it was not.
    // Either way nothing changed, so no refilter is needed.
    if (ignore ? !pairs.insert(key).second : pairs.erase(key) == 0) return;
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) {
        world->Refilter(&collider1);
        world->Refilter(&collider2);
    }
}

bool Physics2D::GetIgnoreCollision(const Collider2D& collider1, const Collider2D& collider2) {
    return Physics2DSettings::Get().ignoredPairs.count(
               Physics2DSettings::PairKey(collider1.instanceId(), collider2.instanceId())) != 0;
}

void Physics2D::ResetSettings() {
    Physics2DSettings& settings = Physics2DSettings::Get();
    settings.gravity = {0.0f, -9.81f};
    settings.queriesHitTriggers = true;
    // Setting every bit lets each layer collide with each other layer again. Pairs ignored through
    // IgnoreCollision are not touched here.
    settings.collisionMasks.fill(~0u);
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->Refilter(nullptr);
}

Collider2D* Physics2D::OverlapCircle(const glm::vec2& point, float radius, uint32_t layerMask) {
    std::vector<Collider2D*> hits = OverlapCircleSorted(point, radius, layerMask);
    // The first entry has the lowest instance id; it need not be the nearest collider.
    return hits.empty() ? nullptr : hits.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(const glm::vec2& point, float radius, uint32_t layerMask) {
    return OverlapCircleSorted(point, radius, layerMask);
}

int Physics2D::OverlapCircleNonAlloc(const glm::vec2& point, float radius, std::span<Collider2D*> results,
                                     uint32_t layerMask) {
    std::vector<Collider2D*> hits = OverlapCircleSorted(point, radius, layerMask);
    // Hits that don't fit are dropped: 5 hits and room for 3 write the three lowest ids and return
    // 3.
    const size_t count = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), count, results.begin());
    return static_cast<int>(count);
}

Collider2D* Physics2D::OverlapPoint(const glm::vec2& point, uint32_t layerMask) {
    if (!Finite(point)) return nullptr;
    b2AABB box;
    // The small margin only widens the candidate search; TestPoint below decides with the exact
    // point. An edge has no inside, so it is never reported.
    box.lowerBound.Set(point.x - 1e-4f, point.y - 1e-4f);
    box.upperBound.Set(point.x + 1e-4f, point.y + 1e-4f);
    std::vector<b2Fixture*> hits;
    for (b2Fixture* fixture : Query(box, layerMask)) {
        if (fixture->TestPoint(b2Vec2(point.x, point.y))) hits.push_back(fixture);
    }
    std::vector<Collider2D*> sorted = Sorted(hits);
    return sorted.empty() ? nullptr : sorted.front();
}

RaycastHit2D Physics2D::CircleCast(const glm::vec2& origin, float radius, const glm::vec2& direction, float distance,
                                   uint32_t layerMask) {
    if (!Finite(origin) || !Finite(direction) || !std::isfinite(radius) || radius < 0.0f || std::isnan(distance)) return {};
    const float length = glm::length(direction);
    // An infinite length would spoil the end point: direction (1, 0) times infinity gives NaN in
    // y. A long finite cast stands in for it.
    if (!std::isfinite(distance)) distance = 1e6f;
    distance = std::max(distance, 0.0f);
    const glm::vec2 unit = length > 0.0f ? direction / length : glm::vec2(0.0f);
    // Without a direction there is no sweep, and the call becomes an overlap test at the origin.
    if (length <= 0.0f) distance = 0.0f;
    const glm::vec2 end = origin + unit * distance;
    b2AABB box;
    // The box covers the circle at both ends and so the whole path: radius 1 moved 10 to the right
    // from (0, 0) spans (-1, -1) to (11, 1).
    box.lowerBound.Set(std::min(origin.x, end.x) - radius, std::min(origin.y, end.y) - radius);
    box.upperBound.Set(std::max(origin.x, end.x) + radius, std::max(origin.y, end.y) + radius);

    b2CircleShape circle;
    circle.m_p.Set(origin.x, origin.y);
    circle.m_radius = std::max(radius, 1e-6f);
    RaycastHit2D best;
    for (b2Fixture* fixture : Query(box, layerMask)) {
        // A circle that already touches at the start counts as a hit at distance 0, with the
        // normal set against the motion. It is handled before the sweep, which needs shapes that
        // start apart to find a surface normal.
        if (CircleTouches(fixture, circle)) {
            RaycastHit2D hit = MakeHit(fixture, origin, -unit, 0.0f, distance);
            if (Closer(hit, best)) best = hit;
            continue;
        }
        if (distance <= 0.0f) continue;
        const b2Shape* shape = fixture->GetShape();
        for (int32 child = 0; child < shape->GetChildCount(); ++child) {
            b2ShapeCastInput input;
            input.proxyA.Set(shape, child);
            input.proxyB.Set(&circle, 0);
            input.transformA = fixture->GetBody()->GetTransform();
            // The circle carries its world position in its centre, so only translationB moves it,
            // while the fixture stays still.
            input.transformB.SetIdentity();
            input.translationB.Set(unit.x * distance, unit.y * distance);
            b2ShapeCastOutput output;
            if (!b2ShapeCast(&output, &input)) continue;
            // Lambda is the share of the sweep covered at contact: 0.25 of 8 is 2.
            const float travelled = output.lambda * distance;
            RaycastHit2D hit = MakeHit(fixture, {output.point.x, output.point.y}, {output.normal.x, output.normal.y},
                                       travelled, distance);
            // Tested for each child, as one shape may have several and the first reported need not
            // be the nearest.
            if (Closer(hit, best)) best = hit;
        }
    }
    return best;
}

RaycastHit2D Physics2D::Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance, uint32_t layerMask) {
    PhysicsWorld2D* world = PhysicsWorld2D::Current();
    const float length = glm::length(direction);
    // Written as a negated comparison so that a NaN length fails too. Unlike CircleCast, a zero
    // direction is simply a miss.
    if (!world || !Finite(origin) || !Finite(direction) || !(length > 0.0f) || std::isnan(distance)) return {};
    if (!std::isfinite(distance)) distance = 1e6f;
    // Box2D needs a ray with some length.
    if (distance <= 0.0f) return {};
    const glm::vec2 unit = direction / length;
    struct Closest : b2RayCastCallback {
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            // Returning -1 makes Box2D skip this fixture and carry on with the ray unchanged.
            if (!Accepts(fixture, mask)) return -1.0f;
            // Here length is the callback's own member, set to the cast distance below, not the
            // length of the direction vector outside.
            RaycastHit2D hit = MakeHit(fixture, {point.x, point.y}, {normal.x, normal.y}, fraction * length, length);
            if (Closer(hit, best)) best = hit;
            // Cuts the ray at this hit, so Box2D need not look farther. Fixtures at the same
            // distance may still be reported, and Closer settles those.
            return fraction;
        }
        uint32_t mask = 0;
        float length = 0.0f;
        RaycastHit2D best;
    } callback;
    callback.mask = layerMask;
    callback.length = distance;
    const glm::vec2 end = origin + unit * distance;
    world->world().RayCast(&callback, b2Vec2(origin.x, origin.y), b2Vec2(end.x, end.y));
    // If nothing was accepted, the hit still has no collider, which is how a caller recognises a
    // miss.
    return callback.best;
}

}  // namespace engine
