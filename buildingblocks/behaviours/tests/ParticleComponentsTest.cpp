/*
 * Tests the helpers around particle systems: a valve that ramps an emission rate up and down, an
 * assigner that keeps trigger collider slots in line with tagged objects, a messenger that reports
 * entering particles to a receiver, and a relay that copies a heading. Most emitters are built
 * inactive, wired, and then activated, so that the components find their fields filled when they
 * start. Timed checks measure from a stored start time and advance in fixed frames, while other
 * checks call a method and read the result before a further frame runs.
 */
#include "buildingblocks/behaviours/DescendsTransformYRotationToShapeModuleRotation.h"
#include "buildingblocks/behaviours/ParticleEmissionValve.h"
#include "buildingblocks/behaviours/ParticleSystemCollider2DAssigner.h"
#include "buildingblocks/behaviours/ParticleSystemTriggerInfoMessenger.h"
#include "buildingblocks/behaviours/ParticleSystemTriggerInfoReceiver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// RunTo advances by this step, so a rate is read no more than about one frame after the time asked
// for. The tolerances of the ramp checks depend on it.
constexpr double kFrame = 1.0 / 60.0;

class ParticleComponentsTest : public ::testing::Test {
protected:
    ParticleComponentsTest() { test.LoadScene([](engine::Scene&) {}); }

    // A valve on a weather system emitting `rate` particles a second.
    ParticleEmissionValve& Valve(float rate, float onOffDuration) {
        engine::GameObject& object = engine::GameObject::Create("Weather");
        // Held inactive so that the valve sees its system, rate and duration at its start. A
        // system that already emits makes the valve begin as on.
        object.SetActive(false);
        auto& system = object.AddComponent<engine::ParticleSystem>();
        system.emission.rateOverTime = rate;
        auto& valve = object.AddComponent<ParticleEmissionValve>();
        valve.particleSystem = &system;
        valve.onOffDuration = onOffDuration;
        object.SetActive(true);
        test.RunFrames(1);
        return valve;
    }

    // Runs frames until `seconds` of game time have passed since `from`; the rate at the end.
    float RunTo(double from, double seconds, const ParticleEmissionValve& valve) {
        while (engine::Time::time() - from < seconds - 1e-9) test.RunFrames(1, kFrame);
        return valve.particleSystem->emission.rateOverTime;
    }

    // The collider is optional because a tagged object without one is a case of its own for the
    // assigner. When present it is a trigger, so particles are detected rather than bounced off.
    engine::GameObject& Tagged(const std::string& name, const std::string& tag, bool collider) {
        engine::GameObject& object = engine::GameObject::Create(name);
        object.SetTag(tag);
        if (collider) object.AddComponent<engine::BoxCollider2D>().SetIsTrigger(true);
        return object;
    }

    engine::testing::TestEngine test;
};

// The timeline from the call: the rate climbs to 10 by 0.5 s, holds for the 2 s delay until 2.5 s,
// and falls to 0 by 3.0 s. The samples lie on both sides of these points, so a delay counted from
// the call rather than from the end of the ramp would show at 2.45 s.
TEST_F(ParticleComponentsTest, TheValveRampsOnThenTurnsItselfOffAfterTheDelay) {
    ParticleEmissionValve& valve = Valve(0.0f, 0.5f);
    EXPECT_FALSE(valve.isOn);
    const double start = engine::Time::time();
    valve.TurnOn(10.0f);
    EXPECT_TRUE(valve.runningRamp);
    // The ramp gains 20 a second, about 0.33 in one frame, so 0.4 covers being a frame late.
    EXPECT_NEAR(RunTo(start, 0.25, valve), 5.0f, 0.4f) << "halfway up";
    valve.TurnOff();  // dropped: the ramp up is running
    EXPECT_FLOAT_EQ(RunTo(start, 0.6, valve), 10.0f);
    EXPECT_TRUE(valve.isOn);
    EXPECT_FLOAT_EQ(RunTo(start, 2.45, valve), 10.0f) << "the 2 s delay counts from the end of the ramp";
    // About 0.35 s into the 0.5 s ramp down, so roughly 3 of the 10 should be left. Only the
    // bounds are checked, as the exact value depends on frame timing.
    const float down = RunTo(start, 2.85, valve);
    EXPECT_LT(down, 10.0f);
    EXPECT_GT(down, 0.0f) << "ramping down";
    EXPECT_FLOAT_EQ(RunTo(start, 3.2, valve), 0.0f);
    EXPECT_FALSE(valve.isOn);
    EXPECT_FALSE(valve.runningRamp);
}

// With a duration of 0 there is no ramp to wait for, so the delay of 2 s counts from the call
// itself. The checks at 1.9 and 2.1 s enclose that moment.
TEST_F(ParticleComponentsTest, WithoutARampTheRateChangesAtOnceAndStillTurnsOff) {
    ParticleEmissionValve& valve = Valve(0.0f, 0.0f);
    const double start = engine::Time::time();
    valve.TurnOn(10.0f);
    // Read before any frame has run: the change must happen inside TurnOn.
    EXPECT_FLOAT_EQ(valve.particleSystem->emission.rateOverTime, 10.0f);
    EXPECT_TRUE(valve.isOn);
    EXPECT_FLOAT_EQ(RunTo(start, 1.9, valve), 10.0f);
    EXPECT_FLOAT_EQ(RunTo(start, 2.1, valve), 0.0f);
    EXPECT_FALSE(valve.isOn);
}

TEST_F(ParticleComponentsTest, AValveWithAutoTurnOffOffStaysOn) {
    ParticleEmissionValve& valve = Valve(4.0f, 0.0f);
    valve.autoTurnOff = false;
    EXPECT_TRUE(valve.isOn) << "on from the start: the system emits";
    // Four seconds, twice the delay after which the valve would have closed itself.
    test.RunFrames(60 * 4);
    EXPECT_FLOAT_EQ(valve.particleSystem->emission.rateOverTime, 4.0f);
}

TEST_F(ParticleComponentsTest, AValveWithoutASystemIsLogged) {
    // No system is assigned and the object carries none, so the valve has nothing to drive and
    // must report it once.
    engine::GameObject::Create("Weather").AddComponent<ParticleEmissionValve>();
    test.RunFrames(1);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, ParticleEmissionValve::kMissingSystemError), 1);
}

TEST_F(ParticleComponentsTest, ReplayRestartsOnlyAStoppedSystem) {
    ParticleEmissionValve& valve = Valve(10.0f, 0.0f);
    engine::ParticleSystem& system = *valve.particleSystem;
    // Half a second of running gives the system a time other than 0; otherwise an unwanted restart
    // could not be told from being left alone.
    test.RunFrames(30);
    const float running = system.time();
    valve.Replay();
    EXPECT_FLOAT_EQ(system.time(), running) << "emitting: left alone";
    system.Stop();
    // The stopped system no longer emits, which is what lets Replay start it again from time 0.
    valve.Replay();
    EXPECT_TRUE(system.isEmitting());
    EXPECT_FLOAT_EQ(system.time(), 0.0f);
}

// Of the three objects that exist beforehand only Flower has both the wanted tag and a collider.
// Stone has the tag alone and leads to an error instead of an empty slot; Cloud has a collider but
// another tag. Objects announced later through the channel go through the same tag filter.
TEST_F(ParticleComponentsTest, TheAssignerFillsSlotsFromTagsAndLaterSpawns) {
    engine::GameObject& first = Tagged("Flower", "Target", true);
    Tagged("Stone", "Target", false);
    Tagged("Cloud", "Sky", true);
    engine::GameObject& emitter = engine::GameObject::Create("Rain");
    emitter.SetActive(false);
    emitter.AddComponent<engine::ParticleSystem>();
    auto& assigner = emitter.AddComponent<ParticleSystemCollider2DAssigner>();
    assigner.colliderTags = {"Target"};
    assigner.objectSpawnChannel = std::make_shared<ObjectSpawnChannel>();
    emitter.SetActive(true);
    test.RunFrames(1);
    ASSERT_EQ(assigner.ps->trigger.colliderCount(), 1);
    EXPECT_EQ(assigner.ps->trigger.GetCollider(0), first.GetComponent<engine::Collider2D>());
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Collider2D doesn't exist in object Stone"), 1);

    engine::GameObject& spawned = Tagged("Bee", "Target", true);
    // Publishing reaches the assigner at once, so the slots are checked without running another
    // frame.
    assigner.objectSpawnChannel->didSpawnObject.Publish(&spawned);
    engine::GameObject& other = Tagged("Bird", "Sky", true);
    assigner.objectSpawnChannel->didSpawnObject.Publish(&other);
    ASSERT_EQ(assigner.ps->trigger.colliderCount(), 2) << "only the tagged one";
    // A later spawn is added behind the existing slots and leaves their order alone.
    EXPECT_EQ(assigner.ps->trigger.GetCollider(1), spawned.GetComponent<engine::Collider2D>());
}

TEST_F(ParticleComponentsTest, CleanupDropsTheSendersSlotAndDestroyedColliders) {
    engine::GameObject& a = Tagged("A", "Target", true);
    engine::GameObject& b = Tagged("B", "Target", true);
    engine::GameObject& c = Tagged("C", "Target", true);
    engine::GameObject& emitter = engine::GameObject::Create("Rain");
    emitter.SetActive(false);
    emitter.AddComponent<engine::ParticleSystem>();
    auto& assigner = emitter.AddComponent<ParticleSystemCollider2DAssigner>();
    assigner.colliderTags = {"Target"};
    emitter.SetActive(true);
    test.RunFrames(1);
    ASSERT_EQ(assigner.ps->trigger.colliderCount(), 3);
    // The order of the slots is pinned down first, since the next checks rely on B being the
    // middle one.
    ASSERT_EQ(assigner.ps->trigger.GetCollider(1), b.GetComponent<engine::Collider2D>());
    RBEvent event("hit");
    // B is still alive, so its slot can only go because its id matches the sender. C then moves
    // from slot 2 to slot 1 and no gap remains.
    event.senderId = b.instanceId();
    assigner.CleanUpEmptyColliderSlotsIfNeeded(event);
    ASSERT_EQ(assigner.ps->trigger.colliderCount(), 2);
    EXPECT_EQ(assigner.ps->trigger.GetCollider(0), a.GetComponent<engine::Collider2D>());
    EXPECT_EQ(assigner.ps->trigger.GetCollider(1), c.GetComponent<engine::Collider2D>());
    engine::Destroy(&a);
    test.RunFrames(1);
    // An id that belongs to none of the three objects, so only the destroyed collider of A can
    // account for the slot that goes.
    event.senderId = -12345;
    assigner.CleanUpEmptyColliderSlotsIfNeeded(event);
    ASSERT_EQ(assigner.ps->trigger.colliderCount(), 1) << "the destroyed collider's slot";
    EXPECT_EQ(assigner.ps->trigger.GetCollider(0), c.GetComponent<engine::Collider2D>());
}

// Follows the whole chain: a particle enters the collider, the messenger on the emitter passes it
// to the receiver on the target, and the receiver raises the event chosen by the emitter's tag.
// Three particles must raise three events, not one for the group. A tag of neither player raises
// nothing.
TEST_F(ParticleComponentsTest, EachEnteringParticleReachesTheReceiverAsItsPlayersEvent) {
    struct Case {
        const char* tag;
        int p1;
        int p2;
    };
    const Case cases[] = {{"Player2", 0, 3}, {"Player1", 3, 0}, {"Untagged", 0, 0}};
    for (const Case& c : cases) {
        engine::GameObject& target = Tagged("Target", "Target", true);
        target.transform().SetPosition({2.0f, 0.0f, 0.0f});
        auto& receiver = target.AddComponent<ParticleSystemTriggerInfoReceiver>();
        // The counters are captured by reference and belong to one case, so both objects are
        // destroyed before the iteration ends.
        int p1 = 0, p2 = 0;
        receiver.p1ParticleEnter.Add([&p1] { ++p1; });
        receiver.p2ParticleEnter.Add([&p2] { ++p2; });

        engine::GameObject& emitter = engine::GameObject::Create("Spray");
        emitter.SetTag(c.tag);
        emitter.SetActive(false);
        auto& system = emitter.AddComponent<engine::ParticleSystem>();
        // Without this the burst could go off on activation, before the messenger has started.
        system.main.playOnAwake = false;
        system.main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
        system.main.startSpeed = 4.0f;
        system.main.startLifetime = 2.0f;
        system.main.startSize = 0.1f;
        system.main.loop = false;
        system.main.duration = 1.0f;
        system.emission.rateOverTime = 0.0f;
        // One burst supplies all three particles, as the steady rate is 0, and looping is off so
        // that it does not repeat.
        system.emission.bursts = {{0.0f, 3, 1, 0.0f}};
        // No spread and no radius: the particles fly along one line and cannot miss the target.
        system.shape.angle = 0.0f;
        system.shape.radius = 0.0f;
        system.shape.rotation = {0.0f, 90.0f, 0.0f};  // along +x
        system.trigger.enabled = true;
        system.trigger.AddCollider(target.GetComponent<engine::Collider2D>());
        auto& messenger = emitter.AddComponent<ParticleSystemTriggerInfoMessenger>();
        emitter.SetActive(true);
        test.RunFrames(1);
        ASSERT_TRUE(messenger.ps) << c.tag;
        system.Play();
        // One second in steps of 0.125. At speed 4 a particle covers 0.5 a step and reaches the
        // target at x = 2 after about half a second, well within its lifetime of 2.
        test.RunFrames(8, 0.125);
        EXPECT_EQ(p1, c.p1) << c.tag;
        EXPECT_EQ(p2, c.p2) << c.tag;
        engine::Destroy(&emitter);
        engine::Destroy(&target);
        test.RunFrames(1);
    }
}

// The first collider dies while the emitter is still inactive, so the messenger meets a dead slot
// at its very start. The frame after Destroy must come before the activation for that to hold.
TEST_F(ParticleComponentsTest, TheMessengerDropsDeadSlotsAtItsStart) {
    engine::GameObject& gone = Tagged("Gone", "Target", true);
    engine::GameObject& kept = Tagged("Kept", "Target", true);
    engine::GameObject& emitter = engine::GameObject::Create("Spray");
    emitter.SetActive(false);
    auto& system = emitter.AddComponent<engine::ParticleSystem>();
    system.trigger.AddCollider(gone.GetComponent<engine::Collider2D>());
    system.trigger.AddCollider(kept.GetComponent<engine::Collider2D>());
    emitter.AddComponent<ParticleSystemTriggerInfoMessenger>();
    engine::Destroy(&gone);
    test.RunFrames(1);
    emitter.SetActive(true);
    test.RunFrames(1);
    ASSERT_EQ(system.trigger.colliderCount(), 1);
    EXPECT_EQ(system.trigger.GetCollider(0), kept.GetComponent<engine::Collider2D>());
}

TEST_F(ParticleComponentsTest, TheHeadingRelayCopiesOnlyTheYAngle) {
    engine::GameObject& emitter = engine::GameObject::Create("Spray");
    auto& system = emitter.AddComponent<engine::ParticleSystem>();
    // The x and z angles are given values other than 0, so that overwriting the whole rotation
    // instead of y alone would be noticed.
    system.shape.rotation = {10.0f, 0.0f, 5.0f};
    engine::GameObject& head = engine::GameObject::Create("Head");
    head.transform().SetEulerAngles({0.0f, 30.0f, 0.0f});
    auto& relay = head.AddComponent<DescendsTransformYRotationToShapeModuleRotation>();
    relay.targetParticleSystem = &system;
    relay.PassRotation();
    EXPECT_NEAR(system.shape.rotation.x, 10.0f, 1e-4f);
    EXPECT_NEAR(system.shape.rotation.y, 30.0f, 1e-3f);
    EXPECT_NEAR(system.shape.rotation.z, 5.0f, 1e-4f);
    // The relay also keeps the angles it wrote, and they must be exactly the same as those in the
    // shape.
    EXPECT_EQ(relay.adjustedRotation, system.shape.rotation);
}

}  // namespace
}  // namespace Fizzmoor::Common
