/*
 * Exercises transforms through a parent and child in a loaded scene: world placement, reparenting,
 * lookup by path and active state. Each fixture test gets its own engine, and SetUp rebuilds the
 * pair, so changes to the hierarchy do not carry over. The Euler conversion test needs no scene
 * and stands apart.
 */
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

// Rotations leave rounding error, so each axis is compared within 1e-4 rather than exactly; the
// label tells which check failed.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([this](Scene& scene) {
            parent = &scene.CreateGameObject("parent");
            child = &GameObject::Create("child", parent);
        });
    }
    TestEngine test;
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
};

TEST_F(TransformTest, ChildWorldPlacementFollowsTheParent) {
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({1, 0, 0});
    // The offset (1, 0, 0) is scaled to (2, 0, 0), turned 90 degrees about z to (0, 2, 0), then
    // moved by the parent's (10, 0, 0).
    ExpectNear(child->transform().position(), {10, 2, 0}, "rotated and scaled offset");
    ExpectNear(child->transform().lossyScale(), {2, 2, 2}, "scale");
    parent->transform().SetPosition({0, 0, 0});
    ExpectNear(child->transform().position(), {0, 2, 0}, "cache refreshed after the parent moved");
    ExpectNear(child->transform().InverseTransformPoint(child->transform().position()), {0, 0, 0}, "inverse");
}

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalPlacement) {
    parent->transform().SetPosition({5, 5, 0});
    GameObject& other = GameObject::Create("other");
    other.transform().SetPosition({1, 1, 0});
    other.transform().SetParent(&parent->transform(), true);
    ExpectNear(other.transform().position(), {1, 1, 0}, "world kept");
    // World (1, 1, 0) minus the parent's (5, 5, 0) gives the new local position.
    ExpectNear(other.transform().localPosition(), {-4, -4, 0}, "local recomputed");
    other.transform().SetParent(nullptr, false);
    // Without a parent, local and world are the same space, so the kept local value becomes the
    // world position.
    ExpectNear(other.transform().position(), {-4, -4, 0}, "local kept");
}

TEST_F(TransformTest, RefusesACycleAndFindsChildrenByPath) {
    EXPECT_FALSE(parent->transform().SetParent(&child->transform()));
    EXPECT_TRUE(test.log().Contains("cannot be parented under its own child"));
    GameObject::Create("leaf", child);
    Transform* leaf = parent->transform().Find("child/leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->gameObject().GetSceneObjectPath(), "parent | child | leaf");
    EXPECT_EQ(parent->transform().Find("child/nothing"), nullptr);
}

TEST_F(TransformTest, DeactivatingAParentDeactivatesTheSubtree) {
    parent->SetActive(false);
    // The child's own flag stays set; only the state combined with its ancestors changes.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    GameObject& moved = GameObject::Create("moved");
    moved.transform().SetParent(&child->transform());
    EXPECT_FALSE(moved.activeInHierarchy()) << "joining an inactive subtree";
}

TEST(EulerTest, RoundTripsDegrees) {
    const glm::vec3 cases[] = {{0, 0, 0}, {0, 0, 90}, {30, 45, 60}, {0, 180, 0}, {10, 350, 5}};
    for (const glm::vec3& degrees : cases) {
        glm::quat q = EulerToQuat(degrees);
        glm::quat back = EulerToQuat(QuatToEuler(q));
        // q and -q are the same rotation, hence the absolute value. Quaternions are compared
        // because different angles can mean one rotation: (0, 180, 0) equals (180, 0, 180).
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << degrees.x << "," << degrees.y << "," << degrees.z;
    }
}

}  // namespace
}  // namespace engine::testing
