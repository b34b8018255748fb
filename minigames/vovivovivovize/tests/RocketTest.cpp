/*
 * Follows a rocket through its life: the difficulty ramps, one rocket driven by hand, a cannon
 * launch, and a spawner choosing body points to fire at. RocketTest builds a rocket aimed at a
 * fixed target, and its listeners store expiries and hits in vectors that the tests read back.
 * RocketSpawnerTest adds a follower, a cannon and a spawner, and its tests must call Start first.
 * Time is moved on by running fixed frames, and most collisions are handed straight to the
 * handlers, so those results rest on state, key and tag rather than on bodies meeting.
 */
#include "minigames/vovivovivovize/CannonBehaviour.h"
#include "minigames/vovivovivovize/RocketAttacker.h"
#include "minigames/vovivovivovize/RocketAttackerSpawnManager.h"
#include "minigames/vovivovivovize/RocketTargetPoseNodeFollower.h"
#include "minigames/vovivovivovize/RocketWranglerGameConfig.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::RocketWrangler {
namespace {

using Key = Fizzmoor::Common::CustomLabel::Key;
using State = RocketAttacker::RocketAttackerState;
// A 64th of a second is exact in binary, so adding up many frames brings no rounding drift into
// the timing checks.
constexpr double kRocketFrame = 1.0 / 64.0;

// The interval (and life span) ramps from 3 s to 5 s and the homing impulse from 0.35 to 0.5 over
// the 45 s of the game, then stay.
TEST(RocketWranglerRamps, IntervalAndSpeedRiseLinearlyOverTheGameThenStay) {
    const RocketWranglerGameConfig config;
    // A quarter of the way through, at 11.25 s, the interval is 3 + 0.25 * 2 = 3.5 and the impulse
    // is 0.35 + 0.25 * 0.15 = 0.3875. The rows at 90 s and -3 s lie outside the game and expect
    // the end values, so the ramps must clamp on both sides.
    const struct {
        float elapsed;
        float interval;
        float velocity;
    } cases[] = {{0.0f, 3.0f, 0.35f}, {11.25f, 3.5f, 0.3875f}, {22.5f, 4.0f, 0.425f},
                 {45.0f, 5.0f, 0.5f}, {90.0f, 5.0f, 0.5f},     {-3.0f, 3.0f, 0.35f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(config.SpawnInterval(c.elapsed), c.interval, 1e-5f) << c.elapsed;
        EXPECT_NEAR(config.RocketVelocity(c.elapsed), c.velocity, 1e-5f) << c.elapsed;
    }
    // The spawner tests rely on this total: ten body points are free at the start, nine while one
    // rocket is out.
    EXPECT_EQ(config.normalNodeKeys.size() + config.hardNodeKeys.size(), 10u);
}

// A rocket with a marker template, a target object and no gravity, made in a fresh scene.
class RocketTest : public ::testing::Test {
protected:
    // Physics settings are static and outlive a test. They are reset before the scene is built and
    // again in the destructor, so a setting changed in one test can't leak into the next.
    RocketTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            target = &scene.CreateGameObject("Wrist");
            target->transform().SetPosition({5.0f, 2.0f, 0.0f});
        });
    }
    ~RocketTest() override { engine::Physics2D::ResetSettings(); }

    // The function in the prefab builds a new object per Instantiate, so one template serves both
    // as a rocket's own marker and as the stray marker in the hit test. The collider is a trigger,
    // so it reports overlaps without pushing the rocket, and a kinematic body isn't moved by
    // gravity or impulses.
    static engine::Prefab Marker() {
        return engine::Prefab{"Marker", [](engine::GameObject& root) {
            root.SetTag(RocketTargetPoseNodeFollower::kTag);
            root.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            auto& trigger = root.AddComponent<engine::CircleCollider2D>();
            trigger.SetIsTrigger(true);
            root.AddComponent<RocketTargetPoseNodeFollower>();
        }};
    }

    // The listeners are attached before SetConfig, so callbacks are recorded from that call on.
    // Passing false leaves the rocket without a config, which the refused state change needs. The
    // frame run at the end means a test starts 1/64 s after the config was set.
    RocketAttacker& MakeRocket(bool withConfig = true) {
        engine::GameObject& object = engine::Instantiate(engine::Prefab{"Rocket", [](engine::GameObject& root) {
            root.SetTag(RocketAttacker::kMissileTag);
            auto& body = root.AddComponent<engine::Rigidbody2D>();
            body.SetGravityScale(0.0f);
            root.AddComponent<engine::CircleCollider2D>().SetRadius(0.25f);
            auto& rocket = root.AddComponent<RocketAttacker>();
            rocket.nodeFollowingBehaviour = Marker();
            engine::GameObject& sprite = root.scene()->CreateGameObject("Sprite", &root);
            rocket.rocketSprite = &sprite;
            engine::GameObject& trail = root.scene()->CreateGameObject("Trail", &root);
            rocket.trailsParticleSystem = &trail.AddComponent<engine::ParticleSystem>();
        }});
        auto& rocket = *object.GetComponent<RocketAttacker>();
        rocket.rocketExpiredListener = [this](RocketAttacker&, const RocketAttacker::RocketAttackerConfig& c) {
            expired.push_back(c.targetNodeKey);
        };
        rocket.rocketHitTargetListener = [this](RocketAttacker&, const RocketAttacker::RocketAttackerConfig& c, glm::vec2 at) {
            hits.push_back(c.playerIndex);
            hitAt = at;
        };
        if (withConfig) {
            RocketAttacker::RocketAttackerConfig config;
            // The hit test expects this index back from the hit listener, and the expiry tests
            // expect the key below from the expiry listener.
            config.playerIndex = 1;
            config.targetNodeKey = Key::LeftWrist;
            config.target = target;
            config.velocity = 0.4f;
            config.lifespan = 3.0f;
            rocket.SetConfig(config);
        }
        engine.RunFrames(1, kRocketFrame);
        return rocket;
    }

    bool CollidersOn(RocketAttacker& rocket) { return rocket.GetComponent<engine::Collider2D>()->enabled(); }
    // Rounds to the nearest whole frame: 2.9 s is 185.6 frames and runs 186, while 0.1 s is 6.4
    // frames and runs 6, or 0.094 s. A check close to a deadline must leave room for that half
    // frame.
    void RunSeconds(double seconds) { engine.RunFrames(static_cast<int>(seconds / kRocketFrame + 0.5), kRocketFrame); }

    engine::testing::TestEngine engine;
    engine::GameObject* target = nullptr;
    std::vector<Key> expired;
    std::vector<int> hits;
    glm::vec2 hitAt{0.0f};
};

TEST_F(RocketTest, SetConfigMakesOneMarkerOnTheTarget) {
    RocketAttacker& rocket = MakeRocket();
    ASSERT_TRUE(rocket.poseNodeFollower);
    EXPECT_EQ(rocket.poseNodeFollower->inputNodeGO.get(), target);
    EXPECT_EQ(rocket.poseNodeFollower->nodeKey, Key::LeftWrist);
    EXPECT_NEAR(rocket.poseNodeFollower->transform().position().x, 5.0f, 1e-4f);
    // A copy is passed, so the argument doesn't refer to the config the rocket itself holds while
    // SetConfig runs.
    RocketAttacker::RocketAttackerConfig again = *rocket.config;
    rocket.SetConfig(again);
    EXPECT_EQ(engine.scenes().FindAll<RocketTargetPoseNodeFollower>(false).size(), 1u) << "no second marker";
}

// During the 3 s targeting phase the rocket's colliders are off and it cannot hit its marker.
TEST_F(RocketTest, ARocketCannotHitDuringItsTargetingTime) {
    RocketAttacker& rocket = MakeRocket();
    EXPECT_EQ(rocket.State(), State::Targeting);
    EXPECT_FALSE(CollidersOn(rocket));
    EXPECT_FALSE(rocket.rocketSprite->activeSelf()) << "hidden until the cannon launches it";
    // With the colliders off, physics would not deliver this overlap. Calling the handler directly
    // shows that the state check alone also refuses the hit.
    rocket.OnOverlapBegan2D(*rocket.poseNodeFollower->GetComponent<engine::Collider2D>());
    EXPECT_EQ(rocket.State(), State::Targeting);
    EXPECT_TRUE(hits.empty());
    // With the frame from MakeRocket this makes 187 frames, or 2.92 s. The ten frames of the next
    // step bring it to 197, or 3.08 s, so the switch to Live must fall between the two checks.
    RunSeconds(2.9);
    EXPECT_EQ(rocket.State(), State::Targeting);
    RunSeconds(0.15);
    EXPECT_EQ(rocket.State(), State::Live);
    EXPECT_TRUE(CollidersOn(rocket));
    EXPECT_TRUE(rocket.trailsParticleSystem->isPlaying());
}

TEST_F(RocketTest, ALiveRocketHittingAMarkerWithItsKeyCostsItsPlayerALife) {
    RocketAttacker& rocket = MakeRocket();
    RunSeconds(3.1);
    ASSERT_EQ(rocket.State(), State::Live);
    // A marker of another body point is passed by.
    engine::GameObject& other = engine::Instantiate(Marker());
    other.GetComponent<RocketTargetPoseNodeFollower>()->nodeKey = Key::Nose;
    rocket.OnOverlapBegan2D(*other.GetComponent<engine::Collider2D>());
    EXPECT_EQ(rocket.State(), State::Live);
    // Any marker with its key hits, also one following the other player.
    other.GetComponent<RocketTargetPoseNodeFollower>()->nodeKey = Key::LeftWrist;
    // It is the same marker as before with nothing but its key changed, so the key alone decides
    // between passing by and hitting.
    rocket.OnOverlapBegan2D(*other.GetComponent<engine::Collider2D>());
    EXPECT_EQ(rocket.State(), State::DestroyedByHitTarget);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], 1) << "the life of the rocket's own player";
    EXPECT_FALSE(rocket.poseNodeFollower) << "its marker is gone";
    EXPECT_FALSE(rocket.rocketSprite->activeSelf()) << "exploded";
    // The Ref turns empty once the rocket is destroyed, so the later checks don't have to touch
    // the plain reference, which would dangle by then.
    engine::Ref<RocketAttacker> ref(&rocket);
    // 45 frames are 0.70 s and six more make 0.80 s, one on each side of the 0.75 s delay.
    RunSeconds(0.7);
    EXPECT_TRUE(ref);
    RunSeconds(0.1);
    EXPECT_FALSE(ref) << "removed 0.75 s after the hit";
}

// Expiry: lifespan seconds of live flight; then it falls, releases its body point and loses its
// marker. An expiry due after a hit changes nothing.
TEST_F(RocketTest, ALiveRocketExpiresAfterItsLifespanAndFalls) {
    RocketAttacker& rocket = MakeRocket();
    RunSeconds(3.1);
    // The lifespan counts from going live, not from SetConfig: about 6 s after the config was set,
    // a 3 s lifespan counted from there would have run out long ago.
    RunSeconds(2.9);
    EXPECT_EQ(rocket.State(), State::Live);
    RunSeconds(0.2);
    EXPECT_EQ(rocket.State(), State::Expired);
    EXPECT_EQ(expired, std::vector<Key>{Key::LeftWrist});
    // MakeRocket gave the body a gravity scale of 0, so the 1 found here was set by the expiry,
    // and that is what makes the rocket fall.
    EXPECT_FLOAT_EQ(rocket.body()->gravityScale(), 1.0f);
    EXPECT_FALSE(rocket.poseNodeFollower);
    // An expired rocket on a boundary bursts a second later and is removed 0.75 s after that.
    engine::GameObject& floor = engine.scenes().GetActiveScene()->CreateGameObject("Floor");
    floor.SetTag(RocketAttacker::kBoundaryTag);
    engine::Collision2D contact;
    contact.gameObject = &floor;
    // No cannon launched this rocket, so its sprite is still hidden. It has to be shown first, or
    // the later check for the explosion would pass without one.
    rocket.EnableSpriteRenderer();
    // The floor object has no collider to hold the rocket up, so gravity and speed are removed by
    // hand to keep it in place while the burst is awaited.
    rocket.body()->SetGravityScale(0.0f);  // resting on the floor
    rocket.body()->SetVelocity({0.0f, 0.0f});
    rocket.OnContactBegan2D(contact);
    EXPECT_EQ(rocket.State(), State::DestroyedByHitBoundary);
    EXPECT_EQ(expired.size(), 1u) << "an expired rocket gave its point back already";
    engine::Ref<RocketAttacker> ref(&rocket);
    // 61 frames are 0.95 s and the next six reach 1.05 s, on either side of the 1 s rest. Another
    // 48 frames end at 1.80 s, past the removal due at 1.75 s.
    RunSeconds(0.95);
    EXPECT_TRUE(rocket.rocketSprite->activeSelf());
    RunSeconds(0.1);
    EXPECT_FALSE(rocket.rocketSprite->activeSelf()) << "exploded after resting 1 s";
    RunSeconds(0.75);
    EXPECT_FALSE(ref);
}

TEST_F(RocketTest, AnExpiryDueAfterAHitChangesNothing) {
    RocketAttacker& rocket = MakeRocket();
    RunSeconds(3.1);
    rocket.SetState(State::DestroyedByHitTarget);
    // Forget lets the expiry run without being awaited. It falls due after 0.1 s, within the 13
    // frames run below, while the rocket's own 3 s lifespan is still far from over.
    rocket.SetExpiredAsync(0.1).Forget("test");
    RunSeconds(0.2);
    EXPECT_EQ(rocket.State(), State::DestroyedByHitTarget);
    EXPECT_TRUE(expired.empty());
}

// A live rocket on a boundary gives its body point back, so the spawner can aim at it again.
TEST_F(RocketTest, ALiveRocketOnABoundaryGivesItsBodyPointBack) {
    RocketAttacker& rocket = MakeRocket();
    RunSeconds(3.1);
    engine::GameObject& wall = engine.scenes().GetActiveScene()->CreateGameObject("Wall");
    wall.SetTag(RocketAttacker::kBoundaryTag);
    engine::Collision2D contact;
    contact.gameObject = &wall;
    rocket.OnContactBegan2D(contact);
    EXPECT_EQ(rocket.State(), State::DestroyedByHitBoundary);
    // A burst on a wall goes through the expiry listener and not the hit listener, so the body
    // point is freed but no life is lost.
    EXPECT_EQ(expired, std::vector<Key>{Key::LeftWrist});
    EXPECT_TRUE(hits.empty());
}

TEST_F(RocketTest, RocketsTouchingEachOtherStopColliding) {
    RocketAttacker& a = MakeRocket();
    RocketAttacker& b = MakeRocket();
    engine::Collision2D contact;
    contact.gameObject = &b.gameObject();
    contact.collider = b.GetComponent<engine::Collider2D>();
    contact.otherCollider = a.GetComponent<engine::Collider2D>();
    a.OnContactBegan2D(contact);
    // One call on one of the rockets is enough, since the ignore flag belongs to the pair of
    // colliders. The state must stay as it was, because touching another rocket is neither a hit
    // nor a burst.
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*contact.collider, *contact.otherCollider));
    EXPECT_EQ(a.State(), State::Targeting);
}

TEST_F(RocketTest, AStateChangeWithoutAConfigIsLoggedAndRefused) {
    RocketAttacker& rocket = MakeRocket(false);
    rocket.SetState(State::Live);
    EXPECT_EQ(rocket.State(), State::Targeting);
    EXPECT_TRUE(engine.log().Contains("Changed states on RocketAttacker but no config is set"));
}

// A rocket far outside the picture is removed and gives its body point back.
TEST_F(RocketTest, ARocketThatLeavesTheWorldIsRemovedAndCounted) {
    RocketAttacker& rocket = MakeRocket();
    engine::Ref<RocketAttacker> ref(&rocket);
    // This rocket is still in its targeting time, so the removal can't depend on its being live.
    // It must also report the expiry, or its body point would stay taken.
    rocket.body()->SetPosition({40.0f, 5.0f});
    RunSeconds(0.1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(expired, std::vector<Key>{Key::LeftWrist});
    EXPECT_TRUE(engine.log().Contains("RocketAttacker: a rocket left the world"));
    EXPECT_TRUE(engine.scenes().FindAll<RocketTargetPoseNodeFollower>(false).empty());
}

// The cannon keeps the rocket hidden for its fire time, then pushes it along its barrel.
TEST_F(RocketTest, TheCannonLaunchesAlongItsBarrelAfterItsFireTime) {
    auto config = std::make_shared<RocketWranglerGameConfig>();
    engine::GameObject& object = engine.scenes().GetActiveScene()->CreateGameObject("Cannon");
    auto& cannon = object.AddComponent<CannonBehaviour>();
    cannon.gameConfig = config;
    engine::GameObject& spawn = engine.scenes().GetActiveScene()->CreateGameObject("Spawn");
    spawn.transform().SetPosition({-3.0f, 1.0f, 0.0f});
    engine::GameObject& direction = engine.scenes().GetActiveScene()->CreateGameObject("Direction");
    direction.transform().SetPosition({2.0f, 1.0f, 0.0f});
    cannon.rocketSpawnPosition = &spawn;
    cannon.rocketDirectionPosition = &direction;
    // The direction runs from the spawn point to the direction point and has length 1: (2, 1) -
    // (-3, 1) = (5, 0), which becomes (1, 0).
    EXPECT_NEAR(cannon.LaunchDirection().x, 1.0f, 1e-6f);
    EXPECT_NEAR(cannon.LaunchDirection().y, 0.0f, 1e-6f);

    // This rocket has no marker template, trail or listeners, so launching must work without them.
    // Mass 1 makes the speed after the push equal to the impulse.
    const engine::Prefab rocketTemplate{"Rocket", [](engine::GameObject& root) {
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetGravityScale(0.0f);
        body.SetMass(1.0f);
        root.AddComponent<engine::CircleCollider2D>();
        auto& rocket = root.AddComponent<RocketAttacker>();
        rocket.rocketSprite = &root.scene()->CreateGameObject("Sprite", &root);
    }};
    RocketAttacker::RocketAttackerConfig rocketConfig;
    rocketConfig.target = target;
    RocketAttacker* rocket = cannon.SpawnRocket(rocketTemplate, rocketConfig);
    ASSERT_NE(rocket, nullptr);
    EXPECT_NEAR(rocket->transform().position().x, -3.0f, 1e-4f);
    // 45 frames are 0.70 s and six more make 0.80 s, so the fire time must end between the two
    // groups of checks.
    RunSeconds(0.7);
    EXPECT_FALSE(rocket->rocketSprite->activeSelf());
    EXPECT_NEAR(glm::length(rocket->body()->velocity()), 0.0f, 1e-4f);
    RunSeconds(0.1);
    EXPECT_TRUE(rocket->rocketSprite->activeSelf());
    // An impulse of exactly the multiplier, pointing right, on a body of mass 1.
    EXPECT_NEAR(rocket->body()->velocity().x, 1.0f, 1e-3f);
    EXPECT_NEAR(rocket->body()->velocity().y, 0.0f, 1e-3f);
}

// A spawner with a follower of three shown body points and a cannon.
class RocketSpawnerTest : public RocketTest {
protected:
    // The config and cannon are wired before the first frame, and the body points are in place
    // before StartSpawn. Even then nothing is fired until a test passes a detection to
    // HandlePoseDetected.
    void Start() {
        engine::Scene& scene = *engine.scenes().GetActiveScene();
        engine::GameObject& followerObject = scene.CreateGameObject("Follower");
        follower = &followerObject.AddComponent<Fizzmoor::Common::PoseFollower>();
        follower->SetEnabled(false);  // its body points stay shown where the test puts them
        engine::GameObject& cannonObject = scene.CreateGameObject("Cannon");
        cannon = &cannonObject.AddComponent<CannonBehaviour>();
        cannon->gameConfig = config;
        cannon->rocketSpawnPosition = &scene.CreateGameObject("Spawn");
        cannon->rocketDirectionPosition = &scene.CreateGameObject("Direction");
        spawner = &scene.CreateGameObject("Spawner").AddComponent<RocketAttackerSpawnManager>();
        spawner->gameConfig = config;
        spawner->cannon = cannon;
        engine.RunFrames(1, kRocketFrame);
        // Three of the ten keys get a node, yet the spawner's free list still counts all ten, as
        // the 9 and 10 expected below show.
        for (Key key : {Key::Nose, Key::LeftWrist, Key::RightKnee}) {
            engine::GameObject& node = scene.CreateGameObject("Node", &followerObject);
            node.AddComponent<Fizzmoor::Common::CustomLabel>().AddLabel(key);
            follower->poseNodes.push_back(&node);
        }
        spawner->StartSpawn(0, follower, {engine::Prefab{"Rocket", [](engine::GameObject& root) {
                                root.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
                                root.AddComponent<engine::CircleCollider2D>();
                                root.AddComponent<RocketAttacker>();
                            }}});
    }

    // The list holds one player, at index 0, which matches the index given to StartSpawn. The pose
    // itself is left at its defaults, so being present is enough to count as seen.
    static Lumo::PoseDetection Seen() {
        Lumo::PoseDetection detection;
        detection.playerPoseByPlayerIndex = {std::make_shared<Lumo::PlayerPose>(std::make_shared<Lumo::Pose>(), 0.0, 0)};
        return detection;
    }

    // Searches the scene anew on each call, because rockets are created and destroyed between
    // checks.
    std::vector<RocketAttacker*> Rockets() { return engine.scenes().FindAll<RocketAttacker>(false); }

    std::shared_ptr<RocketWranglerGameConfig> config = std::make_shared<RocketWranglerGameConfig>();
    Fizzmoor::Common::PoseFollower* follower = nullptr;
    CannonBehaviour* cannon = nullptr;
    RocketAttackerSpawnManager* spawner = nullptr;
};

// The first rocket comes once the player is seen, the next one the interval later; when the last
// rocket on the player is done, the next one is fired at the next physics step.
TEST_F(RocketSpawnerTest, FiresOnceThePlayerIsSeenThenEveryIntervalAndAtOnceWhenNoneIsLeft) {
    Start();
    RunSeconds(1.0);
    EXPECT_TRUE(Rockets().empty()) << "nobody seen yet";
    spawner->HandlePoseDetected(Seen());
    RunSeconds(0.1);
    ASSERT_EQ(Rockets().size(), 1u);
    RocketAttacker& first = *Rockets()[0];
    // The ramps have hardly moved by now: after 1.1 s the impulse has grown by about 0.004 and the
    // interval by about 0.05, both within the tolerances.
    EXPECT_NEAR(first.config->velocity, 0.35f, 0.01f);
    EXPECT_NEAR(first.config->lifespan, 3.0f, 0.1f);
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 1);
    EXPECT_EQ(spawner->availableNodeLabels.size(), 9u) << "a body point carries one rocket at most";
    // Counted from the detection, this ends at 185 frames, or 2.89 s, and the next step at 204
    // frames, or 3.19 s. The interval of just over 3 s runs out between them.
    RunSeconds(2.8);
    EXPECT_EQ(Rockets().size(), 1u);
    RunSeconds(0.3);
    EXPECT_EQ(Rockets().size(), 2u) << "the next one 3 s later";
    // Both rockets end: the spawner fires again at once.
    for (RocketAttacker* rocket : Rockets()) {
        // The config is copied out first, so the handler gets a value that doesn't depend on what
        // happens to the rocket.
        const auto config = *rocket->config;
        spawner->HandleRocketExpired(*rocket, config);
        engine::Destroy(&rocket->gameObject());
    }
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 0);
    EXPECT_EQ(spawner->availableNodeLabels.size(), 10u);
    // Three frames are far less than the 3 s interval, so a new rocket here can't come from the
    // ordinary timer.
    RunSeconds(0.05);
    EXPECT_EQ(Rockets().size(), 1u) << engine.log().Count("Return early") << " early returns; next at "
                                    << (spawner->nextSpawnTime ? *spawner->nextSpawnTime : -1.0) << " now " << engine::Time::time();
}

TEST_F(RocketSpawnerTest, AHitReportsALifeLostWhereItHappened) {
    Start();
    std::vector<Fizzmoor::Common::ScoreChangedEvent> events;
    // No game rule exists in this scene, so the test takes its place as the receiver of score
    // changes.
    spawner->scoreChanged = [&](const Fizzmoor::Common::ScoreChangedEvent& e) { events.push_back(e); };
    spawner->HandlePoseDetected(Seen());
    RunSeconds(0.1);
    ASSERT_EQ(Rockets().size(), 1u);
    RocketAttacker& rocket = *Rockets()[0];
    spawner->HandleRocketHitTarget(rocket, *rocket.config, {1.5f, 2.5f});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].playerIndex, 0);
    EXPECT_EQ(events[0].scoreDelta, -1);
    EXPECT_FLOAT_EQ(events[0].position.x, 1.5f);
    EXPECT_FLOAT_EQ(events[0].position.y, 2.5f);
    // With the listener cleared, this rocket can't cost a second life.
    EXPECT_FALSE(rocket.rocketHitTargetListener) << "the spawner stops listening to a finished rocket";
}

}  // namespace
}  // namespace Fizzmoor::RocketWrangler
