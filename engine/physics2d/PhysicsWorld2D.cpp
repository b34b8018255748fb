/*
 * Couples engine components to a Box2D world. Each fixed step copies moved transforms, rebuilt
 * shapes, joints and pending forces into Box2D, runs it, writes body poses back and then delivers
 * contact events to components. Box2D's callbacks arrive through the listener and record events
 * instead of calling components, because the world may be locked at that moment. Acquire makes the
 * world on demand, and it is released when no body, collider or joint is registered, at the end of
 * the step if one is running.
 */
#include "engine/physics2d/PhysicsWorld2D.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Joint2D.h"
#include "engine/physics2d/Physics2DSettings.h"
#include "engine/physics2d/PlatformEffector2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/FrameLoop.h"

#include <box2d/box2d.h>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::unique_ptr<PhysicsWorld2D> gWorld;
// Set when the last component unregisters while the world is stepping or delivering. Step frees
// the world at its end, unless Acquire clears the flag first.
bool gReleasePending = false;

constexpr float kPhysicsWorld2DDegToRad = glm::pi<float>() / 180.0f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

Collider2D* PhysicsWorld2DColliderOf(const b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

bool IsFinite(float v) { return std::isfinite(v); }
bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Rotation about z (radians) of a world rotation.
float ZAngle(const glm::quat& q) {
    // A pure z rotation holds sin and cos of half the angle in z and w: for 90 degrees both are
    // 0.7071, atan2 gives pi/4, and doubling gives pi/2.
    if (std::abs(q.x) < 1e-6f && std::abs(q.y) < 1e-6f) return 2.0f * std::atan2(q.z, q.w);
    return QuatToEuler(q).z * kPhysicsWorld2DDegToRad;
}

// A flat object gets a pure z rotation; a tilted one keeps its x and y Euler angles and has just z
// replaced.
void WriteZAngle(Transform& transform, float radians) {
    glm::quat q = transform.rotation();
    if (std::abs(q.x) < 1e-6f && std::abs(q.y) < 1e-6f) {
        transform.SetRotation(glm::angleAxis(radians, glm::vec3(0, 0, 1)));
    } else {
        glm::vec3 euler = QuatToEuler(q);
        euler.z = radians / kPhysicsWorld2DDegToRad;
        transform.SetRotation(EulerToQuat(euler));
    }
}

glm::vec2 ToGlm(const b2Vec2& v) { return {v.x, v.y}; }
b2Vec2 PhysicsWorld2DToB2(const glm::vec2& v) { return {v.x, v.y}; }

// The tolerance absorbs rounding, so that a child collider carried along by its body doesn't count
// as changed.
bool SameFrame(const Collider2D::Frame& a, const Collider2D::Frame& b) {
    constexpr float eps = 1e-6f;
    return std::abs(a.scale.x - b.scale.x) < eps && std::abs(a.scale.y - b.scale.y) < eps &&
           std::abs(a.position.x - b.position.x) < eps && std::abs(a.position.y - b.position.y) < eps &&
           std::abs(a.angle - b.angle) < eps;
}

// Calls `hook` on every live component of the collider's object, then of its body's object when
// that is another one, logging what throws.
template <class F>
void ForEachComponent(Collider2D& collider, const char* hookName, F&& hook) {
    // Targets are collected before any hook runs, because a hook may add or destroy components.
    // The null test below skips those that died meanwhile.
    std::vector<Ref<Component>> targets;
    GameObject& object = collider.gameObject();
    for (const auto& component : object.components()) {
        if (component->IsAlive()) targets.emplace_back(component.get());
    }
    // A body on the collider's own object is left out, or its components would be called twice.
    if (Rigidbody2D* body = collider.attachedRigidbody(); body && &body->gameObject() != &object) {
        for (const auto& component : body->gameObject().components()) {
            if (component->IsAlive()) targets.emplace_back(component.get());
        }
    }
    for (const Ref<Component>& target : targets) {
        Component* component = target.get();
        if (!component) continue;
        SceneManager::CallHook(*component, hookName, [&] { hook(*component); });
    }
}

}  // namespace

// Receives Box2D's contact, filter and destruction callbacks and passes them to the world. The
// handlers must not create or destroy bodies, fixtures or joints, as the world may be locked.
// SayGoodbye comes for joints and fixtures that die with their body.
struct PhysicsWorld2D::Listener : b2ContactListener, b2ContactFilter, b2DestructionListener {
    explicit Listener(PhysicsWorld2D& owner) : world(owner) {}
    void BeginContact(b2Contact* contact) override { world.OnBeginContact(*contact); }
    void EndContact(b2Contact* contact) override { world.OnEndContact(*contact); }
    void PreSolve(b2Contact* contact, const b2Manifold*) override { world.OnPreSolve(*contact); }
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        world.OnPostSolve(*contact, impulse->normalImpulses, impulse->tangentImpulses, impulse->count);
    }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return world.ShouldCollide(*a, *b); }
    void SayGoodbye(b2Joint* joint) override {
        if (auto* owner = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer)) world.OnJointGone(*owner);
    }
    void SayGoodbye(b2Fixture* fixture) override { world.OnFixtureGone(*fixture); }
    PhysicsWorld2D& world;
};

// Without a loop no step hook is installed. The ground is a static body at the origin, to which
// SyncIn ties joints without a connected body.
PhysicsWorld2D::PhysicsWorld2D(FrameLoop* loop) : loop_(loop) {
    listener_ = std::make_unique<Listener>(*this);
    const glm::vec2 gravity = Physics2DSettings::Get().gravity;
    world_ = std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y));
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(listener_.get());
    world_->SetDestructionListener(listener_.get());
    b2BodyDef groundDef;
    ground_ = world_->CreateBody(&groundDef);
    if (loop_) {
        hook_ = loop_->AddHook(FramePhase::FixedStep, kStepOrder, "physics2d.step", [this] { Step(Time::fixedDeltaTime()); });
    }
}

// Box2D frees its bodies, fixtures and joints together with the world, so the pointers that
// registered components still hold into it are cleared first.
PhysicsWorld2D::~PhysicsWorld2D() {
    if (loop_ && hook_) loop_->RemoveHook(hook_);
    for (Rigidbody2D* body : bodies_) body->body_ = nullptr;
    for (Collider2D* collider : colliders_) {
        collider->fixtures_.clear();
        collider->body_ = nullptr;
        collider->ownsBody_ = false;
    }
    for (Joint2D* joint : joints_) joint->joint_ = nullptr;
}

PhysicsWorld2D* PhysicsWorld2D::Current() { return gWorld.get(); }

PhysicsWorld2D& PhysicsWorld2D::Acquire() {
    gReleasePending = false;
    if (!gWorld) gWorld = std::make_unique<PhysicsWorld2D>(FrameLoop::Current());
    return *gWorld;
}

namespace {
void ReleaseIfEmpty(bool empty, bool busy) {
    if (!empty) return;
    // A busy world is on the call stack, and freeing it here would leave Step running on a
    // destroyed object.
    if (busy) {
        gReleasePending = true;
    } else {
        gWorld.reset();
    }
}
}  // namespace

// ---- registration ----

void PhysicsWorld2D::Register(Rigidbody2D& body) {
    if (std::find(bodies_.begin(), bodies_.end(), &body) == bodies_.end()) bodies_.push_back(&body);
}

// The release at the end may destroy this world, so no member may be touched after it.
void PhysicsWorld2D::Unregister(Rigidbody2D& body) {
    DestroyBody(body);
    std::erase(bodies_, &body);
    ReleaseIfEmpty(bodies_.empty() && colliders_.empty() && joints_.empty(), stepping_ || delivering_);
}

void PhysicsWorld2D::Register(Collider2D& collider) {
    if (std::find(colliders_.begin(), colliders_.end(), &collider) == colliders_.end()) colliders_.push_back(&collider);
}

void PhysicsWorld2D::Unregister(Collider2D& collider) {
    DestroyShapes(collider);
    std::erase(colliders_, &collider);
    Physics2DSettings::Get().ForgetCollider(collider.instanceId());
    ReleaseIfEmpty(bodies_.empty() && colliders_.empty() && joints_.empty(), stepping_ || delivering_);
}

void PhysicsWorld2D::Register(Joint2D& joint) {
    if (std::find(joints_.begin(), joints_.end(), &joint) == joints_.end()) joints_.push_back(&joint);
}

void PhysicsWorld2D::Unregister(Joint2D& joint) {
    DestroyJoint(joint);
    std::erase(joints_, &joint);
    ReleaseIfEmpty(bodies_.empty() && colliders_.empty() && joints_.empty(), stepping_ || delivering_);
}

// ---- bodies ----

void PhysicsWorld2D::EnsureBody(Rigidbody2D& rb) {
    // Box2D can't create bodies while its world is locked. The component then stays without one,
    // and SyncIn and SyncOut skip it.
    if (rb.body_ || world_->IsLocked()) return;
    Transform& transform = rb.transform();
    b2BodyDef def;
    switch (rb.bodyType_) {
        case RigidbodyType2D::Dynamic: def.type = b2_dynamicBody; break;
        case RigidbodyType2D::Kinematic: def.type = b2_kinematicBody; break;
        case RigidbodyType2D::Static: def.type = b2_staticBody; break;
    }
    const glm::vec3 position = transform.position();
    const glm::quat rotation = transform.rotation();
    // With a non-finite pose the body starts at the definition's defaults, the origin and angle 0.
    // The flag keeps SyncIn from logging it again.
    if (IsFinite(position) && IsFinite(rotation)) {
        def.position.Set(position.x, position.y);
        def.angle = ZAngle(rotation);
    } else {
        LogError("Physics2D: refused a non-finite position of '" + rb.gameObject().GetSceneObjectPath() + "'");
        rb.badPoseReported_ = true;
    }
    def.linearVelocity = PhysicsWorld2DToB2(rb.velocity_);
    def.angularVelocity = rb.angularVelocity_ * kPhysicsWorld2DDegToRad;
    def.gravityScale = rb.gravityScale_;
    def.linearDamping = rb.drag_;
    def.angularDamping = rb.angularDrag_;
    def.fixedRotation = rb.freezeRotation();
    def.enabled = rb.simulated_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    // Marks the pose as taken over, so the next SyncIn doesn't see it as a move from outside.
    rb.syncedVersion_ = transform.version();
    rb.frozenPosition_ = {def.position.x, def.position.y};
    // Tells SyncIn that bodies came or went, so colliders check which body they belong to.
    ++structure_;
    // Mass must be set before the impulses below, as an impulse changes velocity by its size
    // divided by the mass: 10 on 2 kg gives 5 m/s.
    ApplyMass(rb);
    if (rb.pendingImpulse_ != glm::vec2(0.0f)) rb.body_->ApplyLinearImpulseToCenter(PhysicsWorld2DToB2(rb.pendingImpulse_), true);
    if (rb.pendingAngularImpulse_ != 0.0f) rb.body_->ApplyAngularImpulse(rb.pendingAngularImpulse_, true);
    rb.pendingImpulse_ = glm::vec2(0.0f);
    rb.pendingAngularImpulse_ = 0.0f;
}

void PhysicsWorld2D::DestroyBody(Rigidbody2D& rb) {
    if (!rb.body_) return;
    if (world_->IsLocked()) {
        LogError("Physics2D: a body was removed during the world step; it is removed after it");
        return;
    }
    // The speeds go back to the component, so a body made later by EnsureBody moves on at the same
    // speed.
    rb.velocity_ = ToGlm(rb.body_->GetLinearVelocity());
    rb.angularVelocity_ = rb.body_->GetAngularVelocity() / kPhysicsWorld2DDegToRad;
    b2Body* body = rb.body_;
    // Detached first, because Box2D calls back during the destruction. Joints and fixtures on the
    // body say goodbye, which marks their components dirty for SyncIn.
    rb.body_ = nullptr;
    world_->DestroyBody(body);
    ++structure_;
}

// Puts the component's mass in place of the one from fixture densities and scales the inertia to
// match. Box2D gives inertia about the body's origin, so it is moved to the centre of mass and
// back. Example: automatic mass 2, inertia 10 and a centre 1 m off give 10 - 2 = 8; a set mass of
// 4 makes that 16, and 16 + 4 = 20 is stored.
void PhysicsWorld2D::ApplyMass(Rigidbody2D& rb) {
    b2Body* body = rb.body_;
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ResetMassData();
    b2MassData data;
    body->GetMassData(&data);
    const float centre = b2Dot(data.center, data.center);
    const float autoMass = body->GetFixtureList() ? data.mass : 0.0f;
    const float autoInertia = autoMass > 0.0f ? data.I - autoMass * centre : 0.0f;
    // mass_ also serves when useAutoMass_ is on but the fixtures yield no mass, as on a body
    // without shapes.
    float mass = rb.useAutoMass_ && autoMass > 0.0f ? autoMass : rb.mass_;
    float inertia = rb.inertia_ ? *rb.inertia_ : (autoMass > 0.0f ? autoInertia * mass / autoMass : 0.0f);
    data.mass = mass;
    data.I = inertia + mass * centre;
    body->SetMassData(&data);
}

// ---- shapes ----

void PhysicsWorld2D::DestroyShapes(Collider2D& collider) {
    if (world_->IsLocked()) return;
    b2Body* body = collider.body_;
    // The collider is detached first, since destroying touching fixtures ends their contacts and
    // calls back into this class.
    std::vector<b2Fixture*> fixtures = std::move(collider.fixtures_);
    collider.fixtures_.clear();
    collider.body_ = nullptr;
    if (!body) return;
    if (collider.ownsBody_) {
        collider.ownsBody_ = false;
        world_->DestroyBody(body);  // its fixtures go with it (no goodbye for explicit destruction)
        return;
    }
    for (b2Fixture* fixture : fixtures) body->DestroyFixture(fixture);
    if (auto* rb = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer)) ApplyMass(*rb);
}

// Builds the collider's fixtures anew on its rigidbody's body, or on a static body of its own when
// there is none. The structure count, transform version, layer, body and frame used are recorded,
// and SyncIn compares them to decide when the next rebuild is due.
void PhysicsWorld2D::RebuildShapes(Collider2D& collider) {
    if (world_->IsLocked()) return;
    DestroyShapes(collider);
    // Must follow DestroyShapes, whose callbacks can set the flag again through OnFixtureGone.
    collider.dirty_ = false;
    collider.seenStructure_ = structure_;
    if (!collider.isActiveAndEnabled()) return;

    GameObject& object = collider.gameObject();
    Transform& transform = object.transform();
    collider.seenVersion_ = transform.version();
    collider.builtLayer_ = object.layer();

    Rigidbody2D* rb = collider.attachedRigidbody();
    // A rigidbody without a Box2D body counts as none for now. Once its body is made, structure_
    // changes and SyncIn moves the collider over.
    if (rb && !rb->body_) rb = nullptr;
    collider.builtFor_ = rb;

    const glm::vec3 position = transform.position();
    const glm::quat rotation = transform.rotation();
    const glm::vec3 scale = transform.lossyScale();
    std::string error;
    Collider2D::Frame frame;
    frame.scale = {scale.x, scale.y};
    const bool placed = !rb || &rb->gameObject() != &object;  // own placement matters
    if (!IsFinite(scale) || (placed && (!IsFinite(position) || !IsFinite(rotation)))) {
        error = "its position is not finite";
    } else if (rb && &rb->gameObject() != &object) {
        // Shapes are placed in the body's local space. With the body at (10, 0) turned 90 degrees,
        // a child at (10, 3) gets position (3, 0), and its own 90 degrees become 0.
        const b2Transform& bodyPose = rb->body_->GetTransform();
        frame.position = ToGlm(b2MulT(bodyPose, b2Vec2(position.x, position.y)));
        frame.angle = ZAngle(rotation) - bodyPose.q.GetAngle();
    }
    std::vector<Collider2D::Shape> shapes;
    if (error.empty()) error = collider.BuildShapes(frame, shapes);
    collider.builtFrame_ = frame;
    if (!error.empty()) {
        // Logged once until a build succeeds. The flag also stops SyncIn from trying again at
        // every step.
        if (!collider.refused_) {
            LogError("Physics2D: refused the collider of '" + object.GetSceneObjectPath() + "': " + error);
        }
        collider.refused_ = true;
        return;
    }
    collider.refused_ = false;

    b2Body* body = rb ? rb->body_ : nullptr;
    // A body definition is static by default. The body sits at the collider's position, so the
    // frame needs no offset.
    if (!body) {
        b2BodyDef def;
        def.position.Set(position.x, position.y);
        def.angle = ZAngle(rotation);
        body = world_->CreateBody(&def);
        collider.ownsBody_ = true;
    }
    collider.body_ = body;
    for (const Collider2D::Shape& shape : shapes) {
        b2FixtureDef def;
        // Declared outside the switch because def.shape points at one of them until CreateFixture
        // has copied it.
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2EdgeShape edge;
        switch (shape.kind) {
            case Collider2D::Shape::Kind::Circle:
                circle.m_p = PhysicsWorld2DToB2(shape.points[0]);
                circle.m_radius = shape.radius;
                def.shape = &circle;
                break;
            case Collider2D::Shape::Kind::Polygon: {
                std::vector<b2Vec2> points;
                for (const glm::vec2& p : shape.points) points.push_back(PhysicsWorld2DToB2(p));
                // Set builds a convex hull and takes 3 to b2_maxPolygonVertices points, so
                // BuildShapes has to keep within that.
                polygon.Set(points.data(), static_cast<int32>(points.size()));
                def.shape = &polygon;
                break;
            }
            case Collider2D::Shape::Kind::Edge:
                edge.SetTwoSided(PhysicsWorld2DToB2(shape.points[0]), PhysicsWorld2DToB2(shape.points[1]));
                def.shape = &edge;
                break;
        }
        def.density = collider.density_;
        def.friction = collider.friction_;
        def.restitution = collider.bounciness_;
        def.isSensor = collider.isTrigger_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
        collider.fixtures_.push_back(body->CreateFixture(&def));
    }
    // CreateFixture can reset the mass from densities, so the component's mass is put back when
    // all fixtures are in place.
    if (rb) ApplyMass(*rb);
}

void PhysicsWorld2D::OnFixtureGone(b2Fixture& fixture) {
    // Reached when a body takes its fixtures with it. The collider is detached with the last one
    // and marked for a rebuild.
    Collider2D* collider = PhysicsWorld2DColliderOf(&fixture);
    if (!collider) return;
    std::erase(collider->fixtures_, &fixture);
    if (collider->fixtures_.empty()) collider->body_ = nullptr;
    collider->dirty_ = true;
}

// Sleeping bodies are woken, so that one resting on what it may now pass through falls.
void PhysicsWorld2D::Refilter(Collider2D* collider) {
    // A null collider means the whole world. Refilter makes Box2D ask ShouldCollide again for
    // existing contacts at the next step.
    if (collider) {
        for (b2Fixture* fixture : collider->fixtures_) fixture->Refilter();
        if (collider->body_ && !collider->fixtures_.empty()) collider->body_->SetAwake(true);
        return;
    }
    for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) fixture->Refilter();
        if (body->GetFixtureList()) body->SetAwake(true);
    }
}

void PhysicsWorld2D::WakeTouching(Collider2D& collider) {
    if (!collider.body_) return;
    for (b2ContactEdge* edge = collider.body_->GetContactList(); edge; edge = edge->next) {
        const b2Contact* contact = edge->contact;
        // The body may carry other colliders too, so contacts that don't involve this one are
        // passed over.
        if (PhysicsWorld2DColliderOf(contact->GetFixtureA()) == &collider || PhysicsWorld2DColliderOf(contact->GetFixtureB()) == &collider) {
            edge->other->SetAwake(true);
        }
    }
}

// Takes the place of Box2D's category and mask filter, and is also called directly by
// CollectUnsimulatedOverlaps. A pair in which a fixture has no collider does collide.
bool PhysicsWorld2D::ShouldCollide(b2Fixture& fixtureA, b2Fixture& fixtureB) const {
    Collider2D* a = PhysicsWorld2DColliderOf(&fixtureA);
    Collider2D* b = PhysicsWorld2DColliderOf(&fixtureB);
    if (!a || !b) return true;
    const Physics2DSettings& settings = Physics2DSettings::Get();
    if (!settings.LayersCollide(a->gameObject().layer(), b->gameObject().layer())) return false;
    if (!settings.ignoredPairs.empty() &&
        settings.ignoredPairs.count(Physics2DSettings::PairKey(a->instanceId(), b->instanceId()))) {
        return false;
    }
    return true;
}

// ---- joints ----

void PhysicsWorld2D::DestroyJoint(Joint2D& joint) {
    // Destroying a joint directly brings no goodbye, so the pointer is cleared here.
    if (!joint.joint_ || world_->IsLocked()) return;
    b2Joint* j = joint.joint_;
    joint.joint_ = nullptr;
    world_->DestroyJoint(j);
}

void PhysicsWorld2D::OnJointGone(Joint2D& joint) {
    // The joint died with one of its bodies. Being dirty, it is made again by SyncIn once its
    // bodies exist.
    joint.joint_ = nullptr;
    joint.dirty_ = true;
}

// ---- contacts ----

PhysicsWorld2D::Event PhysicsWorld2D::MakeEvent(b2Contact& contact, Event::Kind kind, bool& flipped) {
    Collider2D* a = PhysicsWorld2DColliderOf(contact.GetFixtureA());
    Collider2D* b = PhysicsWorld2DColliderOf(contact.GetFixtureB());
    // The lower instance id becomes a: for ids 9 and 4, a is 4, and flipped tells the caller to
    // negate normals and velocities. Both fixtures must have colliders, which callers check first.
    flipped = a->instanceId() > b->instanceId();
    if (flipped) std::swap(a, b);
    Event event;
    event.kind = kind;
    event.trigger = contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor();
    event.a = a;
    event.b = b;
    // Ids are kept beside the references so that Deliver can sort events whose colliders have
    // died.
    event.aId = a->instanceId();
    event.bId = b->instanceId();
    return event;
}

void PhysicsWorld2D::FillPoints(b2Contact& contact, Event& event, bool flip) const {
    // Box2D's normal points from fixture A to fixture B; flip makes it point from event.a to
    // event.b. Negative separation means overlap.
    const b2Manifold* manifold = contact.GetManifold();
    b2WorldManifold world;
    contact.GetWorldManifold(&world);
    event.points.clear();
    for (int i = 0; i < manifold->pointCount; ++i) {
        ContactPoint2D point;
        point.point = ToGlm(world.points[i]);
        point.normal = flip ? -ToGlm(world.normal) : ToGlm(world.normal);
        point.separation = world.separations[i];
        point.normalImpulse = manifold->points[i].normalImpulse;
        point.tangentImpulse = manifold->points[i].tangentImpulse;
        event.points.push_back(point);
    }
}

void PhysicsWorld2D::OnBeginContact(b2Contact& contact) {
    if (!PhysicsWorld2DColliderOf(contact.GetFixtureA()) || !PhysicsWorld2DColliderOf(contact.GetFixtureB())) return;
    bool flipped = false;
    Event event = MakeEvent(contact, Event::Kind::Begin, flipped);
    event.sequence = sequence_++;
    if (!event.trigger) {
        FillPoints(contact, event, flipped);
        // This contact hasn't been solved yet, so its impulses start at zero and OnPostSolve fills
        // them in.
        for (ContactPoint2D& point : event.points) point.normalImpulse = point.tangentImpulse = 0.0f;
        b2Body* bodyA = contact.GetFixtureA()->GetBody();
        b2Body* bodyB = contact.GetFixtureB()->GetBody();
        // Velocity of B seen from A at the first contact point, spin included, before this contact
        // is solved. With A at rest and B falling at 5 m/s it is (0, -5), or (0, 5) when flipped.
        b2Vec2 at = event.points.empty() ? bodyA->GetWorldCenter() : PhysicsWorld2DToB2(event.points[0].point);
        b2Vec2 relative = bodyB->GetLinearVelocityFromWorldPoint(at) - bodyA->GetLinearVelocityFromWorldPoint(at);
        event.relativeVelocity = flipped ? -ToGlm(relative) : ToGlm(relative);
        // An index, since events_ may reallocate. It is the place the push_back below fills, so
        // nothing may be added in between.
        begun_[&contact] = events_.size();
    }
    events_.push_back(std::move(event));
}

void PhysicsWorld2D::OnEndContact(b2Contact& contact) {
    // Box2D may free the contact and use its address for a new one, so state keyed by it must not
    // stay behind.
    begun_.erase(&contact);
    passThrough_.erase(&contact);
    decided_.erase(&contact);
    if (!PhysicsWorld2DColliderOf(contact.GetFixtureA()) || !PhysicsWorld2DColliderOf(contact.GetFixtureB())) return;
    bool flipped = false;
    // End events carry no points. They also arise between steps, when shapes are destroyed, and
    // then wait for the next delivery.
    Event event = MakeEvent(contact, Event::Kind::End, flipped);
    event.sequence = sequence_++;
    events_.push_back(std::move(event));
}

// Lets bodies pass through one-way platforms. The verdict is reached when the contact is first
// solved and kept until it ends or the effectors' version changes, so a body halfway through isn't
// caught when the normal turns.
void PhysicsWorld2D::OnPreSolve(b2Contact& contact) {
    PlatformEffector2D* effectors[2] = {nullptr, nullptr};
    uint64_t version = 0;
    for (int side = 0; side < 2; ++side) {
        Collider2D* collider = PhysicsWorld2DColliderOf(side == 0 ? contact.GetFixtureA() : contact.GetFixtureB());
        if (!collider || !collider->usedByEffector()) continue;
        auto* effector = collider->GetComponent<PlatformEffector2D>();
        if (!effector || !effector->isActiveAndEnabled()) continue;
        effectors[side] = effector;
        // The sum stamps the verdict below. As 0 is read as no active effector, version_ has to be
        // above 0 in an active one.
        version += effector->version_;
    }
    if (version == 0) {  // no platform here (any more)
        if (!decided_.empty() && decided_.erase(&contact)) passThrough_.erase(&contact);
        return;
    }
    auto decided = decided_.find(&contact);
    if (decided == decided_.end() || decided->second != version) {
        decided_[&contact] = version;
        passThrough_.erase(&contact);
        for (int side = 0; side < 2; ++side) {
            PlatformEffector2D* effector = effectors[side];
            if (!effector || !effector->useOneWay()) continue;
            b2WorldManifold world;
            contact.GetWorldManifold(&world);
            // Normal from the platform towards the other collider.
            const glm::vec2 normal = side == 0 ? ToGlm(world.normal) : -ToGlm(world.normal);
            const glm::vec3 up3 = effector->transform().up();
            const float turn = effector->rotationalOffset() * kPhysicsWorld2DDegToRad;
            const glm::vec2 up{up3.x * std::cos(turn) - up3.y * std::sin(turn),
                               up3.x * std::sin(turn) + up3.y * std::cos(turn)};
            const float length = glm::length(up);
            // An up vector pointing out of the plane can't be normalised, so this side leaves the
            // contact solid.
            if (length <= 0.0f) continue;
            // Rounding can push the product just past 1, for which acos gives NaN.
            const float cosine = std::clamp(glm::dot(normal, up / length), -1.0f, 1.0f);
            const float angle = std::acos(cosine) / kPhysicsWorld2DDegToRad;
            const float arc = effector->surfaceArc();
            // With an arc of 180 degrees the limit is 90.01: a body on top, at angle 0, is held,
            // and one from below, at 180, passes. The 0.01 allows for rounding at the edge.
            if (arc <= 0.0f || angle > arc * 0.5f + 0.01f) passThrough_.insert(&contact);
        }
    }
    if (passThrough_.count(&contact)) {
        // Box2D enables the contact again at each update, so this is repeated while the verdict
        // stands.
        contact.SetEnabled(false);
        if (auto it = begun_.find(&contact); it != begun_.end()) events_[it->second].enabled = false;
    }
}

void PhysicsWorld2D::OnPostSolve(b2Contact& contact, const float* normalImpulses, const float* tangentImpulses, int count) {
    // Contacts that began since the last delivery are completed here. For older ones CollectStays
    // reads the impulses from the manifold.
    auto it = begun_.find(&contact);
    if (it == begun_.end()) return;
    Event& event = events_[it->second];
    const bool flipped = PhysicsWorld2DColliderOf(contact.GetFixtureA())->instanceId() > PhysicsWorld2DColliderOf(contact.GetFixtureB())->instanceId();
    // TOI sub-steps report again; the step's impulse is the sum.
    std::vector<float> previous;
    // FillPoints overwrites the points, so earlier normal impulses are saved first: reports of 3
    // and then 1 end as 4. If the number of points changed they can't be matched, and the sum
    // starts afresh.
    if (event.enabled && static_cast<int>(event.points.size()) == count) {
        for (const ContactPoint2D& point : event.points) previous.push_back(point.normalImpulse);
    }
    FillPoints(contact, event, flipped);
    for (int i = 0; i < count && i < static_cast<int>(event.points.size()); ++i) {
        event.points[static_cast<size_t>(i)].normalImpulse =
            normalImpulses[i] + (previous.empty() ? 0.0f : previous[static_cast<size_t>(i)]);
        event.points[static_cast<size_t>(i)].tangentImpulse = tangentImpulses[i];
    }
}

// ---- the step ----

void PhysicsWorld2D::Step(float dt) {
    // Written so that NaN fails along with zero and negative steps; SyncIn and CheckJoints divide
    // by dt.
    if (!(dt > 0.0f) || !IsFinite(dt)) return;
    stepping_ = true;
    SyncIn(dt);
    const glm::vec2 gravity = Physics2DSettings::Get().gravity;
    if (!(world_->GetGravity() == b2Vec2(gravity.x, gravity.y))) {
        world_->SetGravity(b2Vec2(gravity.x, gravity.y));
        for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
            if (body->GetType() == b2_dynamicBody) body->SetAwake(true);  // resting bodies feel the change
        }
    }
    world_->Step(dt, kVelocityIterations, kPositionIterations);
    // Poses, broken joints and overlaps are gathered before Deliver runs any hook, because hooks
    // may move or destroy what these calls read.
    SyncOut();
    CheckJoints(dt);
    CollectStays();
    CollectUnsimulatedOverlaps();
    stepping_ = false;
    Deliver();
    // The lists are tested again because a component may have registered since the release was
    // requested.
    if (gReleasePending && bodies_.empty() && colliders_.empty() && joints_.empty() && gWorld.get() == this) {
        gReleasePending = false;
        gWorld.reset();  // `this` is gone
    }
}

// Brings Box2D up to date in an order where later parts rely on earlier ones. Body poses come
// first, since child colliders are placed relative to them; then shapes, which settle the masses;
// then joints, whose anchors need the bodies in place; last the forces and requested moves.
void PhysicsWorld2D::SyncIn(float dt) {
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->body_) continue;
        Transform& transform = rb->transform();
        b2Body* body = rb->body_;
        // SyncOut records the version after its own writes, so a difference means that something
        // else moved the object.
        if (transform.version() != rb->syncedVersion_) {
            rb->syncedVersion_ = transform.version();
            const glm::vec3 position = transform.position();
            const glm::quat rotation = transform.rotation();
            if (IsFinite(position) && IsFinite(rotation)) {
                body->SetTransform(b2Vec2(position.x, position.y), ZAngle(rotation));
                body->SetAwake(true);
                rb->badPoseReported_ = false;
                rb->frozenPosition_ = {position.x, position.y};
            } else {
                if (!rb->badPoseReported_) {
                    LogError("Physics2D: refused a non-finite position of '" + rb->gameObject().GetSceneObjectPath() + "'");
                    rb->badPoseReported_ = true;
                }
                body->SetAwake(true);  // so the body's sound pose is written back
            }
        }
    }
    for (Collider2D* collider : colliders_) {
        if (!collider->isActiveAndEnabled()) continue;
        Transform& transform = collider->transform();
        // A refused collider has no body either; without the refused_ test it would be rebuilt at
        // every step.
        bool rebuild = collider->dirty_ || (collider->body_ == nullptr && !collider->refused_);
        if (!rebuild && collider->seenStructure_ != structure_) {
            Rigidbody2D* rb = collider->attachedRigidbody();
            if (rb && !rb->body_) rb = nullptr;
            rebuild = rb != collider->builtFor_;
            collider->seenStructure_ = structure_;
        }
        if (!rebuild && transform.version() != collider->seenVersion_) {
            collider->seenVersion_ = transform.version();
            const glm::vec3 position = transform.position();
            const glm::quat rotation = transform.rotation();
            const glm::vec3 scale = transform.lossyScale();
            if (collider->refused_ || !IsFinite(position) || !IsFinite(rotation) || !IsFinite(scale)) {
                rebuild = true;  // a refused collider is retried when its object changes
            } else {
                // Moving alone is no reason to rebuild: a child carried along by its body keeps
                // its frame. A new scale or a new place within the body changes the shapes.
                Collider2D::Frame frame;
                frame.scale = {scale.x, scale.y};
                Rigidbody2D* rb = collider->builtFor_;
                if (rb && rb->body_ && &rb->gameObject() != &collider->gameObject()) {
                    const b2Transform& bodyPose = rb->body_->GetTransform();
                    frame.position = ToGlm(b2MulT(bodyPose, b2Vec2(position.x, position.y)));
                    frame.angle = ZAngle(rotation) - bodyPose.q.GetAngle();
                }
                rebuild = !SameFrame(frame, collider->builtFrame_);
                if (!rebuild && collider->ownsBody_ && collider->body_) {
                    // A collider with a body of its own follows by moving that body, which keeps
                    // its fixtures.
                    collider->body_->SetTransform(b2Vec2(position.x, position.y), ZAngle(rotation));
                }
            }
        }
        if (rebuild) {
            RebuildShapes(*collider);
        } else if (collider->builtLayer_ != collider->gameObject().layer()) {
            // A new layer changes what the fixtures may touch but not their shape, so refiltering
            // is enough.
            collider->builtLayer_ = collider->gameObject().layer();
            Refilter(collider);
        }
    }
    for (Joint2D* joint : joints_) {
        if (!joint->dirty_ || joint->broken_ || !joint->isActiveAndEnabled()) continue;
        DestroyJoint(*joint);
        Rigidbody2D* own = joint->attachedRigidbody();
        Rigidbody2D* connected = joint->connectedBody();
        // A joint that can't be made yet stays dirty and is tried again at the next step. If its
        // connected body is gone, the ground doesn't stand in for it.
        if (!own || !own->body_ || (connected && !connected->body_) || (joint->hasConnectedBody_ && !connected)) continue;
        b2Body* bodyA = connected ? connected->body_ : ground_;
        b2Body* bodyB = own->body_;
        if (joint->autoConfigureConnectedAnchor_) {
            // Takes the anchor's present position into the other body's space, so the joint starts
            // without a pull. An unturned body at (2, 3) with anchor (0, 1), tied to the ground,
            // gives (2, 4).
            joint->connectedAnchor_ = ToGlm(bodyA->GetLocalPoint(bodyB->GetWorldPoint(PhysicsWorld2DToB2(joint->anchor_))));
        }
        joint->dirty_ = false;
        joint->joint_ = joint->CreateJoint(*world_, *bodyA, *bodyB, joint->connectedAnchor_, joint->anchor_);
        if (joint->joint_) joint->ApplySettings();
    }
    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        if (!body) continue;
        if (rb->pendingForce_ != glm::vec2(0.0f)) body->ApplyForceToCenter(PhysicsWorld2DToB2(rb->pendingForce_), true);
        if (rb->pendingTorque_ != 0.0f) body->ApplyTorque(rb->pendingTorque_, true);
        // Gathered forces act for one step. A component without a body keeps them until it has
        // one.
        rb->pendingForce_ = glm::vec2(0.0f);
        rb->pendingTorque_ = 0.0f;
        if ((rb->movePosition_ || rb->moveRotation_) && body->GetType() != b2_staticBody) {
            rb->moving_ = true;
            // A requested move becomes a velocity that reaches the target within the step: from x
            // = 1 to 1.1 in 0.02 s takes 5 m/s. The velocity from before is set aside for SyncOut
            // to restore.
            rb->moveRestoreVelocity_ = ToGlm(body->GetLinearVelocity());
            rb->moveRestoreAngular_ = body->GetAngularVelocity();
            const b2Vec2 position = body->GetPosition();
            const glm::vec2 target = rb->movePosition_.value_or(ToGlm(position));
            body->SetLinearVelocity(b2Vec2((target.x - position.x) / dt, (target.y - position.y) / dt));
            if (rb->moveRotation_) body->SetAngularVelocity((*rb->moveRotation_ * kPhysicsWorld2DDegToRad - body->GetAngle()) / dt);
            else body->SetAngularVelocity(0.0f);
            body->SetAwake(true);
        }
        // A requested position goes before the freeze, and SyncOut makes it the new place to hold.
        if (HasConstraint(rb->constraints_, RigidbodyConstraints2D::FreezePosition) && !rb->movePosition_) {
            b2Vec2 v = body->GetLinearVelocity();
            if (HasConstraint(rb->constraints_, RigidbodyConstraints2D::FreezePositionX)) v.x = 0.0f;
            if (HasConstraint(rb->constraints_, RigidbodyConstraints2D::FreezePositionY)) v.y = 0.0f;
            body->SetLinearVelocity(v);
        }
    }
}

void PhysicsWorld2D::SyncOut() {
    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        if (!body || body->GetType() == b2_staticBody) continue;
        // Read before the velocities are restored below, which can wake a body. Sleeping bodies
        // leave their transforms untouched.
        bool moved = body->IsAwake() || rb->moving_;
        if (rb->moving_) {
            rb->moving_ = false;
            // A kinematic body is put exactly on its target, as rounding and Box2D's limit on
            // travel per step can leave it short. A dynamic one stays where the solver left it.
            if (body->GetType() == b2_kinematicBody) {
                const glm::vec2 target = rb->movePosition_.value_or(ToGlm(body->GetPosition()));
                const float angle = rb->moveRotation_ ? *rb->moveRotation_ * kPhysicsWorld2DDegToRad : body->GetAngle();
                body->SetTransform(PhysicsWorld2DToB2(target), angle);
            }
            body->SetLinearVelocity(PhysicsWorld2DToB2(rb->moveRestoreVelocity_));
            body->SetAngularVelocity(rb->moveRestoreAngular_);
            if (rb->movePosition_) rb->frozenPosition_ = *rb->movePosition_;
            rb->movePosition_.reset();
            rb->moveRotation_.reset();
        } else if (HasConstraint(rb->constraints_, RigidbodyConstraints2D::FreezePosition)) {
            // The solver can still push a body along a frozen axis, so the position is set back as
            // well as the velocity.
            b2Vec2 position = body->GetPosition();
            b2Vec2 velocity = body->GetLinearVelocity();
            if (HasConstraint(rb->constraints_, RigidbodyConstraints2D::FreezePositionX)) {
                position.x = rb->frozenPosition_.x;
                velocity.x = 0.0f;
            }
            if (HasConstraint(rb->constraints_, RigidbodyConstraints2D::FreezePositionY)) {
                position.y = rb->frozenPosition_.y;
                velocity.y = 0.0f;
            }
            body->SetTransform(position, body->GetAngle());
            body->SetLinearVelocity(velocity);
        }
        if (!moved) continue;
        Transform& transform = rb->transform();
        const b2Vec2 position = body->GetPosition();
        const glm::vec3 old = transform.position();
        transform.SetPosition({position.x, position.y, IsFinite(old.z) ? old.z : 0.0f});
        WriteZAngle(transform, body->GetAngle());
        // Taken after both writes, or the next SyncIn would see this pose as an outside move and
        // wake the body.
        rb->syncedVersion_ = transform.version();
    }
}

void PhysicsWorld2D::CheckJoints(float dt) {
    // Box2D reports the step's impulse times 1 / dt as a force: an impulse of 2 in 0.02 s counts
    // as 100 N and breaks a joint limited to 80.
    const float invDt = 1.0f / dt;
    for (Joint2D* joint : joints_) {
        joint->invDt_ = invDt;
        if (!joint->joint_) continue;
        const bool forceLimited = std::isfinite(joint->breakForce_);
        const bool torqueLimited = std::isfinite(joint->breakTorque_);
        if (!forceLimited && !torqueLimited) continue;
        const float force = joint->joint_->GetReactionForce(invDt).Length();
        const float torque = std::abs(joint->joint_->GetReactionTorque(invDt));
        if ((forceLimited && force > joint->breakForce_) || (torqueLimited && torque > joint->breakTorque_)) {
            DestroyJoint(*joint);
            // Keeps SyncIn from making the joint again; Deliver announces the break and destroys
            // the component.
            joint->broken_ = true;
            broken_.emplace_back(joint);
        }
    }
}

void PhysicsWorld2D::CollectStays() {
    // A contact that began in this step gets a Stay event too, and so do contacts of sleeping
    // bodies, which remain in the list.
    for (b2Contact* contact = world_->GetContactList(); contact; contact = contact->GetNext()) {
        if (!contact->IsTouching()) continue;
        if (!PhysicsWorld2DColliderOf(contact->GetFixtureA()) || !PhysicsWorld2DColliderOf(contact->GetFixtureB())) continue;
        bool flipped = false;
        Event event = MakeEvent(*contact, Event::Kind::Stay, flipped);
        event.sequence = sequence_++;
        if (!event.trigger) {
            FillPoints(*contact, event, flipped);
            event.enabled = !passThrough_.count(contact);
            b2Body* bodyA = contact->GetFixtureA()->GetBody();
            b2Body* bodyB = contact->GetFixtureB()->GetBody();
            // Unlike a Begin event, this compares the centres of mass after the step, with spin
            // left out.
            b2Vec2 relative = bodyB->GetLinearVelocity() - bodyA->GetLinearVelocity();
            event.relativeVelocity = flipped ? -ToGlm(relative) : ToGlm(relative);
        }
        events_.push_back(std::move(event));
    }
}

// Box2D makes contacts only where at least one body is dynamic, so triggers on static or kinematic
// bodies would miss other such colliders. Those pairs are found here by query, and comparing them
// with the previous step's set in unsimulated_ gives Begin, Stay and End.
void PhysicsWorld2D::CollectUnsimulatedOverlaps() {
    struct Candidates : b2QueryCallback {
        bool ReportFixture(b2Fixture* fixture) override {
            found.push_back(fixture);
            return true;
        }
        std::vector<b2Fixture*> found;
    };
    std::map<std::pair<int, int>, std::pair<Ref<Collider2D>, Ref<Collider2D>>> current;
    for (Collider2D* trigger : colliders_) {
        if (!trigger->isTrigger_ || trigger->fixtures_.empty()) continue;
        b2Body* body = trigger->body_;
        if (!body || body->GetType() == b2_dynamicBody || !body->IsEnabled()) continue;
        for (b2Fixture* fixture : trigger->fixtures_) {
            const b2Shape* shape = fixture->GetShape();
            for (int32 child = 0; child < shape->GetChildCount(); ++child) {
                Candidates candidates;
                // The query compares bounding boxes, so its results are candidates until
                // b2TestOverlap has checked the real shapes.
                world_->QueryAABB(&candidates, fixture->GetAABB(child));
                for (b2Fixture* other : candidates.found) {
                    Collider2D* collider = PhysicsWorld2DColliderOf(other);
                    b2Body* otherBody = other->GetBody();
                    if (!collider || collider == trigger || otherBody == body || !otherBody->IsEnabled()) continue;
                    if (otherBody->GetType() == b2_dynamicBody) continue;  // the world pairs those
                    if (body->GetType() != b2_kinematicBody && otherBody->GetType() != b2_kinematicBody) continue;
                    if (!ShouldCollide(*fixture, *other)) continue;
                    const std::pair<int, int> key{std::min(trigger->instanceId(), collider->instanceId()),
                                                  std::max(trigger->instanceId(), collider->instanceId())};
                    // The pair may have turned up already through another fixture, or from the
                    // other side when both are triggers.
                    if (current.count(key)) continue;
                    const b2Shape* otherShape = other->GetShape();
                    bool touching = false;
                    for (int32 otherChild = 0; otherChild < otherShape->GetChildCount() && !touching; ++otherChild) {
                        touching = b2TestOverlap(shape, child, otherShape, otherChild, body->GetTransform(), otherBody->GetTransform());
                    }
                    if (!touching) continue;
                    Collider2D* low = trigger->instanceId() < collider->instanceId() ? trigger : collider;
                    Collider2D* high = low == trigger ? collider : trigger;
                    current.emplace(key, std::make_pair(Ref<Collider2D>(low), Ref<Collider2D>(high)));
                }
            }
        }
    }
    auto push = [this](Event::Kind kind, const std::pair<int, int>& key, const std::pair<Ref<Collider2D>, Ref<Collider2D>>& pair) {
        Event event;
        event.kind = kind;
        event.trigger = true;
        event.a = pair.first;
        event.b = pair.second;
        event.aId = key.first;
        event.bId = key.second;
        event.sequence = sequence_++;
        events_.push_back(std::move(event));
    };
    for (const auto& [key, pair] : current) {
        // A pair touching for three steps yields Begin and Stay in the first, Stay in the next
        // two, and End in the step after.
        if (!unsimulated_.count(key)) push(Event::Kind::Begin, key, pair);
        push(Event::Kind::Stay, key, pair);
    }
    for (const auto& [key, pair] : unsimulated_) {
        if (!current.count(key)) push(Event::Kind::End, key, pair);
    }
    unsimulated_ = std::move(current);
}

void PhysicsWorld2D::Deliver() {
    delivering_ = true;
    // The lists are taken over before any hook runs. Hooks may destroy shapes and so end contacts;
    // those events land in events_ and wait for the next delivery.
    std::vector<Event> events = std::move(events_);
    events_.clear();
    begun_.clear();
    std::vector<Ref<Joint2D>> broken = std::move(broken_);
    broken_.clear();
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        // Sorting by kind and ids first makes the order across pairs independent of Box2D's
        // contact list.
        if (x.kind != y.kind) return x.kind < y.kind;
        if (x.aId != y.aId) return x.aId < y.aId;
        if (x.bId != y.bId) return x.bId < y.bId;
        return x.sequence < y.sequence;
    });
    for (const Event& event : events) {
        for (int side = 0; side < 2; ++side) {
            Collider2D* own = side == 0 ? event.a.get() : event.b.get();
            Collider2D* other = side == 0 ? event.b.get() : event.a.get();
            // Tested for both sides, because a hook on the first may have destroyed a collider;
            // the rest of the event is then dropped.
            if (!own || !other) break;
            if (event.trigger) {
                const char* name = event.kind == Event::Kind::Begin  ? "OnOverlapBegan2D"
                                   : event.kind == Event::Kind::Stay ? "OnOverlapStay2D"
                                                                     : "OnOverlapEnded2D";
                Ref<Collider2D> otherRef(other);
                ForEachComponent(*own, name, [&](Component& component) {
                    Collider2D* target = otherRef.get();
                    if (!target) return;
                    switch (event.kind) {
                        case Event::Kind::Begin: component.OnOverlapBegan2D(*target); break;
                        case Event::Kind::Stay: component.OnOverlapStay2D(*target); break;
                        case Event::Kind::End: component.OnOverlapEnded2D(*target); break;
                    }
                });
                continue;
            }
            Collision2D collision;
            // Named from the receiver's view: collider and rigidbody are what it hit,
            // otherCollider and otherRigidbody its own.
            collision.otherCollider = own;
            collision.collider = other;
            collision.rigidbody = other->attachedRigidbody();
            collision.otherRigidbody = own->attachedRigidbody();
            collision.gameObject = &other->gameObject();
            collision.enabled = event.enabled;
            collision.contacts = event.points;
            // Stored normals point from a to b; each side sees them pointing at itself.
            if (side == 0) {
                for (ContactPoint2D& point : collision.contacts) point.normal = -point.normal;
            }
            // The other collider's velocity seen from the receiver. With a at rest and b falling
            // at 5 m/s, a gets (0, -5) and b gets (0, 5).
            collision.relativeVelocity = side == 0 ? event.relativeVelocity : -event.relativeVelocity;
            const char* name = event.kind == Event::Kind::Begin  ? "OnContactBegan2D"
                               : event.kind == Event::Kind::Stay ? "OnContactStay2D"
                                                                 : "OnContactEnded2D";
            ForEachComponent(*own, name, [&](Component& component) {
                switch (event.kind) {
                    case Event::Kind::Begin: component.OnContactBegan2D(collision); break;
                    case Event::Kind::Stay: component.OnContactStay2D(collision); break;
                    case Event::Kind::End: component.OnContactEnded2D(collision); break;
                }
            });
        }
    }
    for (const Ref<Joint2D>& ref : broken) {
        Joint2D* joint = ref.get();
        if (!joint) continue;
        std::vector<Ref<Component>> targets;
        for (const auto& component : joint->gameObject().components()) {
            if (component->IsAlive()) targets.emplace_back(component.get());
        }
        for (const Ref<Component>& target : targets) {
            Component* component = target.get();
            // A hook may destroy the joint component, after which the remaining components aren't
            // called.
            Joint2D* live = ref.get();
            if (!component || !live) continue;
            SceneManager::CallHook(*component, "OnJointBroken2D", [&] { component->OnJointBroken2D(*live); });
        }
        if (Joint2D* live = ref.get()) Destroy(live);
    }
    delivering_ = false;
}

}  // namespace engine
