/*
 * Drives a catapult through its launch cycle and checks motor speeds, reloading, timing and the
 * debug trigger. The constructor hinges an arm to a static base, adds a rock spawner and wires all
 * three parts into the catapult. A call to DidCollideWithForce starts a launch at once, and the
 * later stages follow only as RunFor advances the engine's clock. The cycle swings for 0.5
 * seconds, starts returning, reloads at 1 second and accepts the next hit at 1.25 seconds.
 */
#include "minigames/common/CatapultBehaviour.h"

#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/HingeJoint2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/PlatformEffector2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// The small step matters because the stage changes are checked within windows of a few hundredths
// of a second.
constexpr double kCatapultBehaviourFrame = 0.01;

TEST(CatapultRemapTest, ForceMapsToLaunchSpeedOnAnEaseInOutCurve) {
    struct Case {
        int force;
        float speed;
    };
    // Forces are clamped to 0 through 70 and eased over the range 500 to 750. Force 14 is a fifth
    // of the way, and 2 * 0.2 * 0.2 = 0.08 of the 250 span adds 20, giving 520. Force 56 mirrors
    // it at 730, and 35 lands exactly halfway at 625.
    for (const Case& c : {Case{-20, 500.0f}, Case{0, 500.0f}, Case{14, 520.0f}, Case{35, 625.0f}, Case{56, 730.0f},
                          Case{70, 750.0f}, Case{250, 750.0f}}) {
        EXPECT_NEAR(CatapultBehaviour::RemapForce(c.force), c.speed, 1e-3f) << "force " << c.force;
    }
}

class CatapultBehaviourTest : public ::testing::Test {
protected:
    CatapultBehaviourTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& base = scene.CreateGameObject("Base");
            base.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Static);
            engine::GameObject& arm = scene.CreateGameObject("Arm");
            arm.transform().SetPosition({0.0f, 1.0f, 0.0f});
            arm.AddComponent<engine::Rigidbody2D>();
            arm.AddComponent<engine::BoxCollider2D>().SetSize({3.0f, 0.2f});
            hinge = &arm.AddComponent<engine::HingeJoint2D>();
            hinge->SetConnectedBody(base.GetComponent<engine::Rigidbody2D>());
            holder = &arm.AddComponent<engine::PlatformEffector2D>();
            engine::GameObject& spawnerObject = scene.CreateGameObject("Rocks");
            spawnerObject.transform().SetPosition({1.0f, 1.5f, 0.0f});
            spawner = &spawnerObject.AddComponent<SpawnManager>();
            // The spawner uses its own object as its one spawn position.
            spawner->spawnPositions.emplace_back(&spawnerObject);
            SpawnObjectConfig rock;
            // An empty rock is enough, since the tests read only the number of spawned objects.
            rock.spawnObject = engine::Prefab{"Rock", [](engine::GameObject&) {}};
            spawner->spawnObjectConfigs.push_back(rock);
            catapult = &arm.AddComponent<CatapultBehaviour>();
            catapult->hingeJointMotor = hinge;
            catapult->platformEffector2D = holder;
            catapult->rockSpawnManager = spawner;
        });
        engine.RunFrames(1, kCatapultBehaviourFrame);
    }
    ~CatapultBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    void RunFor(double seconds) {
        // Time adds up in steps of 0.01 that are not exact in binary. The small tolerance in the
        // loop keeps a rounding error from causing one frame too many.
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() < end - 1e-9) engine.RunFrames(1, kCatapultBehaviourFrame);
    }

    engine::testing::TestEngine engine;
    engine::HingeJoint2D* hinge = nullptr;
    engine::PlatformEffector2D* holder = nullptr;
    SpawnManager* spawner = nullptr;
    CatapultBehaviour* catapult = nullptr;
};

TEST_F(CatapultBehaviourTest, ALaunchSwingsReturnsReloadsAndIsReadyAfterOnePointTwoFiveSeconds) {
    catapult->DidCollideWithForce(35);
    // No frame runs between the hit and these checks, so the log entry, the flag, the arc and the
    // motor must all change within the call itself.
    EXPECT_EQ(engine.log().Count("Lever hit with force 35, remapped to 625"), 1);
    EXPECT_FALSE(catapult->readyToFire);
    EXPECT_EQ(holder->surfaceArc(), 0.0f);
    EXPECT_TRUE(hinge->useMotor());
    EXPECT_FLOAT_EQ(hinge->motor().motorSpeed, 625.0f);
    EXPECT_FLOAT_EQ(hinge->motor().maxMotorTorque, 5000.0f);
    // The waits add up to 0.48, 0.52, 0.98, 1.02, 1.23 and 1.27 seconds. Each pair encloses one
    // stage change, so changing one wait shifts every later check.
    RunFor(0.48);
    EXPECT_FLOAT_EQ(hinge->motor().motorSpeed, 625.0f) << "still swinging";
    RunFor(0.04);
    EXPECT_FLOAT_EQ(hinge->motor().motorSpeed, -500.0f) << "returning";
    RunFor(0.46);
    EXPECT_EQ(spawner->numberOfSpawnedObjects, 0);
    RunFor(0.04);
    EXPECT_EQ(spawner->numberOfSpawnedObjects, 1) << "a rock is reloaded at 1 s";
    RunFor(0.21);
    EXPECT_FALSE(catapult->readyToFire);
    // The effector's arc stays closed through the reload and opens to 180 only together with
    // readyToFire.
    EXPECT_EQ(holder->surfaceArc(), 0.0f);
    RunFor(0.04);
    EXPECT_TRUE(catapult->readyToFire);
    EXPECT_EQ(holder->surfaceArc(), 180.0f);
}

TEST_F(CatapultBehaviourTest, HitsDuringALaunchAreIgnoredAndNotLogged) {
    catapult->DidCollideWithForce(70);
    RunFor(0.3);
    // This hit comes during the swing, and the one at 0.8 seconds during the return, so both
    // moving stages are covered.
    catapult->DidCollideWithForce(0);
    RunFor(0.5);
    catapult->DidCollideWithForce(10);
    EXPECT_EQ(engine.log().Count("Lever hit with force"), 1);
    RunFor(0.5);
    // At 1.3 seconds a single rock shows that the ignored hits did not start launches of their
    // own.
    EXPECT_EQ(spawner->numberOfSpawnedObjects, 1);
    // Force 0 is still a valid hit and launches at the lowest speed, so being ignored earlier was
    // due to timing and not to the value.
    catapult->DidCollideWithForce(0);
    EXPECT_EQ(engine.log().Count("Lever hit with force 0, remapped to 500"), 1) << "ready again after 1.25 s";
}

TEST_F(CatapultBehaviourTest, MultiplierScalesBothSpeedsAndTheReturnIsAlwaysNegative) {
    struct Case {
        float motorSpeed;
        float multiplier;
        float swing;
        float back;
    };
    // The return speed is the negated absolute motorSpeed times the multiplier: 400 * 2 gives
    // -800, and -300 stays -300. The swing is 750 times the multiplier, because force 90 is
    // clamped.
    for (const Case& c : {Case{500.0f, 1.0f, 750.0f, -500.0f}, Case{-300.0f, 1.0f, 750.0f, -300.0f},
                          Case{400.0f, 2.0f, 1500.0f, -800.0f}}) {
        catapult->motorSpeed = c.motorSpeed;
        catapult->speedMultiplier = c.multiplier;
        catapult->DidCollideWithForce(90);
        EXPECT_FLOAT_EQ(hinge->motor().motorSpeed, c.swing);
        RunFor(0.6);
        EXPECT_FLOAT_EQ(hinge->motor().motorSpeed, c.back);
        // Together with the 0.6 above this makes 1.4 seconds, past the 1.25 of a full cycle, so
        // the next row begins with an idle catapult.
        RunFor(0.8);
        ASSERT_TRUE(catapult->readyToFire);
    }
}

TEST_F(CatapultBehaviourTest, TheDebugLaunchUsesTheConfiguredForceOnlyWithDebugControls) {
    catapult->force = 70;
    catapult->debugControlsEnabled = false;
    catapult->debugLaunchButton = true;
    engine.RunFrames(2, kCatapultBehaviourFrame);
    EXPECT_TRUE(catapult->readyToFire);
    // The button is cleared even while debug controls are off. A press left standing would
    // otherwise fire as soon as they were enabled.
    EXPECT_FALSE(catapult->debugLaunchButton);
    catapult->debugControlsEnabled = true;
    catapult->debugLaunchButton = true;
    engine.RunFrames(1, kCatapultBehaviourFrame);
    EXPECT_EQ(engine.log().Count("Lever hit with force 70, remapped to 750"), 1);
}

TEST_F(CatapultBehaviourTest, SignalReadyToFireChangesNothing) {
    catapult->DidCollideWithForce(20);
    // Called in the middle of a launch: the returned task is already complete, and the catapult
    // stays unavailable until the launch finishes on its own timing.
    auto done = catapult->SignalReadyToFire();
    EXPECT_TRUE(done.IsCompleted());
    EXPECT_FALSE(catapult->readyToFire);
}

}  // namespace
}  // namespace Fizzmoor::Common
