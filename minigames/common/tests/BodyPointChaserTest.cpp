/*
 * Places a kinematic body between two tracked points and checks that it moves to their average
 * plus an offset, within a speed limit. The constructor builds the scene with both points shown,
 * and the tests then hide, move or corrupt the points through the raw pointers it stored. Frames
 * must run after such a change before the body's position or velocity reflects it.
 */
#include "minigames/common/BodyPointChaser.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Fizzmoor::Common {
namespace {

class BodyPointChaserTest : public ::testing::Test {
protected:
    BodyPointChaserTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            left = &scene.CreateGameObject("LeftWrist");
            left->transform().SetPosition({1.0f, 4.0f, 0.0f});
            right = &scene.CreateGameObject("RightWrist");
            right->transform().SetPosition({3.0f, 6.0f, 0.0f});
            engine::GameObject& axe = scene.CreateGameObject("Axe");
            body = &axe.AddComponent<engine::Rigidbody2D>();
            // A kinematic body ignores gravity and forces, so its motion comes from the velocity
            // or position it is given.
            body->SetBodyType(engine::RigidbodyType2D::Kinematic);
            axe.AddComponent<engine::CircleCollider2D>();
            chaser = &axe.AddComponent<BodyPointChaser>();
            chaser->body = body;
            chaser->points = {left, right};
            chaser->offset = {0.0f, -0.5f};
        });
    }
    ~BodyPointChaserTest() override { engine::Physics2D::ResetSettings(); }

    engine::testing::TestEngine engine;
    engine::GameObject* left = nullptr;
    engine::GameObject* right = nullptr;
    engine::Rigidbody2D* body = nullptr;
    BodyPointChaser* chaser = nullptr;
};

TEST_F(BodyPointChaserTest, FollowsTheMidpointOfTheShownPointsPlusItsOffset) {
    // The midpoint of (1, 4) and (3, 6) is (2, 5), and the offset lowers it to (2, 4.5).
    engine.RunFrames(30);
    EXPECT_NEAR(body->position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(body->position().y, 4.5f, 1e-3f);
    // A point not shown (not detected) or at a NaN position is left out.
    right->SetActive(false);
    // Only the left point counts now, so the goal is (1, 4) plus (0, -0.5), which is (1, 3.5).
    engine.RunFrames(30);
    EXPECT_NEAR(body->position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(body->position().y, 3.5f, 1e-3f);
    right->SetActive(true);
    // Only x is NaN here, yet the whole point must be dropped, since one NaN in the average would
    // spoil the result.
    right->transform().SetPosition({std::numeric_limits<float>::quiet_NaN(), 6.0f, 0.0f});
    engine.RunFrames(5);
    EXPECT_NEAR(body->position().x, 1.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(body->position().y));
}

TEST_F(BodyPointChaserTest, NeverFasterThanItsLimitAndStillWithNoPointShown) {
    chaser->maxSpeed = 5.0f;
    // The new goal is (42, 4.5). At speed 5 that takes over eight seconds, so the body is still
    // travelling at its limit after ten frames.
    left->transform().SetPosition({41.0f, 4.0f, 0.0f});
    right->transform().SetPosition({43.0f, 6.0f, 0.0f});
    engine.RunFrames(10);
    EXPECT_NEAR(glm::length(body->velocity()), 5.0f, 1e-3f);
    left->SetActive(false);
    right->SetActive(false);
    engine.RunFrames(2);
    // The comparison is exact: with no point left the velocity has to be set to zero, not merely
    // slowed down.
    EXPECT_EQ(body->velocity(), glm::vec2(0.0f));
}

}  // namespace
}  // namespace Fizzmoor::Common
