/*
 * Fires one burst of particles in a straight line at a box and checks what the particle system
 * reports when they meet it. A trigger box lets them through and is reported through
 * OnParticleOverlap, whose listener then asks the system for the enter and exit lists. A solid box
 * turns them back and is reported per particle, both to the receiver on the box's object and to
 * the particleCollided event. At 4 units/s a frame moves them 0.5 units, so the expected frame of
 * each contact can be counted by hand.
 */
#include "engine/anim/ParticleSystem.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

constexpr double kParticlePhysicsStep = 0.125;

// Records the trigger lists each time particles enter or leave.
class OverlapLog : public Component {
public:
    void OnParticleOverlap() override {
        // The system is looked up on the log's own object, so both components have to sit on the
        // emitter.
        auto* system = GetComponent<ParticleSystem>();
        std::vector<Particle> particles;
        ParticleTriggerColliderData data;
        int entered = system->GetTriggerParticles(ParticleSystemTriggerEventType::Enter, particles, &data);
        // Index i is the particle's place in the list just filled, and 0 picks the first collider
        // recorded for it.
        for (int i = 0; i < entered; ++i) enteredColliders.push_back(data.GetCollider(i, 0));
        // The vector is reused because only the returned count matters here.
        exits += system->GetTriggerParticles(ParticleSystemTriggerEventType::Exit, particles);
        ++calls;
    }
    std::vector<Collider2D*> enteredColliders;
    int exits = 0;
    int calls = 0;
};

// A target that scores each particle that hits it.
class Target : public Component, public ParticleCollisionReceiver {
public:
    void OnParticleCollision(ParticleSystem&, const Particle&) override { ++hits; }
    int hits = 0;
};

// A burst of `count` particles flying along +x at 4 units/s from the origin, in world space.
void Spray(ParticleSystem& s, int count) {
    s.main.playOnAwake = false;
    s.main.simulationSpace = ParticleSystemSimulationSpace::World;
    s.main.startSpeed = 4.0f;
    // Longer than the eight frames (1 s) of the longest run below, so no particle dies of age
    // while it is being counted.
    s.main.startLifetime = 2.0f;
    s.main.startSize = 0.1f;
    s.main.loop = false;
    s.main.duration = 1.0f;
    s.emission.rateOverTime = 0.0f;
    // One cycle at time 0; with the rate at zero and looping off, this is the only source of
    // particles.
    s.emission.bursts = {{0.0f, count, 1, 0.0f}};
    // With no spread and no radius the particles share one path, so the whole burst reaches a box
    // in the same frame.
    s.shape.angle = 0.0f;
    s.shape.radius = 0.0f;
    s.shape.rotation = {0.0f, 90.0f, 0.0f};  // +z turned to +x
}

TEST(ParticlePhysicsTest, TriggerCallbackListsTheParticlesThatEnteredAndTheColliderEachEntered) {
    TestEngine test;
    ParticleSystem* system = nullptr;
    OverlapLog* log = nullptr;
    BoxCollider2D* box = nullptr;
    BoxCollider2D* other = nullptr;
    test.LoadScene([&](Scene& scene) {
        GameObject& zone = scene.CreateGameObject("zone");
        zone.transform().SetPosition({2, 0, 0});
        box = &zone.AddComponent<BoxCollider2D>();
        box->SetIsTrigger(true);
        GameObject& far = scene.CreateGameObject("far");
        far.transform().SetPosition({0, 5, 0});
        other = &far.AddComponent<BoxCollider2D>();
        other->SetIsTrigger(true);
        GameObject& emitter = scene.CreateGameObject("emitter");
        // Kept inactive until the settings and the log are in place, so the system first becomes
        // active fully configured.
        emitter.SetActive(false);
        system = &emitter.AddComponent<ParticleSystem>();
        Spray(*system, 3);
        system->trigger.enabled = true;
        // The far box takes index 0 although the particles never come near y = 5. The enter list
        // must therefore name the box that was really entered, not just the first one registered.
        system->trigger.AddCollider(other);
        // Index 1 is one past the end at this point, so the call extends the list to two.
        system->trigger.SetCollider(1, box);
        log = &emitter.AddComponent<OverlapLog>();
        emitter.SetActive(true);
    });
    EXPECT_EQ(system->trigger.colliderCount(), 2);
    EXPECT_EQ(system->trigger.GetCollider(1), box);
    system->Play();
    // The burst's own frame leaves the particles at x = 0 and the next moves them 0.5, still short
    // of the box, whose near edge is at 1.5.
    test.RunFrames(2, kParticlePhysicsStep);  // x = 0.5 after the burst's frame and one more
    EXPECT_EQ(log->calls, 0);
    test.RunFrames(2, kParticlePhysicsStep);  // x = 1.5: the box's near edge
    EXPECT_EQ(log->calls, 1);
    EXPECT_EQ(log->enteredColliders, (std::vector<Collider2D*>{box, box, box}));
    test.RunFrames(2, kParticlePhysicsStep);  // x = 2.5: still inside
    EXPECT_EQ(log->calls, 1) << "no call while nothing enters or leaves";
    test.RunFrames(1, kParticlePhysicsStep);  // x = 3.0
    EXPECT_EQ(log->calls, 2);
    EXPECT_EQ(log->exits, 3);

    // Removal works by pointer or by index. Once the box is gone, the far collider is what remains
    // at index 0.
    system->trigger.RemoveCollider(box);
    EXPECT_EQ(system->trigger.colliderCount(), 1);
    system->trigger.RemoveCollider(0);
    EXPECT_EQ(system->trigger.colliderCount(), 0);
}

TEST(ParticlePhysicsTest, ParticlesHittingASolidColliderBounceAndReachItsReceiversOncePerParticle) {
    TestEngine test;
    ParticleSystem* system = nullptr;
    Target* target = nullptr;
    test.LoadScene([&](Scene& scene) {
        GameObject& wall = scene.CreateGameObject("wall");
        wall.transform().SetPosition({2, 0, 0});
        wall.AddComponent<BoxCollider2D>();
        target = &wall.AddComponent<Target>();
        GameObject& emitter = scene.CreateGameObject("emitter");
        emitter.SetActive(false);
        system = &emitter.AddComponent<ParticleSystem>();
        Spray(*system, 30);
        system->collision.enabled = true;
        // A bounce of 1 keeps the full speed, turning a velocity of 4 along x into -4.
        system->collision.bounce = 1.0f;
        emitter.SetActive(true);
    });
    int raised = 0;
    system->particleCollided.Add([&](ParticleSystem&, Collider2D&, const Particle&) { ++raised; });
    system->Play();
    // Contact comes in the fourth frame, and the other four carry the particles about 2 units
    // back, away from the wall, so no second hit is due.
    test.RunFrames(8, kParticlePhysicsStep);
    EXPECT_EQ(target->hits, 30) << "30 particles, 30 hits";
    EXPECT_EQ(raised, 30);
    // An assertion that ends the test, because the loop below would pass without checking anything
    // if the list were empty.
    ASSERT_EQ(system->particleCount(), 30);
    for (const auto& particle : system->particles()) {
        EXPECT_NEAR(particle.velocity.x, -4.0f, 1e-4f) << "bounced back at full speed";
        EXPECT_LT(particle.position.x, 1.5f);
    }

    // Clearing removes the 30 bounced particles, so the final count covers the second burst alone.
    // The target's hits are not reset and go from 30 to 60.
    system->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    system->collision.lifetimeLoss = 1.0f;
    system->Play();
    // Just enough frames to reach the wall: x = 0, 0.5, 1.0, 1.5.
    test.RunFrames(4, kParticlePhysicsStep);
    EXPECT_EQ(target->hits, 60);
    EXPECT_EQ(system->particleCount(), 0) << "a full lifetime loss ends them";
}

}  // namespace
}  // namespace engine::testing
