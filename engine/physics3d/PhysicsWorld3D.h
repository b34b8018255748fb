#pragma once

#include "engine/core/Ref.h"
#include "engine/physics3d/ContactPoint3D.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btManifoldPoint;
class btSequentialImpulseConstraintSolver;

namespace engine {

class Collider3D;
class FixedJoint;
class FrameLoop;
class Rigidbody;

// The 3D world behind the components: made when the first 3D physics component becomes active,
// ended when the last is gone. It steps in the fixed step at kStepOrder (after the 2D world,
// before the components' OnPhysicsStep) with Time::fixedDeltaTime:
//   1. transforms into bodies and triggers (moved objects are teleported), shapes and joints rebuilt;
//   2. one world step;
//   3. bodies into transforms; joints over their break force are removed;
//   4. the touching pairs are compared with the last step's and delivered: begins, stays (triggers
//      only, every step they touch, the first included), ends, then broken joints; within each by the pair's lower then higher collider
//      instance id, to every component of the lower id's collider object first (then of its body's
//      object, when the collider sits on a child), then the other's.
// Objects destroyed inside callbacks stay valid until the end of the frame. Main-thread type.
class PhysicsWorld3D {
public:
    static constexpr int kStepOrder = 10;

    explicit PhysicsWorld3D(FrameLoop* loop);
    ~PhysicsWorld3D();
    PhysicsWorld3D(const PhysicsWorld3D&) = delete;
    PhysicsWorld3D& operator=(const PhysicsWorld3D&) = delete;

    static PhysicsWorld3D* Current();
    static PhysicsWorld3D& Acquire();

    void Step(float dt);

    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void Register(Collider3D& collider);
    void Unregister(Collider3D& collider);
    void Register(FixedJoint& joint);
    void Unregister(FixedJoint& joint);
    void EnsureBody(Rigidbody& body);
    void DestroyBody(Rigidbody& body);
    void RebuildShape(Collider3D& collider);
    void DestroyShape(Collider3D& collider);
    void DestroyJoint(FixedJoint& joint);
    void ApplyBodySettings(Rigidbody& body);

private:
    struct Pair {
        Ref<Collider3D> a, b;  // a: lower instance id
        bool trigger = false;
        std::vector<ContactPoint3D> points;  // normals from b towards a
        glm::vec3 relativeVelocity{0.0f};    // of b relative to a
    };
    using PairKey = std::pair<int, int>;

    void SyncIn();
    void RebuildCompound(Rigidbody& body);
    void SyncOut();
    void CheckJoints(float dt);
    std::map<PairKey, Pair> CollectPairs() const;
    Collider3D* ColliderAt(const btCollisionObject* object, int childIndex) const;
    // The body an object belongs to or rides on; nullptr for static colliders.
    static const Rigidbody* BodyOf(const btCollisionObject* object);
    void Deliver(std::map<PairKey, Pair> current);
    void ReleaseIfEmpty();

    FrameLoop* loop_;
    int hook_ = 0;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider3D*> colliders_;
    std::vector<FixedJoint*> joints_;
    uint64_t structure_ = 1;
    std::map<PairKey, Pair> previous_;
    std::vector<std::pair<Ref<FixedJoint>, float>> broken_;
    bool busy_ = false;
};

}  // namespace engine
