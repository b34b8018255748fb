#pragma once

#include "engine/core/Ref.h"
#include "engine/physics2d/ContactPoint2D.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;

namespace engine {

class Collider2D;
class FrameLoop;
class Joint2D;
class Rigidbody2D;

// The 2D world behind the components: made when the first 2D physics component becomes active,
// ended when the last is gone. It steps in the fixed step at kStepOrder (before the components'
// OnPhysicsStep) with Time::fixedDeltaTime:
//   1. transforms into bodies (moved objects are teleported), shapes and joints rebuilt where changed;
//   2. one world step; contacts and triggers are recorded, never delivered, inside it;
//   3. bodies into transforms; joints over their break force are removed;
//   4. callbacks delivered (trigger overlaps of kinematic bodies with static or kinematic ones, which
//      the world itself never pairs, are found by a query pass after the step): begins, then stays (every step a pair touches, the first included), then
//      ends, then broken joints; within each, by the pair's lower then higher collider instance id;
//      to every component of the lower id's collider object first (then of its body's object, when
//      the collider sits on a child), then the other's.
// Objects destroyed inside callbacks stay valid until the end of the frame; bodies are removed
// from the world only outside the world step. Main-thread type.
class PhysicsWorld2D {
public:
    static constexpr int kStepOrder = 0;

    explicit PhysicsWorld2D(FrameLoop* loop);
    ~PhysicsWorld2D();
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    // The live world, or nullptr.
    static PhysicsWorld2D* Current();
    // The live world, made (and hooked into the current frame loop) when there is none.
    static PhysicsWorld2D& Acquire();

    // One full step (sync, simulate, write back, callbacks) of `dt` seconds; the frame loop calls it.
    void Step(float dt);

    b2World& world() { return *world_; }
    b2Body& groundBody() { return *ground_; }

    // Called by the components.
    void Register(Rigidbody2D& body);
    void Unregister(Rigidbody2D& body);
    void Register(Collider2D& collider);
    void Unregister(Collider2D& collider);
    void Register(Joint2D& joint);
    void Unregister(Joint2D& joint);
    void EnsureBody(Rigidbody2D& body);
    void DestroyBody(Rigidbody2D& body);
    void RebuildShapes(Collider2D& collider);
    void DestroyShapes(Collider2D& collider);
    void DestroyJoint(Joint2D& joint);
    // Re-runs the collision filter on every contact of `collider` (every fixture when null).
    void Refilter(Collider2D* collider);
    void ApplyMass(Rigidbody2D& body);
    // Wakes the bodies touching `collider`, so their contacts are looked at again in the next step.
    void WakeTouching(Collider2D& collider);

private:
    struct Listener;

    // Contact bookkeeping, called by the world's listeners inside the world step.
    struct Event {
        enum class Kind { Begin, Stay, End } kind = Kind::Begin;
        bool trigger = false;
        Ref<Collider2D> a, b;  // a: lower instance id
        int aId = 0, bId = 0;
        // Points with normals from a to b.
        std::vector<ContactPoint2D> points;
        glm::vec2 relativeVelocity{0.0f};  // of b relative to a
        bool enabled = true;
        int64_t sequence = 0;
    };
    void OnBeginContact(b2Contact& contact);
    void OnEndContact(b2Contact& contact);
    void OnPreSolve(b2Contact& contact);
    void OnPostSolve(b2Contact& contact, const float* normalImpulses, const float* tangentImpulses, int count);
    void OnFixtureGone(b2Fixture& fixture);
    void OnJointGone(Joint2D& joint);
    bool ShouldCollide(b2Fixture& a, b2Fixture& b) const;

    void SyncIn(float dt);
    void SyncOut();
    void CheckJoints(float dt);
    void CollectStays();
    void CollectUnsimulatedOverlaps();
    void Deliver();
    void FillPoints(b2Contact& contact, Event& event, bool flip) const;
    static Event MakeEvent(b2Contact& contact, Event::Kind kind, bool& flipped);

    FrameLoop* loop_;
    int hook_ = 0;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Joint2D*> joints_;
    uint64_t structure_ = 1;  // bumped when bodies come and go, so colliders re-home
    bool stepping_ = false;
    bool delivering_ = false;

    std::vector<Event> events_;
    std::unordered_map<b2Contact*, size_t> begun_;  // contact -> index in events_, this step
    std::unordered_set<b2Contact*> passThrough_;    // disabled by an effector until they end
    std::unordered_map<b2Contact*, uint64_t> decided_;  // -> the effectors' settings versions then
    std::vector<Ref<Joint2D>> broken_;
    // Trigger overlaps between bodies the world never pairs (kinematic with static or kinematic),
    // found by our own pass after each step: (lower, higher collider id) -> the colliders.
    std::map<std::pair<int, int>, std::pair<Ref<Collider2D>, Ref<Collider2D>>> unsimulated_;
    int64_t sequence_ = 0;
};

}  // namespace engine
