/*
 * Checks the particle system's emission, lifetime, play states, seeding, limits, simulation spaces
 * and parent-to-child control. Each test builds its systems through the fixture's Make, which
 * configures them while inactive and then activates them. From there particles come from frames on
 * the engine clock, from Emit, which adds them at once, or from Simulate, which advances a system
 * by a given time without running frames. The expected counts follow from rate times time, less
 * the particles whose lifetime has run out or that exceed the cap.
 */
#include "engine/anim/ParticleSystem.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine::testing {
namespace {

constexpr double kParticleSystemStep = 0.125;

class ParticleSystemTest : public ::testing::Test {
protected:
    // `configure` runs before the object becomes active, as a scene's data would.
    ParticleSystem& Make(const std::string& name, const std::function<void(ParticleSystem&)>& configure = {},
                         GameObject* parent = nullptr) {
        // The first call loads an empty scene and later calls add to it, so systems made in one
        // test share a scene and advance together with each RunFrames.
        if (!scene) scene = &test.LoadScene([](Scene&) {});
        GameObject& object = scene->CreateGameObject(name, parent);
        // Settings such as playOnAwake have to be in place before activation, or the system would
        // start with its defaults.
        object.SetActive(false);
        auto& system = object.AddComponent<ParticleSystem>();
        if (configure) configure(system);
        object.SetActive(true);
        return system;
    }
    TestEngine test;
    Scene* scene = nullptr;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateOverTimeAndParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem& system = Make("sparks", [](ParticleSystem& s) {
        s.main.startLifetime = 1.0f;
        s.emission.rateOverTime = 8.0f;
        s.main.playOnAwake = false;
    });
    // Without playOnAwake the system stays stopped and empty even though frames pass.
    test.RunFrames(2, kParticleSystemStep);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_TRUE(system.isStopped());

    system.Play();
    EXPECT_TRUE(system.isEmitting());
    test.RunFrames(4, kParticleSystemStep);  // 0.5 s
    EXPECT_EQ(system.particleCount(), 4);
    // Now at 2 s: 16 particles have been emitted at 8 per second, and the 8 from the first second
    // are dead.
    test.RunFrames(12, kParticleSystemStep);
    EXPECT_EQ(system.particleCount(), 8) << "steady state: those of the last second";

    system.Stop();
    EXPECT_FALSE(system.isPlaying());
    EXPECT_FALSE(system.isEmitting());
    // Half a lifetime after the stop the older particles are gone and the younger ones are not; a
    // full lifetime after it none can be left.
    test.RunFrames(4, kParticleSystemStep);
    EXPECT_GT(system.particleCount(), 0) << "the particles left live on";
    EXPECT_LT(system.particleCount(), 8);
    test.RunFrames(4, kParticleSystemStep);
    EXPECT_EQ(system.particleCount(), 0);
}

TEST_F(ParticleSystemTest, BurstsFireInEveryCycleAndANonLoopingSystemEnds) {
    ParticleSystem& system = Make("bursts", [](ParticleSystem& s) {
        s.main.duration = 1.0f;
        // Outlasts two frames (0.25 s) but not three (0.375 s), so each count below holds only the
        // bursts of the last two frames or so.
        s.main.startLifetime = 0.3f;
        s.emission.rateOverTime = 0.0f;
        // Five at 0 s, then three at 0.5 s and, as the second of two cycles 0.25 s apart, three
        // more at 0.75 s.
        s.emission.bursts = {{0.0f, 5, 1, 0.0f}, {0.5f, 3, 2, 0.25f}};
    });
    test.RunFrames(1, kParticleSystemStep);
    EXPECT_EQ(system.particleCount(), 5) << "the burst at 0 on the first frame";
    // The first five are older than 0.3 s by now, which leaves the three that have just fired.
    test.RunFrames(3, kParticleSystemStep);  // 0.5 s
    EXPECT_EQ(system.particleCount(), 3);
    test.RunFrames(2, kParticleSystemStep);  // 0.75 s: the second cycle of the burst
    EXPECT_EQ(system.particleCount(), 6);
    test.RunFrames(2, kParticleSystemStep);  // 1 s: next loop
    EXPECT_EQ(system.particleCount(), 5 + 3) << "looping: the burst at 0 again, plus the 0.75 s ones";

    // Four frames fill the 0.5 s cycle, and two more outlast the 0.25 s lifetime of the last
    // particle.
    ParticleSystem& once = Make("once", [](ParticleSystem& s) {
        s.main.loop = false;
        s.main.duration = 0.5f;
        s.main.startLifetime = 0.25f;
        s.emission.rateOverTime = 8.0f;
    });
    test.RunFrames(4, kParticleSystemStep);
    EXPECT_FALSE(once.isEmitting()) << "the cycle is over";
    // Running out of its cycle leaves the system playing until its last particle dies, whereas an
    // explicit Stop ends isPlaying at once.
    EXPECT_TRUE(once.isPlaying()) << "particles still alive";
    test.RunFrames(2, kParticleSystemStep);
    EXPECT_EQ(once.particleCount(), 0);
    EXPECT_TRUE(once.isStopped());
}

TEST_F(ParticleSystemTest, StartValuesComeFromTheSeededRanges) {
    // Builds a new system for each seed and returns its speeds in emission order, so two runs can
    // be compared element by element.
    auto run = [&](uint32_t seed) {
        ParticleSystem& system = Make("seeded", [seed](ParticleSystem& s) {
            s.randomSeed = seed;
            s.main.playOnAwake = false;
            s.main.startSpeed = ParticleRange(2.0f, 4.0f);
            s.main.startLifetime = ParticleRange(1.0f, 3.0f);
            s.main.startSize = 0.5f;
        });
        system.Play();
        // No frame runs after this, so velocities and lifetimes are still the values drawn at the
        // start.
        system.Emit(50);
        std::vector<float> speeds;
        for (const auto& p : system.particles()) {
            float speed = glm::length(p.velocity);
            // The speed is recomputed from the velocity vector, so it gets a small tolerance; the
            // lifetime is read directly and needs none.
            EXPECT_GE(speed, 2.0f - 1e-4f);
            EXPECT_LE(speed, 4.0f + 1e-4f);
            EXPECT_GE(p.startLifetime, 1.0f);
            EXPECT_LE(p.startLifetime, 3.0f);
            EXPECT_FLOAT_EQ(p.startSize, 0.5f);
            speeds.push_back(speed);
        }
        return speeds;
    };
    auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b) << "same seed, same particles";
    EXPECT_NE(a, c);
    // The range is 2 wide, so 50 draws should span more than half of it. A generator that kept
    // returning one value would pass the bounds above but fail here.
    EXPECT_GT(*std::max_element(a.begin(), a.end()) - *std::min_element(a.begin(), a.end()), 1.0f) << "spread over the range";
}

TEST_F(ParticleSystemTest, SettingsThatAreNotNumbersGiveStillParticlesNotBrokenOnes) {
    ParticleSystem& system = Make("broken", [](ParticleSystem& s) {
        s.main.playOnAwake = false;
        // One end that is not a number is enough to make the whole speed range count as zero.
        s.main.startSpeed = ParticleRange(std::nanf(""), 2.0f);
        s.main.startSize = std::nanf("");
        s.main.startLifetime = 1.0f;
        s.emission.rateOverTime = std::nanf("");
        // Every particle starts exactly at the origin, so any movement shows in the position
        // check. A position that was not a number would fail it too, since NaN equals nothing.
        s.shape.radius = 0.0f;
    });
    system.Play();
    system.Emit(3);
    test.RunFrames(4, kParticleSystemStep);
    ASSERT_EQ(system.particleCount(), 3) << "no rate: only the emitted ones";
    for (const auto& p : system.particles()) {
        EXPECT_EQ(p.position, glm::vec3(0.0f));
        EXPECT_FLOAT_EQ(p.startSize, 0.0f);
    }
}

TEST_F(ParticleSystemTest, HugeStepsAndBurstsStayBounded) {
    ParticleSystem& system = Make("wild", [](ParticleSystem& s) {
        s.main.playOnAwake = false;
        s.main.maxParticles = 50;
        // A step of 1e30 s holds about 1e33 cycles of this length, so the work can't be done cycle
        // by cycle.
        s.main.duration = 0.001f;
        // Rate times step would be 1e60, far beyond the largest float of about 3.4e38.
        s.emission.rateOverTime = 1e30f;
        // Two billion just fits a signed 32-bit int; the sum of two such bursts would not.
        s.emission.bursts = {{0.0f, 2000000000, 1, 0.0f}};
    });
    system.Simulate(1e30f, true, true);
    EXPECT_EQ(system.particleCount(), 50);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitterLocalOnesFollowIt) {
    auto still = [](ParticleSystemSimulationSpace space) {
        // The space is captured by value because the outer lambda's parameter is gone by the time
        // the returned one runs.
        return [space](ParticleSystem& s) {
            s.main.playOnAwake = false;
            s.main.startSpeed = 0.0f;
            s.shape.radius = 0.0f;
            s.main.simulationSpace = space;
        };
    };
    ParticleSystem& world = Make("world", still(ParticleSystemSimulationSpace::World));
    ParticleSystem& local = Make("local", still(ParticleSystemSimulationSpace::Local));
    for (ParticleSystem* s : {&world, &local}) {
        s->transform().SetPosition({1, 0, 0});
        s->Play();
        // Emitted at x = 1, before the move to 5. With no speed and no radius, only the choice of
        // space can separate the two results.
        s->Emit(1);
        s->transform().SetPosition({5, 0, 0});
    }
    test.RunFrames(1, kParticleSystemStep);
    EXPECT_EQ(world.WorldPosition(world.particles()[0]), glm::vec3(1, 0, 0));
    EXPECT_EQ(local.WorldPosition(local.particles()[0]), glm::vec3(5, 0, 0));
}

TEST_F(ParticleSystemTest, ConeShapeAimsAlongItsRotationAndGravityPulls) {
    ParticleSystem& system = Make("cone", [](ParticleSystem& s) {
        s.main.playOnAwake = false;
        s.shape.angle = 0.0f;
        s.shape.radius = 0.0f;
        s.shape.rotation = {-90.0f, 0.0f, 0.0f};  // +z turned to +y
        s.main.startSpeed = 2.0f;
    });
    system.Play();
    system.Emit(1);
    EXPECT_NEAR(system.particles()[0].velocity.y, 2.0f, 1e-5f);
    EXPECT_NEAR(system.particles()[0].velocity.z, 0.0f, 1e-5f);
    // Set after the particle was emitted, so gravity has to act on living particles: 2 - 9.81 *
    // 0.125 = 0.77375 after one frame.
    system.main.gravityModifier = 1.0f;
    test.RunFrames(1, kParticleSystemStep);
    EXPECT_NEAR(system.particles()[0].velocity.y, 2.0f - 9.81f * 0.125f, 1e-4f);
}

TEST_F(ParticleSystemTest, ChildrenFollowPlayStopAndSimulateAndTheCapHolds) {
    auto capped = [](ParticleSystem& s) {
        s.main.playOnAwake = false;
        s.main.maxParticles = 3;
        // Longer than the whole test, so the counts are limited by the cap and not by deaths.
        s.main.startLifetime = 10.0f;
        s.emission.rateOverTime = 16.0f;
    };
    ParticleSystem& parent = Make("parent", capped);
    // Only the parent is controlled from here on; whatever the child does has come down through
    // the hierarchy.
    ParticleSystem& child = Make("child", capped, &parent.gameObject());
    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    // 16 per second for 0.5 s would be 8 particles without the cap.
    test.RunFrames(4, kParticleSystemStep);
    EXPECT_EQ(child.particleCount(), 3) << "capped at maxParticles";
    parent.Pause();
    EXPECT_TRUE(child.isPaused());
    parent.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(child.particleCount(), 0);
    EXPECT_TRUE(child.isStopped());

    parent.Play();
    test.RunFrames(2, kParticleSystemStep);
    // Restarting with a step of zero drops the existing particles and emits none.
    parent.Simulate(0.0f, true, true);
    EXPECT_EQ(parent.particleCount(), 0);
    EXPECT_EQ(child.particleCount(), 0);
    EXPECT_FLOAT_EQ(child.time(), 0.0f) << "reset to time 0 with its children";
    // Continues from time 0 without a restart: 16 * 0.25 = 4 particles are due and 3 are kept.
    parent.Simulate(0.25f, true, false);
    EXPECT_EQ(child.particleCount(), 3);
}

}  // namespace
}  // namespace engine::testing
