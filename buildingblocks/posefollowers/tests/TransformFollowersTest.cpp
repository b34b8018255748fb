/*
 * Runs small scenes in a test engine and checks where three kinds of follower end up: those that
 * copy a single input, one that takes the mean of several objects, and one that chases tagged
 * objects near a centre. Each scene is built inside the LoadScene callback, and the pointers kept
 * from it are used afterwards to move inputs and read results. Positions are checked after
 * RunFrames, since the followers get their chance to react while frames run.
 */
#include "buildingblocks/posefollowers/CircleOverlapTagFollower.h"
#include "buildingblocks/posefollowers/FullTransformFollower.h"
#include "buildingblocks/posefollowers/PositionAverager.h"
#include "buildingblocks/posefollowers/TransformFollower.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

engine::GameObject& TransformFollowersAt(engine::Scene& scene, const char* name, glm::vec3 position) {
    engine::GameObject& object = scene.CreateGameObject(name);
    object.transform().SetPosition(position);
    return object;
}

// The follower starts at height 7 and the input ends at height 4, so the expected y of 7 can come
// only from the follower's own start. For the clamped one, x = 3 is cut to maxX = 1 while y and z
// pass through unchanged.
TEST(TransformFollowerTest, LocksKeepTheStartingValueAndXIsClamped) {
    engine::testing::TestEngine test;
    engine::GameObject* input = nullptr;
    TransformFollower* follower = nullptr;
    TransformFollower* clamped = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        input = &TransformFollowersAt(scene, "input", {0, 0, 0});
        follower = &TransformFollowersAt(scene, "follower", {5, 7, 1}).AddComponent<TransformFollower>();
        follower->inputTransform = input;
        follower->lockY = true;
        clamped = &TransformFollowersAt(scene, "clamped", {0, 0, 0}).AddComponent<TransformFollower>();
        clamped->inputTransform = input;
        clamped->clampX = true;
        clamped->minX = -1;
        clamped->maxX = 1;
    });
    // Moved after loading, so a follower that read its input just once at load would fail.
    input->transform().SetPosition({3, 4, 2});
    test.RunFrames(1);
    EXPECT_EQ(follower->transform().position(), glm::vec3(3, 7, 2)) << "only horizontally, at its own height";
    EXPECT_EQ(clamped->transform().position(), glm::vec3(1, 4, 2));
}

TEST(TransformFollowerTest, FullFollowerCopiesWhatItsFlagsSay) {
    engine::testing::TestEngine test;
    engine::GameObject* input = nullptr;
    FullTransformFollower* follower = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        input = &TransformFollowersAt(scene, "input", {1, 2, 3});
        input->transform().SetEulerAngles({0, 0, 30});
        input->transform().SetLocalScale({2, 2, 1});
        follower = &TransformFollowersAt(scene, "follower", {0, 0, 0}).AddComponent<FullTransformFollower>();
        follower->inputTransform = input;
        // The input is scaled to (2, 2, 1), so a follower that ignored this flag would show up in
        // the last check. The position and rotation flags keep their defaults.
        follower->followScale = false;
    });
    test.RunFrames(1);
    EXPECT_EQ(follower->transform().position(), glm::vec3(1, 2, 3));
    // glm::roll gives the angle about z in radians. The trip through a quaternion rounds, hence a
    // tolerance instead of equality.
    EXPECT_NEAR(glm::degrees(glm::roll(follower->transform().rotation())), 30.0f, 1e-4f);
    EXPECT_EQ(follower->transform().localScale(), glm::vec3(1));
}

TEST(PositionAveragerTest, SitsAtTheMeanOfItsObjects) {
    engine::testing::TestEngine test;
    PositionAverager* averager = nullptr;
    engine::GameObject* second = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        // Starts away from both the objects and their mean, so the result can't be a leftover
        // start position.
        averager = &TransformFollowersAt(scene, "averager", {9, 9, 9}).AddComponent<PositionAverager>();
        second = &TransformFollowersAt(scene, "b", {2, 4, 0});
        averager->transforms = {&TransformFollowersAt(scene, "a", {0, 0, 0}), second};
    });
    test.RunFrames(1);
    // Mean of (0, 0, 0) and (2, 4, 0).
    EXPECT_EQ(averager->transform().position(), glm::vec3(1, 2, 0));
    // The pointer stays in the averager's list; the test itself doesn't take it out.
    engine::Destroy(second);
    test.RunFrames(2);
    EXPECT_EQ(averager->transform().position(), glm::vec3(0, 0, 0)) << "a destroyed entry is left out";
}

// Puts a chaser on the centre (0, 5) with two tagged balls inside the cast radius of 5: one 2
// units away, the other about 3.16 (3 across, 1 up).
class CircleOverlapTagFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed, set before the scene loads, makes random draws repeat from run to run.
        engine::Random::InitState(3);
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& center = TransformFollowersAt(scene, "center", {0, 5, 0});
            engine::GameObject& object = TransformFollowersAt(scene, "chaser", {0, 5, 0});
            engine::Rigidbody2D& body = object.AddComponent<engine::Rigidbody2D>();
            // Without this, gravity would add to the motion under test.
            body.SetGravityScale(0.0f);
            follower = &object.AddComponent<CircleOverlapTagFollower>();
            follower->center = &center;
            follower->objectTag = "Ball";
            follower->castRadius = 5.0f;
            near = &Tagged(scene, {2, 5, 0});
            far = &Tagged(scene, {-3, 6, 0});
        });
    }
    // The balls are kinematic, so they stay where the test puts them, and triggers, so they can be
    // overlapped without pushing the chaser away.
    engine::GameObject& Tagged(engine::Scene& scene, glm::vec3 at) {
        engine::GameObject& ball = TransformFollowersAt(scene, "ball", at);
        ball.SetTag("Ball");
        engine::Rigidbody2D& body = ball.AddComponent<engine::Rigidbody2D>();
        body.SetBodyType(engine::RigidbodyType2D::Kinematic);
        engine::CircleCollider2D& collider = ball.AddComponent<engine::CircleCollider2D>();
        collider.SetRadius(0.2f);
        collider.SetIsTrigger(true);
        return ball;
    }
    glm::vec2 Position() const { return glm::vec2(follower->transform().position()); }

    engine::testing::TestEngine test;
    CircleOverlapTagFollower* follower = nullptr;
    engine::GameObject* near = nullptr;
    engine::GameObject* far = nullptr;
};

TEST_F(CircleOverlapTagFollowerTest, ChasesTheNearerTaggedObjectThenWandersBesideTheCentre) {
    test.RunFrames(30);
    EXPECT_NEAR(Position().x, 2.0f, 0.05f);
    EXPECT_NEAR(Position().y, 5.0f, 0.05f);

    // Both balls are now 20 units from the centre, outside the radius, so no target is left. The
    // last one was at x = 2, which makes -2 the expected idle side.
    near->transform().SetPosition({20, 5, 0});
    far->transform().SetPosition({-20, 5, 0});
    test.RunFrames(30);
    EXPECT_NEAR(Position().x, -2.0f, 0.05f) << "the side opposite the last target's x";
    EXPECT_NEAR(Position().y, 6.0f, 0.05f) << "1 above the centre";
    EXPECT_GE(follower->idleTransformInterval, 1.5f);
    EXPECT_LE(follower->idleTransformInterval, 2.0f);
    // 126 frames at 60 per second outlast the longest interval of 2 s. With the 30 idle frames
    // before, that is 2.6 s, less than two of the shortest intervals (3 s), so exactly one switch
    // is expected.
    test.RunFrames(static_cast<int>(2.1 * 60));
    EXPECT_NEAR(Position().x, 2.0f, 0.05f) << "switched sides within 2 s";
}

}  // namespace
}  // namespace Fizzmoor::Common
