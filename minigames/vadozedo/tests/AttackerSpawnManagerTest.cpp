/*
 * Tests the thrower's cycle on a stepped clock: a raccoon appears, its animation completes, a
 * piece of junk flies, and the next raccoon follows after the curve's interval. The fixture's
 * Build loads a small scene with a thrower, an apex point and bare prefabs, and must run before
 * the helpers are used. Gravity is off and the random seed fixed, so throws can be checked against
 * plain numbers. The raccoons here have no animator, so the tests report completion themselves or
 * call SpawnNextObject directly. A last test checks the reflecting wall on its own.
 */
#include "minigames/vadozedo/AttackerSpawnManager.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/physics3d/SphereCollider.h"
#include "engine/physics3d/BoxCollider.h"
#include "engine/physics3d/Collision3D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "minigames/vadozedo/NestAttacker.h"
#include "minigames/vadozedo/RaccoonBehaviour.h"
#include "minigames/vadozedo/ReflectingBoundary.h"
#include "minigames/vadozedo/VadoZedoGameConfig.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Fizzmoor::VadoZedo {
namespace {

// A power of two, so the frame times add up without rounding error: 64 frames are exactly one
// second.
constexpr double kAttackerSpawnManagerFrame = 1.0 / 64.0;

class AttackerSpawnManagerTest : public ::testing::Test {
protected:
    // Physics settings and the random generator are shared by the whole process. They are reset
    // here and the physics again in the destructor, so no test depends on the one before it.
    AttackerSpawnManagerTest() {
        engine::Physics2D::ResetSettings();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        engine::Random::InitState(99);
    }
    ~AttackerSpawnManagerTest() override { engine::Physics2D::ResetSettings(); }

    // A thrower at (x, 6) with its apex point; junk of mass 1 without gravity.
    void Build(int player, glm::vec3 apex, bool withTemplates = true, float curveSeconds = 2.0f) {
        // May be called more than once in a test. Each call loads a new scene and points thrower
        // at the new object, so pointers taken from the previous scene must not be used
        // afterwards.
        auto config = std::make_shared<VadoZedoGameConfig>();
        config->spawnRateCurve = Fizzmoor::Common::IntervalCurve::Constant(curveSeconds);
        if (withTemplates) {
            for (const char* name : {"Can", "Boot"}) {
                config->attackerTemplates.push_back(engine::Prefab{name, [](engine::GameObject& root) {
                    root.SetTag(NestAttacker::kTag);
                    // The mass is left at its default of 1, which makes the velocity after the
                    // throw equal to the impulse.
                    auto& body = root.AddComponent<engine::Rigidbody2D>();
                    body.SetGravityScale(0.0f);
                    root.AddComponent<engine::CircleCollider2D>().SetRadius(0.2f);
                    root.AddComponent<NestAttacker>();
                }});
            }
        }
        gameConfig = config;
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Thrower");
            object.transform().SetPosition({player == 0 ? -11.0f : 11.0f, 6.0f, 0.0f});
            thrower = &object.AddComponent<AttackerSpawnManager>();
            thrower->playerIndex = player;
            thrower->gameConfig = config;
            engine::GameObject& apexObject = scene.CreateGameObject("Apex");
            apexObject.transform().SetPosition(apex);
            thrower->trajectoryApexTransform = &apexObject;
            // With no animator on it, this raccoon never completes by itself. It stays until a
            // test reports completion, which lets the tests choose the moment of the throw.
            thrower->raccoonBehaviour = engine::Prefab{"Raccoon", [](engine::GameObject& root) {
                root.AddComponent<RaccoonBehaviour>();
            }};
        });
        // One frame lets the new components start before the test touches them.
        engine.RunFrames(1, kAttackerSpawnManagerFrame);
    }

    // Both helpers search the loaded scenes anew on each call. The pointers are good only until
    // the object is destroyed, so tests that outlast an object hold a Ref.
    std::vector<RaccoonBehaviour*> Raccoons() { return engine.scenes().FindAll<RaccoonBehaviour>(false); }
    std::vector<NestAttacker*> Junk() { return engine.scenes().FindAll<NestAttacker>(false); }

    engine::testing::TestEngine engine;
    std::shared_ptr<VadoZedoGameConfig> gameConfig;
    // Owned by the scene and not by the fixture.
    AttackerSpawnManager* thrower = nullptr;
};

// The raccoon's x is a fixed distance from the centre, 9.963, and not the thrower's 11; only the
// height is taken from the thrower. Player 1's raccoon is turned half round to face inwards.
TEST_F(AttackerSpawnManagerTest, RaccoonStandsAtItsPlayersEdgeFacingIn) {
    struct Row {
        int player;
        float x;
        bool turned;
    };
    for (const Row& row : {Row{0, -9.963f, false}, Row{1, 9.963f, true}}) {
        Build(row.player, {0.0f, 9.0f, 0.0f});
        thrower->StartSpawn();
        EXPECT_TRUE(Raccoons().empty()) << "the first raccoon comes at the next frame";
        engine.RunFrames(1, kAttackerSpawnManagerFrame);
        ASSERT_EQ(Raccoons().size(), 1u);
        const engine::Transform& at = Raccoons()[0]->transform();
        EXPECT_FLOAT_EQ(at.position().x, row.x);
        EXPECT_FLOAT_EQ(at.position().y, 6.0f) << "at the thrower's height";
        EXPECT_FLOAT_EQ(at.position().z, 0.0f);
        const glm::quat expected = row.turned ? glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)) : glm::quat(1, 0, 0, 0);
        // The absolute value is needed because a quaternion and its negative stand for the same
        // rotation.
        EXPECT_GT(std::abs(glm::dot(at.rotation(), expected)), 0.9999f) << "player " << row.player;
        EXPECT_EQ(thrower->indicatorSpawned.get(), Raccoons()[0]);
    }
}

// The direction is the apex minus the raccoon's position, with x negated for player 0. In the
// second row -13.926 + 9.963 is -3.963, which becomes 3.963 and so points inwards; the third row
// has the apex inside and is thrown outwards.
TEST_F(AttackerSpawnManagerTest, ThrowAimsAtTheApexMirroredForPlayerZeroWithSpeedAndSpin) {
    struct Row {
        int player;
        glm::vec3 apex;
        glm::vec3 from;
        glm::vec2 direction;  // unit
        float torqueSign;
    };
    const std::vector<Row> rows{
        {1, {6.0f, 10.0f, 0.0f}, {9.963f, 6.0f, 0.0f}, glm::normalize(glm::vec2(-3.963f, 4.0f)), -1.0f},
        // Player 0 uses the same layout mirrored: an apex to the raccoon's outside throws inwards.
        {0, {-13.926f, 10.0f, 0.0f}, {-9.963f, 6.0f, 0.0f}, glm::normalize(glm::vec2(3.963f, 4.0f)), 1.0f},
        {0, {-6.0f, 10.0f, 0.0f}, {-9.963f, 6.0f, 0.0f}, glm::normalize(glm::vec2(-3.963f, 4.0f)), -1.0f},
        {1, {9.963f, 10.0f, 0.0f}, {9.963f, 6.0f, 0.0f}, {0.0f, 1.0f}, 1.0f},  // sign of 0 is +1
    };
    for (const Row& row : rows) {
        Build(row.player, row.apex);
        // Called directly, so no raccoon is needed; the argument stands in for its position.
        engine::GameObject* piece = thrower->SpawnNextObject(row.from);
        ASSERT_NE(piece, nullptr);
        EXPECT_FLOAT_EQ(piece->transform().position().x, row.player == 0 ? -11.0f : 11.0f) << "at the thrower's x";
        EXPECT_FLOAT_EQ(piece->transform().position().y, 6.0f) << "at the raccoon's height";
        const NestAttacker::Config& config = piece->GetComponent<NestAttacker>()->config;
        const glm::vec2 impulse(config.initialImpulseVelocity);
        // The impulse is the random speed times 5.4. Dividing that out leaves the speed itself,
        // which must lie within 10.8 plus or minus 2.7, so from 8.1 to 13.5.
        const float m = glm::length(impulse) / 5.4f;
        EXPECT_GE(m, 10.8f - 2.7f - 1e-3f);
        EXPECT_LE(m, 10.8f + 2.7f + 1e-3f);
        EXPECT_NEAR(impulse.x / glm::length(impulse), row.direction.x, 1e-4f);
        EXPECT_NEAR(impulse.y / glm::length(impulse), row.direction.y, 1e-4f);
        // The spin takes its sign from the x of the final, mirrored direction: a throw to the left
        // gets -0.54, one to the right 0.54. A throw straight up counts as positive.
        EXPECT_FLOAT_EQ(config.initialTorque, row.torqueSign * 0.54f);
        EXPECT_EQ(config.playerIndex, row.player);
        EXPECT_FLOAT_EQ(config.timeScale, 1.0f);

        // Mass 1, no gravity: the velocity after the first step is the impulse.
        engine.RunFrames(2, kAttackerSpawnManagerFrame);
        const glm::vec2 v = piece->GetComponent<engine::Rigidbody2D>()->velocity();
        EXPECT_NEAR(v.x, impulse.x, 1e-2f);
        EXPECT_NEAR(v.y, impulse.y, 1e-2f);
        EXPECT_NE(piece->GetComponent<engine::Rigidbody2D>()->angularVelocity(), 0.0f) << "it spins";
    }
}

// Checks that the range is respected and also used up to its ends. Each end window is 0.2 wide out
// of 5.4, about 3.7 percent, so 400 evenly spread draws would hardly ever miss one, and the fixed
// seed makes the result repeatable.
TEST_F(AttackerSpawnManagerTest, ThrowSpeedVariesBetweenItsBoundsBeforeTheFactor) {
    Build(1, {6.0f, 10.0f, 0.0f});
    float low = 1e9f, high = 0.0f;
    for (int i = 0; i < 400; ++i) {
        engine::GameObject* piece = thrower->SpawnNextObject({9.963f, 6.0f, 0.0f});
        const float m = glm::length(piece->GetComponent<NestAttacker>()->config.initialImpulseVelocity) / 5.4f;
        low = std::min(low, m);
        high = std::max(high, m);
        // No frame runs inside the loop, so the impulse is read just as the spawn set it.
        engine::Destroy(piece);
    }
    EXPECT_GE(low, 8.1f - 1e-3f);
    EXPECT_LT(low, 8.3f);
    EXPECT_LE(high, 13.5f + 1e-3f);
    EXPECT_GT(high, 13.3f);
}

// Covers both halves of the cycle: completion removes the raccoon and throws one piece, and the
// next raccoon is timed from the previous one's appearance, not from its throw.
TEST_F(AttackerSpawnManagerTest, RaccoonsComeOnTheCurveAndEachThrowsWhenItsAnimationEnds) {
    Build(1, {6.0f, 10.0f, 0.0f}, true, 1.0f);
    thrower->StartSpawn();
    engine.RunFrames(1, kAttackerSpawnManagerFrame);
    ASSERT_EQ(Raccoons().size(), 1u);
    const double first = engine::Time::time();
    RaccoonBehaviour* raccoon = Raccoons()[0];
    // The Ref turns false once its object is destroyed, which a plain pointer could not show.
    engine::Ref<engine::GameObject> raccoonObject(&raccoon->gameObject());
    engine::AnimationEvent done;
    done.functionName = "AnimationDidComplete";
    EXPECT_TRUE(raccoon->ReceiveAnimationEvent(done)) << "the animation's named event reaches it";
    engine.RunFrames(1, kAttackerSpawnManagerFrame);
    EXPECT_FALSE(raccoonObject) << "the raccoon goes when it has thrown";
    ASSERT_EQ(Junk().size(), 1u);
    EXPECT_EQ(thrower->spawnedObjects.size(), 1u);
    // 0.9 s is cut down to 57 frames. With the frame before, that is 58 / 64, about 0.906 s since
    // the first raccoon, so the next is not due yet.
    engine.RunFrames(static_cast<int>(0.9 / kAttackerSpawnManagerFrame), kAttackerSpawnManagerFrame);
    EXPECT_TRUE(Raccoons().empty());
    // Nine more frames make 67 / 64, about 1.047 s, just inside the tolerance of 0.05 checked
    // below. Another frame length would need new numbers.
    engine.RunFrames(static_cast<int>(0.15 / kAttackerSpawnManagerFrame), kAttackerSpawnManagerFrame);
    ASSERT_EQ(Raccoons().size(), 1u) << "the next raccoon one curve value later";
    EXPECT_NEAR(engine::Time::time() - first, 1.0, 0.05);
}

// The thrower remembers only its latest raccoon. When two are out, completion of either one acts
// on that latest one, whichever reported it.
TEST_F(AttackerSpawnManagerTest, AnOlderRaccoonsCompletionThrowsFromTheLatestAndRemovesIt) {
    Build(1, {6.0f, 10.0f, 0.0f}, true, 0.5f);
    thrower->StartSpawn();
    engine.RunFrames(1, kAttackerSpawnManagerFrame);
    RaccoonBehaviour* older = Raccoons()[0];
    older->transform().SetPosition({9.963f, 4.0f, 0.0f});
    // 35 frames are about 0.547 s: past the second raccoon at 0.5 s and well before a third at 1
    // s.
    engine.RunFrames(static_cast<int>(0.55 / kAttackerSpawnManagerFrame), kAttackerSpawnManagerFrame);
    ASSERT_EQ(Raccoons().size(), 2u);
    // The order of the search result is not assumed, so the newer raccoon is found by comparing
    // with the known older one.
    RaccoonBehaviour* newer = Raccoons()[0] == older ? Raccoons()[1] : Raccoons()[0];
    newer->transform().SetPosition({9.963f, 7.5f, 0.0f});
    engine::Ref<engine::GameObject> olderObject(&older->gameObject()), newerObject(&newer->gameObject());
    older->AnimationDidComplete();
    // The piece exists as soon as the call returns, without a frame in between; the removal is
    // checked after the next frame.
    ASSERT_EQ(Junk().size(), 1u);
    EXPECT_FLOAT_EQ(Junk()[0]->transform().position().y, 7.5f) << "thrown from the newer raccoon's height";
    engine.RunFrames(1, kAttackerSpawnManagerFrame);
    EXPECT_TRUE(olderObject) << "the older raccoon stays on screen";
    EXPECT_FALSE(newerObject) << "the newer one is removed at once";
}

// An empty template list must not leave the raccoon standing: it is removed as usual, and only the
// throw is replaced by a log message.
TEST_F(AttackerSpawnManagerTest, NoTemplatesLogsAndThrowsNothing) {
    Build(0, {-14.0f, 10.0f, 0.0f}, false);
    thrower->StartSpawn();
    engine.RunFrames(1, kAttackerSpawnManagerFrame);
    ASSERT_EQ(Raccoons().size(), 1u);
    engine::Ref<engine::GameObject> raccoon(&Raccoons()[0]->gameObject());
    Raccoons()[0]->AnimationDidComplete();
    engine.RunFrames(1, kAttackerSpawnManagerFrame);
    EXPECT_FALSE(raccoon) << "the raccoon is already gone";
    EXPECT_TRUE(Junk().empty());
    EXPECT_TRUE(engine.log().Contains("No prefabs set...cannot spawn attackers"));
}

TEST_F(AttackerSpawnManagerTest, EndGameRemovesEveryPieceAndStopsThrowing) {
    Build(1, {6.0f, 10.0f, 0.0f}, true, 0.5f);
    thrower->StartSpawn();
    // Three direct throws give a known count. The raccoons of this fixture do not complete by
    // themselves, so no other piece can join them.
    for (int i = 0; i < 3; ++i) thrower->SpawnNextObject({9.963f, 6.0f, 0.0f});
    engine.RunFrames(2, kAttackerSpawnManagerFrame);
    ASSERT_EQ(Junk().size(), 3u);
    thrower->EndGame();
    // Removal is given up to 3 s and is not expected to be immediate.
    engine.RunFrames(static_cast<int>(3.0 / kAttackerSpawnManagerFrame), kAttackerSpawnManagerFrame);
    EXPECT_TRUE(Junk().empty());
    EXPECT_FALSE(thrower->nextSpawnDeadline);
    // Raccoons already out may stay, so the count is compared with itself and not with zero. Two
    // seconds cover four intervals of 0.5 s, enough for a running spawner to show itself.
    const size_t raccoons = Raccoons().size();
    engine.RunFrames(static_cast<int>(2.0 / kAttackerSpawnManagerFrame), kAttackerSpawnManagerFrame);
    EXPECT_EQ(Raccoons().size(), raccoons) << "no raccoon after the end";
}

// The value of -1 marks a game that has not started, and a full second of frames must not move it.
// After StartSpawn 64 frames count as one second, with room for about three frames of difference.
TEST_F(AttackerSpawnManagerTest, ElapsedGameTimeCountsOnlyFromStartSpawn) {
    Build(1, {6.0f, 10.0f, 0.0f});
    engine.RunFrames(64, kAttackerSpawnManagerFrame);
    EXPECT_FLOAT_EQ(thrower->gameTimeElapsed, -1.0f);
    thrower->StartSpawn();
    engine.RunFrames(64, kAttackerSpawnManagerFrame);
    EXPECT_NEAR(thrower->gameTimeElapsed, 1.0f, 0.05f);
}

// The wall turns the whole velocity round and does not mirror it: (4, 1, -2) becomes (-4, -1, 2),
// where a mirror would flip x alone. The contact is built by hand and no frames are run, so the
// simulation itself has no part in the result.
TEST(ReflectingBoundaryTest, ReversesTheVelocityOfA3DBodyThatTouchesIt) {
    engine::testing::TestEngine engine;
    engine::Rigidbody* ball = nullptr;
    engine::SphereCollider* ballShape = nullptr;
    engine::BoxCollider* post = nullptr;
    ReflectingBoundary* wall = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& wallObject = scene.CreateGameObject("Wall");
        wallObject.AddComponent<engine::BoxCollider>().SetSize({0.5f, 10.0f, 10.0f});
        wall = &wallObject.AddComponent<ReflectingBoundary>();
        engine::GameObject& object = scene.CreateGameObject("Ball");
        object.transform().SetPosition({-5.0f, 0.0f, 0.0f});
        ball = &object.AddComponent<engine::Rigidbody>();
        ball->SetUseGravity(false);
        ballShape = &object.AddComponent<engine::SphereCollider>();
        engine::GameObject& postObject = scene.CreateGameObject("Post");
        postObject.transform().SetPosition({5.0f, 0.0f, 0.0f});
        post = &postObject.AddComponent<engine::BoxCollider>();
    });
    ball->SetVelocity({4.0f, 1.0f, -2.0f});
    engine::Collision3D withBody;
    withBody.collider = ballShape;
    withBody.rigidbody = ball;
    wall->OnContactBegan3D(withBody);
    EXPECT_EQ(ball->velocity(), glm::vec3(-4.0f, -1.0f, 2.0f));
    // The rigidbody field stays unset, as for a collider without a body; the ball's velocity must
    // then keep its value from the first contact.
    engine::Collision3D withoutBody;
    withoutBody.collider = post;
    wall->OnContactBegan3D(withoutBody);  // a static collider: nothing to reverse, no crash
    EXPECT_EQ(ball->velocity(), glm::vec3(-4.0f, -1.0f, 2.0f));
}

}  // namespace
}  // namespace Fizzmoor::VadoZedo
