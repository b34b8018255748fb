/*
 * Runs the single Bullet world that mirrors the registered bodies, colliders and joints. Acquire
 * makes it on first need and the last unregistration frees it, though not before a running step
 * has ended. Each step copies poses and changed shapes into Bullet, advances it once, writes
 * dynamic poses back, looks for overloaded joints and then delivers callbacks. Changes are found
 * through transform versions and dirty flags, while structure_ counts bodies made and destroyed so
 * that colliders look for their body again. Callbacks come last because they may change what the
 * earlier stages walk through.
 */
#include "engine/physics3d/PhysicsWorld3D.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/physics3d/Collision3D.h"
#include "engine/physics3d/FixedJoint.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/time/FrameLoop.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::unique_ptr<PhysicsWorld3D> gWorld;
// Set when the last component unregisters during a step; Step then frees the world at its end,
// unless Acquire has cleared the flag in between.
bool gReleasePending = false;

// Stored as the user index of a Bullet object, these tell BodyOf and ColliderAt which type the
// user pointer must be cast to.
constexpr int kBodyTag = 1;
constexpr int kColliderTag = 2;
// A point counts as touching up to this separation (m).
constexpr float kTouchSlop = 1e-3f;

btVector3 PhysicsWorld3DToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 PhysicsWorld3DToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion PhysicsWorld3DToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
// The glm constructor takes w first, while Bullet takes it last.
glm::quat PhysicsWorld3DToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Position and rotation of an object (no scale); false when not finite.
bool PoseOf(const Transform& transform, btTransform& out) {
    const glm::vec3 position = transform.position();
    const glm::quat rotation = transform.rotation();
    if (!IsFinite(position) || !IsFinite(rotation)) return false;
    out.setOrigin(PhysicsWorld3DToBt(position));
    // Normalized because Bullet expects a unit quaternion for a rotation.
    out.setRotation(PhysicsWorld3DToBt(glm::normalize(rotation)));
    return true;
}

// The shape's world pose: the object's pose shifted by the scaled centre.
bool ColliderPose(const Collider3D& collider, btTransform& out) {
    const Transform& transform = collider.transform();
    if (!PoseOf(transform, out)) return false;
    const glm::vec3 shift = collider.center() * transform.lossyScale();
    if (!IsFinite(shift)) return false;
    // Multiplying by the pose rotates the shift and then adds the position. An unrotated object at
    // x = 10 with scale 2 and centre x = 1 gives a shift of 2 and a shape at x = 12.
    out.setOrigin(out * PhysicsWorld3DToBt(shift));
    return true;
}

bool SameScale(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-6f))); }

// The collider's object's components, then its body's object's when that is another one.
template <class F>
void ForEachComponent(Collider3D& collider, const char* hookName, F&& hook) {
    // The targets are gathered before any hook runs, because a hook may add or destroy components
    // and so disturb the lists being walked. The references let the second loop skip a component
    // destroyed by an earlier hook.
    std::vector<Ref<Component>> targets;
    GameObject& object = collider.gameObject();
    for (const auto& component : object.components()) {
        if (component->IsAlive()) targets.emplace_back(component.get());
    }
    if (Rigidbody* body = collider.attachedRigidbody(); body && &body->gameObject() != &object) {
        for (const auto& component : body->gameObject().components()) {
            if (component->IsAlive()) targets.emplace_back(component.get());
        }
    }
    for (const Ref<Component>& target : targets) {
        if (Component* component = target.get()) SceneManager::CallHook(*component, hookName, [&] { hook(*component); });
    }
}

}  // namespace

PhysicsWorld3D::PhysicsWorld3D(FrameLoop* loop) : loop_(loop) {
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    world_->setGravity(PhysicsWorld3DToBt(Physics3D::gravity()));
    if (loop_) {
        // Without a frame loop nothing is hooked, so Step has to be called directly.
        hook_ = loop_->AddHook(FramePhase::FixedStep, kStepOrder, "physics3d.step", [this] { Step(Time::fixedDeltaTime()); });
    }
}

PhysicsWorld3D::~PhysicsWorld3D() {
    if (loop_ && hook_) loop_->RemoveHook(hook_);
    // Joints go first because constraints refer to bodies, and shapes go before bodies so that
    // each is taken out of a compound that still exists. The Bullet world is freed ahead of the
    // solver, broadphase and dispatcher it points to.
    for (FixedJoint* joint : joints_) DestroyJoint(*joint);
    for (Collider3D* collider : colliders_) DestroyShape(*collider);
    for (Rigidbody* body : bodies_) DestroyBody(*body);
    world_.reset();
}

PhysicsWorld3D* PhysicsWorld3D::Current() { return gWorld.get(); }

PhysicsWorld3D& PhysicsWorld3D::Acquire() {
    // Someone needs the world again, so a release waiting for the end of the step is called off.
    gReleasePending = false;
    if (!gWorld) gWorld = std::make_unique<PhysicsWorld3D>(FrameLoop::Current());
    return *gWorld;
}

void PhysicsWorld3D::ReleaseIfEmpty() {
    if (!bodies_.empty() || !colliders_.empty() || !joints_.empty()) return;
    // During a step the world's own methods are still on the call stack, so freeing it here would
    // destroy the object they run on.
    if (busy_) {
        gReleasePending = true;
    } else if (gWorld.get() == this) {
        gWorld.reset();  // `this` is gone
    }
}

// ---- registration ----

void PhysicsWorld3D::Register(Rigidbody& body) {
    if (std::find(bodies_.begin(), bodies_.end(), &body) == bodies_.end()) bodies_.push_back(&body);
}
void PhysicsWorld3D::Unregister(Rigidbody& body) {
    DestroyBody(body);
    std::erase(bodies_, &body);
    // Must stay the last statement, since it may free the world this method is running on.
    ReleaseIfEmpty();
}
void PhysicsWorld3D::Register(Collider3D& collider) {
    if (std::find(colliders_.begin(), colliders_.end(), &collider) == colliders_.end()) colliders_.push_back(&collider);
}
void PhysicsWorld3D::Unregister(Collider3D& collider) {
    DestroyShape(collider);
    std::erase(colliders_, &collider);
    ReleaseIfEmpty();
}
void PhysicsWorld3D::Register(FixedJoint& joint) {
    if (std::find(joints_.begin(), joints_.end(), &joint) == joints_.end()) joints_.push_back(&joint);
}
void PhysicsWorld3D::Unregister(FixedJoint& joint) {
    DestroyJoint(joint);
    std::erase(joints_, &joint);
    ReleaseIfEmpty();
}

// ---- bodies ----

void PhysicsWorld3D::EnsureBody(Rigidbody& rb) {
    // Repeated calls are harmless: an existing body is kept as it is.
    if (rb.body_) return;
    btTransform pose;
    pose.setIdentity();
    if (!PoseOf(rb.transform(), pose)) {
        LogError("Physics3D: refused a non-finite position of '" + rb.gameObject().GetSceneObjectPath() + "'");
        rb.badPoseReported_ = true;
        // A body whose placement is not finite starts at the origin, so no NaN enters the
        // simulation.
        pose.setIdentity();
    }
    rb.compound_ = std::make_unique<btCompoundShape>();
    // No motion state is given; poses travel through SyncIn and SyncOut instead.
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, rb.compound_.get());
    info.m_startWorldTransform = pose;
    rb.body_ = std::make_unique<btRigidBody>(info);
    rb.body_->setUserIndex(kBodyTag);
    rb.body_->setUserPointer(&rb);
    // The pose just used counts as synced, so the next SyncIn does not copy it again.
    rb.syncedVersion_ = rb.transform().version();
    rb.shapeDirty_ = true;
    ApplyBodySettings(rb);
    rb.body_->setLinearVelocity(PhysicsWorld3DToBt(rb.velocity_));
    rb.body_->setAngularVelocity(PhysicsWorld3DToBt(rb.angularVelocity_));
    // Applied after the stored velocity is set, which would otherwise overwrite it. A pending 6
    // N*s on a 2 kg body adds 3 m/s.
    if (rb.pendingImpulse_ != glm::vec3(0.0f)) rb.body_->applyCentralImpulse(PhysicsWorld3DToBt(rb.pendingImpulse_));
    rb.pendingImpulse_ = glm::vec3(0.0f);
    // Tells colliders at the next SyncIn to look again for the body they belong to; a static one
    // below this object then joins it.
    ++structure_;
}

void PhysicsWorld3D::ApplyBodySettings(Rigidbody& rb) {
    btRigidBody* body = rb.body_.get();
    if (!body) return;
    // The body is taken out while its mass and flags change and added again below, because Bullet
    // sorts bodies into its lists and applies world gravity when they are added.
    if (body->isInWorld()) world_->removeRigidBody(body);
    const bool kinematic = rb.isKinematic_;
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (rb.compound_->getNumChildShapes() > 0) {
            rb.compound_->calculateLocalInertia(rb.mass_, inertia);
        } else {
            // A body without shapes still needs some inertia, since Bullet treats zero as an axis
            // that cannot turn. A 2 kg body gets 0.2 on each axis.
            inertia.setValue(rb.mass_ * 0.1f, rb.mass_ * 0.1f, rb.mass_ * 0.1f);
        }
    }
    body->setMassProps(kinematic ? 0.0f : rb.mass_, inertia);
    body->updateInertiaTensor();
    // setMassProps marks a body of zero mass as static, so this has to come after it: both flags
    // are cleared and a kinematic body gets only its own back.
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    body->setActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body->setDamping(rb.drag_, 0.05f);
    body->setAngularFactor(rb.freezeRotation_ ? 0.0f : 1.0f);
    body->setFlags(rb.useGravity_ ? (body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (body->getFlags() | BT_DISABLE_WORLD_GRAVITY));
    world_->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // With world gravity disabled, adding the body leaves its gravity alone, so a value from when
    // it was still enabled has to be cleared by hand.
    if (!rb.useGravity_) body->setGravity(btVector3(0, 0, 0));
    body->activate(true);
}

void PhysicsWorld3D::DestroyBody(Rigidbody& rb) {
    if (!rb.body_) return;
    // Constraints hold references to the Bullet body and must go before it. Raising dirty_ lets
    // the joint be made again once the body is back.
    for (FixedJoint* joint : joints_) {
        if (joint->builtA_ == &rb || joint->builtB_ == &rb) {
            DestroyJoint(*joint);
            joint->dirty_ = true;
        }
    }
    // The velocities are saved in the component, and EnsureBody restores them if the body is made
    // again.
    rb.velocity_ = PhysicsWorld3DToGlm(rb.body_->getLinearVelocity());
    rb.angularVelocity_ = PhysicsWorld3DToGlm(rb.body_->getAngularVelocity());
    if (rb.body_->isInWorld()) world_->removeRigidBody(rb.body_.get());
    rb.body_.reset();
    rb.compound_.reset();
    // Colliders outlive the body, so their pointers to it are cleared here. Being dirty, each
    // active one gets a new shape at the next step, whether it was a part or a riding trigger.
    for (Collider3D* collider : colliders_) {
        if (collider->rider_ == &rb) {
            collider->rider_ = nullptr;
            collider->dirty_ = true;
        }
        if (collider->builtFor_ != &rb) continue;
        collider->builtFor_ = nullptr;
        collider->dirty_ = true;  // becomes static, or joins the body when it returns
    }
    rb.parts_.clear();
    ++structure_;
}

void PhysicsWorld3D::RebuildCompound(Rigidbody& rb) {
    rb.shapeDirty_ = false;
    if (!rb.body_) return;
    // Children are placed relative to this pose, so SyncIn must have copied moved transforms into
    // the bodies before it rebuilds compounds.
    btTransform bodyPose = rb.body_->getWorldTransform();
    while (rb.compound_->getNumChildShapes() > 0) rb.compound_->removeChildShapeByIndex(rb.compound_->getNumChildShapes() - 1);
    rb.parts_.clear();
    for (Collider3D* collider : colliders_) {
        if (collider->builtFor_ != &rb || !collider->shape_) continue;
        btTransform pose;
        if (!ColliderPose(*collider, pose)) continue;
        // Gives the collider's pose in the body's space: a body at x = 4 and a shape at x = 6,
        // both unrotated, put the child at x = 2.
        rb.compound_->addChildShape(bodyPose.inverse() * pose, collider->shape_.get());
        // Added in step with the child shape, so that parts_[i] is the collider of child i.
        // ColliderAt relies on this, and a skipped collider must therefore be in neither list.
        rb.parts_.push_back(collider);
    }
    rb.compound_->recalculateLocalAabb();
    // The inertia depends on the shapes, so mass and flags are applied again.
    ApplyBodySettings(rb);
}

// ---- shapes ----

void PhysicsWorld3D::DestroyShape(Collider3D& collider) {
    if (collider.object_) {
        // The world keeps a raw pointer to the object, so it is removed there before being freed.
        world_->removeCollisionObject(collider.object_.get());
        collider.object_.reset();
    }
    if (Rigidbody* rb = collider.builtFor_) {
        // The compound does not own its children; one left in it would point to a freed shape.
        if (rb->compound_ && collider.shape_) rb->compound_->removeChildShape(collider.shape_.get());
        std::erase(rb->parts_, &collider);
        // Bullet may reorder the remaining children on removal, so the compound is rebuilt before
        // the next step to pair them with parts_ again.
        rb->shapeDirty_ = true;
        collider.builtFor_ = nullptr;
    }
    collider.rider_ = nullptr;
    collider.shape_.reset();
    collider.built_ = false;
}

void PhysicsWorld3D::RebuildShape(Collider3D& collider) {
    DestroyShape(collider);
    // Cleared even if the shape is refused below. A refused collider is tried again when its
    // transform changes or it is marked dirty, not at every step.
    collider.dirty_ = false;
    collider.seenStructure_ = structure_;
    if (!collider.isActiveAndEnabled()) return;
    GameObject& object = collider.gameObject();
    collider.seenVersion_ = object.transform().version();
    const glm::vec3 scale = object.transform().lossyScale();
    collider.builtScale_ = scale;
    std::string error;
    btTransform pose;
    if (!IsFinite(scale) || !ColliderPose(collider, pose)) {
        error = "its position is not finite";
    } else {
        collider.shape_ = collider.BuildShape(scale, error);
    }
    if (!collider.shape_ || !error.empty()) {
        collider.shape_.reset();
        // Logged once per run of failures; a successful build clears refused_ and allows a new
        // message.
        if (!collider.refused_) {
            LogError("Physics3D: refused the collider of '" + object.GetSceneObjectPath() + "': " +
                     (error.empty() ? std::string("no shape") : error));
        }
        collider.refused_ = true;
        return;
    }
    collider.refused_ = false;
    collider.built_ = true;
    Rigidbody* rb = collider.attachedRigidbody();
    // A Rigidbody without a Bullet body counts as none, which makes a solid collider static for
    // now. When the body is made, structure_ changes and SyncIn looks again.
    if (rb && !rb->body_) rb = nullptr;
    if (rb && !collider.isTrigger_) {
        collider.builtFor_ = rb;
        // The shape enters the compound in RebuildCompound, after all colliders have been handled,
        // so it gets no collision object of its own.
        rb->shapeDirty_ = true;
        return;
    }
    // Null for a static collider or for a trigger with no body above it.
    collider.rider_ = rb;
    collider.object_ = std::make_unique<btCollisionObject>();
    collider.object_->setCollisionShape(collider.shape_.get());
    collider.object_->setWorldTransform(pose);
    collider.object_->setUserIndex(kColliderTag);
    collider.object_->setUserPointer(&collider);
    if (collider.isTrigger_) {
        collider.object_->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet skips a pair when both sides are inactive. Staying active lets the trigger keep
        // reporting bodies that have come to rest inside it.
        collider.object_->setActivationState(DISABLE_DEACTIVATION);
        // A trigger riding on a body also meets static colliders; a static one only moving bodies.
        int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger;
        if (!rb) mask ^= btBroadphaseProxy::StaticFilter;
        world_->addCollisionObject(collider.object_.get(), btBroadphaseProxy::SensorTrigger, mask);
    } else {
        collider.object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Static colliders leave their own group out of the mask, so no pairs are made among them.
        world_->addCollisionObject(collider.object_.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
}

// ---- joints ----

void PhysicsWorld3D::DestroyJoint(FixedJoint& joint) {
    // Leaves dirty_ alone: a caller that wants the joint back has to raise it, as DestroyBody
    // does.
    if (!joint.constraint_) return;
    world_->removeConstraint(joint.constraint_.get());
    joint.constraint_.reset();
    joint.builtA_ = joint.builtB_ = nullptr;
}

// ---- the step ----

void PhysicsWorld3D::Step(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    busy_ = true;
    SyncIn();
    const btVector3 gravity = PhysicsWorld3DToBt(Physics3D::gravity());
    if (world_->getGravity() != gravity) {
        world_->setGravity(gravity);
        for (Rigidbody* rb : bodies_) {
            if (rb->body_) rb->body_->activate(true);  // resting bodies feel the change
        }
    }
    // With zero as the maximum number of substeps Bullet advances once by exactly dt, without
    // splitting or interpolating.
    world_->stepSimulation(dt, 0);
    SyncOut();
    CheckJoints(dt);
    // The pairs are read completely before the first callback, since a callback may remove the
    // Bullet objects that the contacts refer to.
    Deliver(CollectPairs());
    busy_ = false;
    if (gReleasePending && bodies_.empty() && colliders_.empty() && joints_.empty() && gWorld.get() == this) {
        gReleasePending = false;
        gWorld.reset();  // `this` is gone
    }
}

void PhysicsWorld3D::SyncIn() {
    // The order of the stages matters: body poses first, then colliders, then the compounds built
    // from both, then joints, whose frames use the final poses.
    for (Rigidbody* rb : bodies_) {
        if (!rb->body_) continue;
        Transform& transform = rb->transform();
        // An equal version means nobody has moved the object since the last sync. SyncOut records
        // the version after its own writes, so they do not come back as outside moves.
        if (transform.version() == rb->syncedVersion_) continue;
        rb->syncedVersion_ = transform.version();
        btTransform pose;
        if (PoseOf(transform, pose)) {
            rb->body_->setWorldTransform(pose);
            // A kinematic body's velocity is taken from its last pose, so it pushes what it meets.
            if (!rb->isKinematic_) rb->body_->setInterpolationWorldTransform(pose);
            rb->body_->activate(true);
            rb->badPoseReported_ = false;
        } else {
            if (!rb->badPoseReported_) {
                LogError("Physics3D: refused a non-finite position of '" + rb->gameObject().GetSceneObjectPath() + "'");
                rb->badPoseReported_ = true;
            }
            // This value stands for no synced version. SyncOut then writes the last good pose of a
            // non-kinematic body to the transform even if the body sleeps.
            rb->syncedVersion_ = ~0ull;  // written back after the step
        }
    }
    for (Collider3D* collider : colliders_) {
        if (!collider->isActiveAndEnabled()) continue;
        Transform& transform = collider->transform();
        bool rebuild = collider->dirty_ || (!collider->built_ && !collider->refused_);
        // Some body was made or destroyed since this collider last looked, so the nearest one may
        // differ from the one it was built for.
        if (!rebuild && collider->seenStructure_ != structure_) {
            collider->seenStructure_ = structure_;
            Rigidbody* rb = collider->attachedRigidbody();
            if (rb && !rb->body_) rb = nullptr;
            rebuild = !collider->isTrigger_ && rb != collider->builtFor_;
        }
        if (!rebuild && transform.version() != collider->seenVersion_) {
            collider->seenVersion_ = transform.version();
            const glm::vec3 scale = transform.lossyScale();
            // Scale is baked into the shape, so only a scale change needs a new one. A refused
            // collider is also tried again, as the move may have cured the cause.
            rebuild = collider->refused_ || !IsFinite(scale) || !SameScale(scale, collider->builtScale_);
            // A collider with its own object keeps its shape and is simply moved.
            if (!rebuild && collider->object_) {
                btTransform pose;
                if (ColliderPose(*collider, pose)) collider->object_->setWorldTransform(pose);
            } else if (!rebuild && collider->builtFor_ && &collider->builtFor_->gameObject() != &collider->gameObject()) {
                collider->builtFor_->shapeDirty_ = true;  // a child moved within its body
            }
        }
        if (rebuild) RebuildShape(*collider);
    }
    for (Rigidbody* rb : bodies_) {
        // Runs once after all colliders, so a body with several changed parts is rebuilt a single
        // time.
        if (rb->body_ && rb->shapeDirty_) RebuildCompound(*rb);
    }
    for (FixedJoint* joint : joints_) {
        if (!joint->dirty_ || joint->broken_ || !joint->isActiveAndEnabled()) continue;
        DestroyJoint(*joint);
        Rigidbody* own = joint->GetComponent<Rigidbody>();
        Rigidbody* connected = joint->connectedBody();
        // The joint stays dirty and is tried at each step until the bodies it needs exist. A
        // connected body that was set and then destroyed keeps it waiting here, instead of tying
        // it to the world.
        if (!own || !own->body_ || (connected && !connected->body_) || (joint->hasConnectedBody_ && !connected)) continue;
        joint->dirty_ = false;
        btRigidBody& a = *own->body_;
        // Without a connected body, Bullet's shared fixed body stands for the world.
        btRigidBody& b = connected ? *connected->body_ : btTypedConstraint::getFixedBody();
        btTransform frameA;
        frameA.setIdentity();
        // With an identity frame on a, this is a's pose as seen from b, which freezes the present
        // placement. Unrotated, a at x = 5 and b at x = 2 give an offset of 3.
        const btTransform frameB = b.getWorldTransform().inverse() * a.getWorldTransform();
        joint->constraint_ = std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
        // The solver writes the applied force and torque here, where CheckJoints and currentForce
        // read them.
        joint->constraint_->setJointFeedback(joint->feedback_.get());
        joint->constraint_->enableFeedback(true);
        // Bullet's parameter says whether to disable collisions between the two bodies, hence the
        // negation.
        world_->addConstraint(joint->constraint_.get(), !joint->enableCollision_);
        joint->builtA_ = own;
        joint->builtB_ = connected;
        a.activate(true);
    }
    for (Rigidbody* rb : bodies_) {
        if (!rb->body_) continue;
        if (rb->pendingForce_ != glm::vec3(0.0f)) {
            rb->body_->applyCentralForce(PhysicsWorld3DToBt(rb->pendingForce_));
            // A sleeping body is not integrated, so the force would have no effect without waking
            // it.
            rb->body_->activate(true);
        }
        // Cleared so that the force acts for one step. A body not yet built is skipped above and
        // keeps its force.
        rb->pendingForce_ = glm::vec3(0.0f);
    }
    for (Collider3D* collider : colliders_) {
        // Triggers riding on a body follow it.
        if (collider->object_ && collider->rider_) {
            btTransform pose;
            if (ColliderPose(*collider, pose)) collider->object_->setWorldTransform(pose);
        }
    }
}

void PhysicsWorld3D::SyncOut() {
    for (Rigidbody* rb : bodies_) {
        btRigidBody* body = rb->body_.get();
        // Kinematic bodies are driven by their transform, so nothing is written back to it.
        if (!body || rb->isKinematic_) continue;
        // A sleeping body has not moved, so its transform is left alone, unless SyncIn refused
        // that transform and it has to be replaced.
        if (!body->isActive() && rb->syncedVersion_ != ~0ull) continue;
        const btTransform& pose = body->getWorldTransform();
        Transform& transform = rb->transform();
        transform.SetPosition(PhysicsWorld3DToGlm(pose.getOrigin()));
        transform.SetRotation(PhysicsWorld3DToGlm(pose.getRotation()));
        rb->syncedVersion_ = transform.version();
    }
}

void PhysicsWorld3D::CheckJoints(float) {
    for (FixedJoint* joint : joints_) {
        // An infinite limit, the default, means the joint cannot break.
        if (!joint->constraint_ || !std::isfinite(joint->breakForce_)) continue;
        const float force = glm::length(PhysicsWorld3DToGlm(joint->feedback_->m_appliedForceBodyA));
        // Strictly greater: with a limit of 100 N a force of exactly 100 N holds.
        if (force > joint->breakForce_) {
            DestroyJoint(*joint);
            // Keeps SyncIn from building the joint again, while the queued entry lets Deliver
            // report the force and destroy the component.
            joint->broken_ = true;
            broken_.emplace_back(joint, force);
        }
    }
}

const Rigidbody* PhysicsWorld3D::BodyOf(const btCollisionObject* object) {
    if (object->getUserIndex() == kBodyTag) return static_cast<const Rigidbody*>(object->getUserPointer());
    // A trigger counts as belonging to the body it rides on, which lets CollectPairs skip contacts
    // between the two. A static collider gives null.
    if (object->getUserIndex() == kColliderTag) return static_cast<const Collider3D*>(object->getUserPointer())->rider_;
    return nullptr;
}

Collider3D* PhysicsWorld3D::ColliderAt(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == kColliderTag) return static_cast<Collider3D*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyTag) return nullptr;
    auto* rb = static_cast<Rigidbody*>(object->getUserPointer());
    // With parts A and B, child index 1 gives B. An index out of range is resolved only if the
    // body has a single part; otherwise the result is null and the contact is dropped.
    if (childIndex >= 0 && childIndex < static_cast<int>(rb->parts_.size())) return rb->parts_[static_cast<size_t>(childIndex)];
    return rb->parts_.size() == 1 ? rb->parts_[0] : nullptr;
}

std::map<PhysicsWorld3D::PairKey, PhysicsWorld3D::Pair> PhysicsWorld3D::CollectPairs() const {
    std::map<PairKey, Pair> pairs;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
        const btCollisionObject* body0 = manifold->getBody0();
        const btCollisionObject* body1 = manifold->getBody1();
        // Bodies that cannot move each other (static or kinematic on both sides) meet only as triggers.
        const bool solidPossible = !body0->isStaticOrKinematicObject() || !body1->isStaticOrKinematicObject();
        // A body does not meet its own triggers.
        const Rigidbody* owner0 = BodyOf(body0);
        if (owner0 && owner0 == BodyOf(body1)) continue;
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            // Manifolds also hold points that are still slightly apart; those beyond the slop do
            // not count as touching.
            if (point.getDistance() > kTouchSlop) continue;
            Collider3D* c0 = ColliderAt(body0, point.m_index0);
            Collider3D* c1 = ColliderAt(body1, point.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (!solidPossible && !c0->isTrigger() && !c1->isTrigger()) continue;
            // Ordering by instance id gives a pair the same key whichever way round Bullet reports
            // it: ids 7 and 3 are stored as a = 3, b = 7. Deliver needs this to match pairs
            // between steps.
            const bool flip = c0->instanceId() > c1->instanceId();
            Collider3D* a = flip ? c1 : c0;
            Collider3D* b = flip ? c0 : c1;
            Pair& pair = pairs[{a->instanceId(), b->instanceId()}];
            // Filled in by the first touching point; later points, even from another manifold,
            // only add to the list.
            if (!pair.a) {
                pair.a = a;
                pair.b = b;
                pair.trigger = a->isTrigger() || b->isTrigger();
                const btRigidBody* r0 = btRigidBody::upcast(body0);
                const btRigidBody* r1 = btRigidBody::upcast(body1);
                const glm::vec3 v0 = r0 ? PhysicsWorld3DToGlm(r0->getLinearVelocity()) : glm::vec3(0.0f);
                const glm::vec3 v1 = r1 ? PhysicsWorld3DToGlm(r1->getLinearVelocity()) : glm::vec3(0.0f);
                // Both branches give the velocity of b minus that of a, so b moving at 5 and a at
                // 2 along one axis yield 3. An object that is no rigid body counts as still.
                pair.relativeVelocity = flip ? v0 - v1 : v1 - v0;
            }
            ContactPoint3D contact;
            // Bullet's normal points from body1 towards body0.
            const glm::vec3 normal = PhysicsWorld3DToGlm(point.m_normalWorldOnB);
            // After this the normal points from b towards a.
            contact.normal = flip ? -normal : normal;
            contact.point = PhysicsWorld3DToGlm(point.getPositionWorldOnB());
            contact.separation = point.getDistance();
            contact.impulse = point.getAppliedImpulse();
            pair.points.push_back(contact);
        }
    }
    return pairs;
}

void PhysicsWorld3D::Deliver(std::map<PairKey, Pair> current) {
    // Both lists are moved out and previous_ is replaced before any callback runs, so the loops
    // below work on local copies that callbacks cannot alter.
    std::map<PairKey, Pair> previous = std::move(previous_);
    previous_ = current;
    std::vector<std::pair<Ref<FixedJoint>, float>> broken = std::move(broken_);
    broken_.clear();

    enum class Kind { Begin, Stay, End };
    auto deliver = [](const Pair& pair, Kind kind) {
        for (int side = 0; side < 2; ++side) {
            Collider3D* own = side == 0 ? pair.a.get() : pair.b.get();
            Collider3D* other = side == 0 ? pair.b.get() : pair.a.get();
            // If either collider was destroyed in the meantime, neither side is told.
            if (!own || !other) return;
            if (pair.trigger) {
                Ref<Collider3D> otherRef(other);
                const char* name = kind == Kind::Begin ? "OnOverlapBegan3D" : kind == Kind::Stay ? "OnOverlapStay3D" : "OnOverlapEnded3D";
                ForEachComponent(*own, name, [&](Component& component) {
                    // Looked up again for each component, because an earlier one may have
                    // destroyed the other collider.
                    Collider3D* target = otherRef.get();
                    if (!target) return;
                    if (kind == Kind::Begin) component.OnOverlapBegan3D(*target);
                    else if (kind == Kind::Stay) component.OnOverlapStay3D(*target);
                    else component.OnOverlapEnded3D(*target);
                });
                continue;
            }
            // Solid contacts report only their begin and end; stay exists for triggers.
            if (kind == Kind::Stay) continue;
            Collision3D collision;
            collision.collider = other;
            collision.rigidbody = other->attachedRigidbody();
            collision.gameObject = &other->gameObject();
            collision.thisCollider = own;
            // For an end these are the points of the last step in which the two touched.
            collision.contacts = pair.points;
            if (side == 1) {
                // Stored normals point towards a, so they are turned for b.
                for (ContactPoint3D& point : collision.contacts) point.normal = -point.normal;
            }
            // Two points with normal (0, 1, 0) and impulses 3 and 2 give a (0, 5, 0); with the
            // normals turned, b gets (0, -5, 0).
            for (const ContactPoint3D& point : collision.contacts) collision.impulse += point.normal * point.impulse;
            collision.relativeVelocity = side == 0 ? pair.relativeVelocity : -pair.relativeVelocity;
            ForEachComponent(*own, kind == Kind::Begin ? "OnContactBegan3D" : "OnContactEnded3D",
                             [&](Component& component) {
                                 if (kind == Kind::Begin) component.OnContactBegan3D(collision);
                                 else component.OnContactEnded3D(collision);
                             });
        }
    };
    for (const auto& [key, pair] : current) {
        // A pair absent from the last step has just begun; in reverse, one found only in the last
        // step has ended.
        if (!previous.count(key)) deliver(pair, Kind::Begin);
    }
    for (const auto& [key, pair] : current) deliver(pair, Kind::Stay);  // the first step included
    for (const auto& [key, pair] : previous) {
        if (!current.count(key)) deliver(pair, Kind::End);
    }
    for (const auto& [ref, force] : broken) {
        FixedJoint* joint = ref.get();
        if (!joint) continue;
        std::vector<Ref<Component>> targets;
        for (const auto& component : joint->gameObject().components()) {
            if (component->IsAlive()) targets.emplace_back(component.get());
        }
        for (const Ref<Component>& target : targets) {
            if (Component* component = target.get()) {
                SceneManager::CallHook(*component, "OnJointBroken3D", [&] { component->OnJointBroken3D(force); });
            }
        }
        // Looked up again because a callback may already have destroyed the joint.
        if (FixedJoint* live = ref.get()) Destroy(live);
    }
}

}  // namespace engine
