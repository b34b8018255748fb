/*
 * Checks where the generator puts its random points: inside the overlap of its two regions, across
 * the centre line from a previous point, outside a box to avoid and clear of player colliders. The
 * random generator is seeded for each test, so the draws repeat. Besides the points, the tests
 * read the generator's log line, which tells whether a draw met all conditions or the trials ran
 * out.
 */
#include "buildingblocks/poseutils/PositionGenerator.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// The generator finds the layer by its name, so the number only has to match between the name and
// the body below.
constexpr int kPoseLayer = 9;

class PositionGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::InitState(11);
        engine::LayerMask::SetLayerName(kPoseLayer, "Pose");
    }
    void TearDown() override { engine::LayerMask::SetLayerName(kPoseLayer, ""); }
    // The play area's right and left thirds as the region, inside the whole area.
    PositionGenerator Generator() {
        // Bounds take a centre and a size: the region spans x -6 to 6 and y 1.4 to 9.4, within x
        // -9.6 to 9.6 and y 0 to 10.8.
        return PositionGenerator(engine::Bounds({0, 5.4f, 0}, {19.2f, 10.8f, 0}), engine::Bounds({0, 5.4f, 0}, {12, 8, 0}),
                                 {0, 0, 0});
    }
    engine::testing::TestEngine test;
};

TEST_F(PositionGeneratorTest, PointsStayInTheOverlapOfTheRegions) {
    // The boxes span -2 to 2 and -1 to 3 on both axes, so they share -1 to 2.
    PositionGenerator generator(engine::Bounds({0, 0, 0}, {4, 4, 0}), engine::Bounds({1, 1, 0}, {4, 4, 0}), {0, 0, 0});
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 p = generator.RandomPointInBounds(generator.region);
        ASSERT_GE(p.x, -1.0f);
        ASSERT_LE(p.x, 2.0f);
        ASSERT_GE(p.y, -1.0f);
        ASSERT_LE(p.y, 2.0f);
        ASSERT_EQ(p.z, 0.0f);
    }
}

TEST_F(PositionGeneratorTest, AfterAPointLeftOfTheCentreEveryAcceptedPointIsOnTheOtherSide) {
    PositionGenerator generator = Generator();
    // An empty box far outside the region, so it rules out no draw.
    const engine::Bounds nothing({50, 50, 0}, {0, 0, 0});
    for (int i = 0; i < 100; ++i) {
        const glm::vec3 p = generator.GenerateNewTarget(0.3f, nothing, glm::vec3(-2, 5, 0));
        ASSERT_GE(p.x, 0.0f);
    }
    // A last draw returned after failed trials could lie on the wrong side; this shows that it
    // never came to that.
    EXPECT_EQ(test.log().Count("satisfied False"), 0);
    EXPECT_TRUE(generator.IsOpposite({0, 1, 0}, {-3, 1, 0})) << "the centre line is opposite to anything";
    EXPECT_TRUE(generator.IsOpposite({0, 1, 0}, {3, 1, 0}));
    EXPECT_FALSE(generator.IsOpposite({1, 1, 0}, {3, 1, 0}));
}

TEST_F(PositionGeneratorTest, AvoidedBoxesAreLeftOut) {
    PositionGenerator generator = Generator();
    // Spans x -10 to 0 over the full height, so only the right half of the region is left.
    const engine::Bounds leftHalf({-5, 5.4f, 0}, {10, 10.8f, 0});
    for (int i = 0; i < 50; ++i) ASSERT_GT(generator.GenerateNewTarget(0.1f, leftHalf, std::nullopt).x, 0.0f);
}

TEST_F(PositionGeneratorTest, ARegionCoveredByAPlayerStillGivesAPointAfterTwoHundredTrials) {
    test.LoadScene([](engine::Scene& scene) {
        engine::GameObject& body = scene.CreateGameObject("body");
        body.SetLayer(kPoseLayer);
        body.transform().SetPosition({0, 5.4f, 0});
        body.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Static);
        // Covers x -15 to 15 and y -4.6 to 15.4, more than the region, so every draw hits the
        // body.
        body.AddComponent<engine::BoxCollider2D>().SetSize({30, 20});
    });
    // The body gets a frame to enter the physics world before the generator queries it.
    test.RunFrames(1);
    PositionGenerator generator = Generator();
    const glm::vec3 p = generator.GenerateNewTarget(0.2f, engine::Bounds({50, 50, 0}, {0, 0, 0}), std::nullopt);
    EXPECT_TRUE(generator.region.Contains(p));
    EXPECT_EQ(test.log().Count("trials:200 "), 1);
    EXPECT_EQ(test.log().Count("satisfied False"), 1);
}

}  // namespace
}  // namespace Fizzmoor::Common
