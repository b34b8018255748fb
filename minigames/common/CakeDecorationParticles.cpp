/*
 * Runs an icing projectile from launch to impact. At the start it spawns a flying effect as its
 * child and a muzzle effect that stays behind; each physics step turns it along its velocity. The
 * first contact that counts picks an impact effect by label, detaches the effects that should
 * linger and only then destroys the projectile.
 */
#include "minigames/common/CakeDecorationParticles.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Fizzmoor::Common {
namespace {

// The rotation whose forward (z) axis points along `direction`, its up axis as near world up as
// it can be.
glm::quat LookAlong(const glm::vec3& direction) {
    const glm::vec3 forward = glm::normalize(direction);
    glm::vec3 right = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), forward);
    // For straight up or down flight the cross product with world up is zero and normalizing it
    // would give NaN, so a fixed right axis stands in.
    if (glm::length(right) < 1e-6f) right = glm::vec3(1.0f, 0.0f, 0.0f);
    right = glm::normalize(right);
    const glm::vec3 up = glm::cross(forward, right);
    return glm::quat_cast(glm::mat3(right, up, forward));
}

}  // namespace

void CakeDecorationParticles::OnStarted() {
    engine::Transform& t = transform();
    if (projectileParticle) {
        // Parented to the projectile so that it travels along; the reference is kept so the impact
        // can detach it.
        projectileParticleInstance = &engine::Instantiate(*projectileParticle, t.position(), t.rotation(), &gameObject());
    }
    if (muzzleParticle && gameObject().scene()) {
        engine::GameObject& muzzle = engine::Instantiate(*muzzleParticle, *gameObject().scene(), t.position(), t.rotation());
        engine::Destroy(&muzzle, kMuzzleSeconds);
    }
}

void CakeDecorationParticles::OnPhysicsStep() {
    engine::Rigidbody2D* body = GetComponent<engine::Rigidbody2D>();
    if (!body) return;
    const glm::vec2 v = body->velocity();
    // A body at rest has no direction to normalize, so the last rotation stays.
    if (v.x == 0.0f && v.y == 0.0f) return;
    transform().SetRotation(LookAlong({v.x, v.y, 0.0f}));
}

void CakeDecorationParticles::OnContactBegan2D(const engine::Collision2D& collision) {
    // More contacts can arrive after the projectile is marked for destruction; without this check
    // each would spawn another impact.
    if (gameObject().IsDestroying() || !collision.collider) return;
    engine::GameObject& other = collision.collider->gameObject();
    if (other.CompareTag(kMissileTag)) return;
    // Searching the parents lets a collider on a child part count for its labelled object.
    const ObjectLabel* labels = other.GetComponentInParent<ObjectLabel>();
    if (!labels) return;
    const bool correct = labels->HasAnyLabel(correctObjectLabels);
    glm::vec2 point = glm::vec2(transform().position());
    glm::vec2 normal{0.0f, 1.0f};
    if (!collision.contacts.empty()) {
        point = collision.contacts.front().point;
        normal = collision.contacts.front().normal;
    }
    // A contact at (2, 3) with normal (0, 1) and offset 0.15 puts the effect at (2, 3.15). With no
    // contact data, the projectile's own position and an upward normal are used.
    const glm::vec3 at{point + normal * collideOffset, 0.0f};
    transform().SetPosition(at);
    engine::Scene* scene = gameObject().scene();
    const std::optional<engine::Prefab>& impact = correct ? impactCorrectObjectParticle : impactIncorrectObjectParticle;
    if (impact && scene) {
        // Its up axis along the contact normal.
        const float degrees = glm::degrees(std::atan2(normal.y, normal.x)) - 90.0f;
        // A normal of (1, 0) has angle 0, less 90 gives -90 degrees, which turns the up axis to
        // the right, along the normal.
        const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
        engine::Destroy(&engine::Instantiate(*impact, *scene, at, turn), kImpactSeconds);
    }
    const std::vector<engine::ParticleSystem*> systems = gameObject().GetComponentsInChildren<engine::ParticleSystem>();
    // Starts at 1, so the first system found is never detached as a trail.
    for (size_t i = 1; i < systems.size(); ++i) {
        engine::GameObject& trail = systems[i]->gameObject();
        if (trail.name().find(kTrailName) == std::string::npos) continue;
        // Left as a child, the trail would vanish with the projectile below; detached, it gets its
        // own timed removal.
        trail.transform().SetParent(nullptr);
        engine::Destroy(&trail, kTrailSeconds);
    }
    // The flying effect outlives the projectile, so it leaves with it detached.
    if (engine::GameObject* effect = projectileParticleInstance.get(); effect && !effect->IsDestroying()) {
        effect->transform().SetParent(nullptr);
        engine::Destroy(effect, kProjectileEffectSeconds);
    }
    engine::Destroy(&gameObject());
}

}  // namespace Fizzmoor::Common
