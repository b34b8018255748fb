/*
 * Tests a fish from launch to removal, along with the launcher that throws it and the water that
 * carries it. The fixture's Build makes a small scene, Launch gets one fish from the launcher, and
 * HandContact makes up a slap that tests pass straight to the fish's contact handler. The config
 * object is shared by fixture, launcher and fish, so a test can change a setting in place. Time
 * moves only when a test runs frames, so Build has to come before Launch, and a check of timed
 * behaviour has to run frames first.
 */
#include "minigames/deroruri/FishBehaviour.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/deroruri/DeroRuriGameConfig.h"
#include "minigames/deroruri/FishSpawnManager.h"
#include "minigames/deroruri/WaterFlow.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::DeroRuri {
namespace {

using Fizzmoor::Common::CustomLabel;

// A power of two, so the frame length is exact in binary and 64 frames add up to exactly one
// second without drift.
constexpr double kFishBehaviourFrame = 1.0 / 64.0;

// A launcher at (-4, 2.5) with a fish template, a head tagged "Head" and a hand labelled LeftHand.
class FishBehaviourTest : public ::testing::Test {
protected:
    // The 2D physics settings are reached through static calls, not through the fixture's engine,
    // so they are reset both before and after a test to keep one test's changes out of the next.
    // The fixed seed makes the launch speeds repeat from run to run.
    FishBehaviourTest() {
        engine::Physics2D::ResetSettings();
        engine::Random::InitState(5);
    }
    ~FishBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    // Loads the scene and runs one frame before the test goes on. Calling it again points head,
    // hand and launcher at the new scene's objects, so nothing kept from an earlier call should be
    // used afterwards.
    void Build() {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& headObject = scene.CreateGameObject("Head");
            headObject.SetTag("Head");
            // Head and hand stand well to the side of the fish's path, which goes straight up at x
            // = -4, so slaps come from HandContact and not from chance touches.
            headObject.transform().SetPosition({6.0f, 8.0f, 0.0f});
            head = &headObject.AddComponent<engine::CircleCollider2D>();
            engine::GameObject& handObject = scene.CreateGameObject("Hand");
            handObject.transform().SetPosition({-8.0f, 8.0f, 0.0f});
            handObject.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            hand = &handObject.AddComponent<engine::CircleCollider2D>();
            handObject.AddComponent<CustomLabel>().AddLabel(CustomLabel::Key::LeftHand);

            engine::GameObject& launcherObject = scene.CreateGameObject("Launcher");
            launcherObject.transform().SetPosition({-4.0f, 2.5f, 0.0f});
            launcher = &launcherObject.AddComponent<FishSpawnManager>();
            launcher->gameConfig = config;
            launcher->playerIndex = 0;
            launcher->opponentHeadCollider = head;
            // The builder reads config through the captured fixture when it runs, so a fish gets
            // the same shared object as the launcher.
            launcher->fishTemplate = engine::Prefab{"Fish", [this](engine::GameObject& root) {
                root.SetTag("NestAttacker");
                auto& body = root.AddComponent<engine::Rigidbody2D>();
                body.SetGravityScale(0.0f);  // the fish adds its own
                root.AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
                root.AddComponent<FishBehaviour>().gameConfig = config;
            }};
        });
        engine.RunFrames(1, kFishBehaviourFrame);
    }

    // Asks the launcher for a fish directly, without StartSpawn and its interval, then runs one
    // frame. The reference is good only as long as the fish exists; a test that expects the fish
    // to go has to watch it through a Ref.
    FishBehaviour& Launch() {
        engine::GameObject* object = launcher->SpawnFish();
        engine.RunFrames(1, kFishBehaviourFrame);
        return *object->GetComponent<FishBehaviour>();
    }

    // Rounds to the nearest whole frame, so 0.05 s is 3.2 frames and runs 3, and 2.9 s is 185.6
    // frames and runs 186. Tests therefore leave a margin around the moment they check.
    void RunSeconds(double seconds) { engine.RunFrames(static_cast<int>(seconds / kFishBehaviourFrame + 0.5), kFishBehaviourFrame); }

    // Describes the contact from the fish's side: otherCollider is the fish's own and collider is
    // the hand's. The impulse is split evenly over two points, so 0.1 arrives as 0.05 at each and
    // their sum is the value the test asked for.
    engine::Collision2D HandContact(FishBehaviour& fish, float impulse) {
        engine::Collision2D collision;
        collision.otherCollider = fish.fishCollider.get();
        collision.collider = hand;
        collision.gameObject = &hand->gameObject();
        for (int i = 0; i < 2; ++i) {
            engine::ContactPoint2D point;
            point.point = {-4.0f + i, 4.0f};
            point.normalImpulse = impulse / 2;
            collision.contacts.push_back(point);
        }
        return collision;
    }

    // As a member it is built before the fixture's constructor body runs, so the engine exists
    // when the settings are reset and the seed is set. The raw pointers below belong to the loaded
    // scene and are not deleted here.
    engine::testing::TestEngine engine;
    std::shared_ptr<DeroRuriGameConfig> config = std::make_shared<DeroRuriGameConfig>();
    engine::CircleCollider2D* head = nullptr;
    engine::CircleCollider2D* hand = nullptr;
    FishSpawnManager* launcher = nullptr;
};

// Launch speed is 5.4 give or take a tenth, so from 4.86 to 5.94. The outer bounds check that no
// launch leaves that range, and the inner ones (below 5.0 and above 5.8) that 200 launches really
// spread over it instead of staying near the middle.
TEST_F(FishBehaviourTest, LeapsUpAtItsLaunchSpeedWithItsColliderOff) {
    Build();
    float low = 100.0f, high = 0.0f;
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* object = launcher->SpawnFish();
        // Read before any frame runs, so gravity has not yet changed the launch speed.
        const glm::vec2 v = object->GetComponent<engine::Rigidbody2D>()->velocity();
        EXPECT_EQ(v.x, 0.0f);
        low = std::min(low, v.y);
        high = std::max(high, v.y);
        engine::Destroy(object);
    }
    EXPECT_GE(low, 5.4f - 0.54f - 1e-4f);
    EXPECT_LE(high, 5.4f + 0.54f + 1e-4f);
    EXPECT_LT(low, 5.0f);
    EXPECT_GT(high, 5.8f);
    FishBehaviour& fish = Launch();
    EXPECT_FALSE(fish.fishCollider->enabled());
    EXPECT_FLOAT_EQ(fish.fishTimeSlowYThreshold, 3.24f);
    EXPECT_EQ(fish.behaviourConfig->intendedPlayerIndex, 0);
    EXPECT_EQ(fish.behaviourConfig->opponentHeadCollider.get(), head);
}

// Follows one fish for three seconds, frame by frame, because the switch must happen at the right
// height on the way up and not merely have happened by the end.
TEST_F(FishBehaviourTest, BecomesSlappableAndSlowOnlyOnceItReachesItsHeight) {
    Build();
    FishBehaviour& fish = Launch();
    engine::Rigidbody2D& body = *fish.body;
    bool seenOffAbove = false, seenOnBelow = false;
    float apex = 0.0f;
    for (int i = 0; i < 64 * 3; ++i) {
        engine.RunFrames(1, kFishBehaviourFrame);
        const float y = body.position().y;
        apex = std::max(apex, y);
        // Compares the highest point so far, not the present height: once switched on, the
        // collider may stay on while the fish falls back below 3.24.
        if (fish.enabledCollider && apex < 3.24f) seenOnBelow = true;
        // The 0.06 above the threshold leaves room for the frame in which the fish crosses it.
        if (!fish.enabledCollider && y >= 3.3f) seenOffAbove = true;
    }
    EXPECT_FALSE(seenOnBelow) << "no contact before y = 3.24";
    EXPECT_FALSE(seenOffAbove);
    ASSERT_TRUE(fish.enabledCollider);
    EXPECT_TRUE(fish.fishCollider->enabled());
    EXPECT_FLOAT_EQ(fish.TimeScale(), 0.25f);
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*fish.fishCollider, *head)) << "heads are ignored until slapped";
    // Without the slow-down even the fastest launch would top out at 2.5 + 5.94^2 / (2 x 9.81) = 4.3.
    EXPECT_GT(apex, 4.5f) << "a quarter of gravity lets it hang in the air";
}

// The rows sit on both sides of the limit: 0.1 in total is enough and 0.09 is not. Launcher player
// 0 gives an attacker of player 1, and launcher player 1 an attacker of player 0.
TEST_F(FishBehaviourTest, AHardEnoughHandTurnsItIntoAnAttackerOfTheOtherPlayer) {
    struct Row {
        int launcherPlayer;
        float impulse;
        std::optional<int> attacks;
    };
    const std::vector<Row> rows{{0, 0.1f, 1}, {1, 0.5f, 0}, {0, 0.09f, std::nullopt}};
    for (const Row& row : rows) {
        Build();
        // Has to be set before Launch, because the fish gets its player from the launcher when it
        // is spawned.
        launcher->playerIndex = row.launcherPlayer;
        FishBehaviour& fish = Launch();
        // Puts the fish above its 3.24 threshold instead of waiting for the climb; the frames that
        // follow let it notice and become slappable.
        fish.body->SetPosition({-4.0f, 4.0f});
        engine.RunFrames(2, kFishBehaviourFrame);
        ASSERT_TRUE(fish.enabledCollider);
        fish.OnContactBegan2D(HandContact(fish, row.impulse));
        EXPECT_EQ(fish.canAttackPlayerAtIndex, row.attacks) << row.impulse;
        EXPECT_EQ(engine::Physics2D::GetIgnoreCollision(*fish.fishCollider, *head), !row.attacks)
            << "the opponent's head collides again once it attacks";
        // When no attack is expected, -5 stands in as an index that belongs to no player, and the
        // answer must be false.
        EXPECT_EQ(fish.CanAttackPlayerAtIndex(row.attacks.value_or(-5)), row.attacks.has_value());
        EXPECT_FALSE(fish.CanAttackPlayerAtIndex(row.launcherPlayer)) << "never its own player";
    }
}

// Both contacts carry an impulse of 5, far above the 0.1 that is enough, so only the height in the
// first case and the missing label in the second can be what stops them.
TEST_F(FishBehaviourTest, HandContactBeforeItIsHighEnoughOrWithoutAHandLabelDoesNothing) {
    Build();
    FishBehaviour& fish = Launch();
    fish.OnContactBegan2D(HandContact(fish, 5.0f));
    EXPECT_FALSE(fish.canAttackPlayerAtIndex) << "still rising";
    fish.body->SetPosition({-4.0f, 4.0f});
    engine.RunFrames(2, kFishBehaviourFrame);
    hand->gameObject().GetComponent<CustomLabel>()->RemoveLabel(CustomLabel::Key::LeftHand);
    fish.OnContactBegan2D(HandContact(fish, 5.0f));
    EXPECT_FALSE(fish.canAttackPlayerAtIndex) << "not a hand";
}

// The expected angles carry no sign: (1, -1) gives 45 just as (1, 1) does. Exactly left gives 0
// while a hair above left gives nearly 360, which is the same direction after a full turn. For
// (-3, 0.0001) the true angle is about 0.002 degrees short of 360, inside the tolerance of 0.01.
TEST_F(FishBehaviourTest, TurnsTowardItsFlightDirection) {
    struct Row {
        glm::vec2 velocity;
        float angle;
    };
    const std::vector<Row> rows{
        {{1, 0}, 0.0f},   {{1, 1}, 45.0f},     {{0, 1}, 90.0f},   {{-1, 1}, 315.0f},  // |135 + 180|
        {{-1, 0}, 0.0f},  {{-1, -1}, 315.0f},  {{1, -1}, 45.0f},  {{0, -1}, 90.0f},   {{-3, 0.0001f}, 360.0f},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(FishBehaviour::TargetAngle(row.velocity), row.angle, 1e-2f)
            << row.velocity.x << "," << row.velocity.y;
    }
}

// Mass is divided by the scale and velocity multiplied by it. At 0.5, mass 2 becomes 4 and speed 4
// becomes 2. The next call first goes back to 2 and 4, then applies 2 to reach 1 and 8; without
// the undo the scales would pile up. No frame runs in between, so gravity cannot blur the numbers.
TEST_F(FishBehaviourTest, TimeScaleUndoesTheLastScaleBeforeApplyingTheNew) {
    Build();
    FishBehaviour& fish = Launch();
    fish.body->SetMass(2.0f);
    fish.body->SetVelocity({1.0f, 4.0f});
    fish.SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(fish.body->mass(), 4.0f);
    EXPECT_FLOAT_EQ(fish.body->velocity().y, 2.0f);
    fish.SetTimeScale(-2.0f);  // undo 0.5, apply |-2|
    EXPECT_FLOAT_EQ(fish.body->mass(), 1.0f);
    EXPECT_FLOAT_EQ(fish.body->velocity().y, 8.0f);
    EXPECT_FLOAT_EQ(fish.TimeScale(), 2.0f);
}

// Touching the boundary twice must still give one course of events. In whole frames the checks
// fall at about 2.91 s (not yet sinking), 3.11 s (sinking), 4.91 s (still there) and 5.11 s
// (gone).
TEST_F(FishBehaviourTest, AtABoundaryItSinksFastAfterThreeSecondsAndGoesAfterFive) {
    Build();
    FishBehaviour& fish = Launch();
    // Turns false once the object is destroyed, so the last checks need not touch the fish
    // reference, which is dangling by then.
    engine::Ref<engine::GameObject> object(&fish.gameObject());
    fish.OnCollideWithDestructiveBoundary(*head);
    fish.OnCollideWithDestructiveBoundary(*head);
    RunSeconds(2.9);
    EXPECT_FLOAT_EQ(fish.body->gravityScale(), 0.0f);
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(fish.body->gravityScale(), 16.2f);
    RunSeconds(1.8);
    EXPECT_TRUE(object);
    RunSeconds(0.2);
    EXPECT_FALSE(object);
}

// After StartSpawn the counts are taken at about 0.05, 4.95 and 5.16 s, just around the 5 s
// interval. The 6 s wait after EndGame is longer than one interval, so a launcher that kept going
// would be caught.
TEST_F(FishBehaviourTest, LauncherThrowsAtOnceThenEveryIntervalAndRemovesItsFishAtTheEnd) {
    Build();
    auto count = [&] { return engine.scenes().FindAll<FishBehaviour>(false).size(); };
    RunSeconds(1.0);
    EXPECT_EQ(count(), 0u) << "nothing before StartSpawn";
    launcher->StartSpawn();
    RunSeconds(0.05);
    EXPECT_EQ(count(), 1u) << "the first at the next physics step";
    RunSeconds(4.9);
    EXPECT_EQ(count(), 1u);
    RunSeconds(0.2);
    EXPECT_EQ(count(), 2u) << "the next 5 s later";
    launcher->EndGame();
    engine.RunFrames(1, kFishBehaviourFrame);
    EXPECT_EQ(count(), 0u);
    RunSeconds(6.0);
    EXPECT_EQ(count(), 0u);
    // Changes the config that the launcher already shares. One second is 64 frames, so a launch at
    // every step would go far beyond the limit of 5.
    config->spawnInterval = 0.0f;
    launcher->StartSpawn();
    RunSeconds(1.0);
    EXPECT_LE(count(), 5u) << "an interval of 0 does not launch a fish every step";
}

// The crate's underside starts at 0.3, just above the water's top at 0.25, so it drops onto the
// surface and friction carries it. At speed 2 it moves at most about 3 units in 1.5 s and stays on
// the water, which reaches 6 units to either side.
TEST_F(FishBehaviourTest, WaterCarriesWhatFloatsOnItAgainstItsSpeed) {
    for (float speed : {2.0f, -2.0f}) {
        engine::GameObject* crate = nullptr;
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& water = scene.CreateGameObject("Water");
            water.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            auto& surface = water.AddComponent<engine::BoxCollider2D>();
            surface.SetSize({12.0f, 0.5f});
            surface.SetFriction(1.0f);
            water.AddComponent<WaterFlow>().speed = speed;
            crate = &scene.CreateGameObject("Fish");
            crate->transform().SetPosition({0.0f, 0.6f, 0.0f});
            crate->AddComponent<engine::Rigidbody2D>().SetFreezeRotation(true);
            crate->AddComponent<engine::BoxCollider2D>().SetSize({0.6f, 0.6f});
        });
        RunSeconds(1.5);
        const float x = crate->transform().position().x;
        if (speed > 0) {
            EXPECT_LT(x, -1.0f) << "a positive speed carries to the left";
        } else {
            EXPECT_GT(x, 1.0f);
        }
    }
}

// Launches about 30 fish in 30 seconds, so at most 12 alive means that those lying on the boundary
// are being removed. The launcher's own list may hold one entry more than that.
TEST_F(FishBehaviourTest, FishThatFallIntoABoundaryNeverPileUp) {
    Build();
    engine::GameObject& floor = engine.scenes().GetActiveScene()->CreateGameObject("Bottom");
    floor.transform().SetPosition({0.0f, -1.0f, 0.0f});
    floor.AddComponent<engine::BoxCollider2D>().SetSize({30.0f, 0.5f});
    floor.AddComponent<Fizzmoor::Common::BoundaryDestructive>();
    // Fish pass through each other (in the scene they are on a layer of their own), so each
    // reaches the boundary rather than landing on one that lies there.
    engine::Physics2D::IgnoreLayerCollision(9, 9);
    // Replaces the template from Build, since the fish must be on layer 9 for the ignore rule
    // above to apply to them.
    launcher->fishTemplate = engine::Prefab{"Fish", [this](engine::GameObject& root) {
        root.SetTag("NestAttacker");
        root.SetLayer(9);
        root.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
        root.AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
        root.AddComponent<FishBehaviour>().gameConfig = config;
    }};
    config->spawnInterval = 1.0f;
    launcher->StartSpawn();
    RunSeconds(30.0);
    EXPECT_LE(engine.scenes().FindAll<FishBehaviour>(false).size(), 12u);
    EXPECT_LE(launcher->fishesSpawned.size(), 13u) << "gone fish leave the launcher's list";
}

}  // namespace
}  // namespace Fizzmoor::DeroRuri
