/*
 * Runs overlap, cast and ray queries against three circles of radius 0.5 on the x axis: A at 0 on
 * layer 0, B at 3 on layer 8, and C at 6 on layer 9 as a trigger. The fixture builds them before
 * each test, and the expected names and distances follow from these positions, so moving or
 * resizing a circle changes nearly every number below. Only the test that moves an object has to
 * run a step before it queries.
 */
#include "engine/physics2d/tests/PhysicsTestScene.h"

#include <array>

namespace engine::testing {
namespace {

class Physics2DQueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        Build([&](Scene& scene) {
            a = &Circle(scene, "A", {0, 0}, 0);
            b = &Circle(scene, "B", {3, 0}, 8);
            c = &Circle(scene, "C", {6, 0}, 9);
            c->GetComponent<Collider2D>()->SetIsTrigger(true);
        });
    }
    static GameObject& Circle(Scene& scene, const char* name, glm::vec2 at, int layer) {
        GameObject& object = scene.CreateGameObject(name);
        object.transform().SetPosition({at, 0});
        object.SetLayer(layer);
        object.AddComponent<CircleCollider2D>().SetRadius(0.5f);
        return object;
    }
    // Keeps the order of the results, so comparing with a list of names checks the order as well
    // as the selection.
    static std::vector<std::string> Names(const std::vector<Collider2D*>& colliders) {
        std::vector<std::string> out;
        for (Collider2D* collider : colliders) out.push_back(collider->gameObject().name());
        return out;
    }
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* c = nullptr;
};

TEST_F(Physics2DQueryTest, OverlapCircleSelectsByLayerMask) {
    struct Case {
        const char* name;
        glm::vec2 point;
        float radius;
        uint32_t mask;
        std::vector<std::string> expected;
    };
    // A circle is in reach when the distance between centres is within the sum of the radii. From
    // (1.5, 2) both A and B are 2.5 away, beyond 0.5 + 0.5; from (1, 0) A is 1.0 away, just within
    // 0.51 + 0.5.
    const Case cases[] = {
        {"everything in reach", {3, 0}, 3.0f, Physics2D::kAllLayers, {"A", "B", "C"}},
        {"only layer 8", {3, 0}, 3.0f, 1u << 8, {"B"}},
        {"layers 0 and 9", {3, 0}, 3.0f, (1u << 0) | (1u << 9), {"A", "C"}},
        {"nothing in reach", {1.5f, 2}, 0.5f, Physics2D::kAllLayers, {}},
        {"edge touch counts", {1.0f, 0}, 0.51f, Physics2D::kAllLayers, {"A"}},
        {"non-finite point", {std::nanf(""), 0}, 1.0f, Physics2D::kAllLayers, {}},
    };
    // `test` is the table row here and hides the fixture's engine of the same name.
    for (const Case& test : cases) {
        EXPECT_EQ(Names(Physics2D::OverlapCircleAll(test.point, test.radius, test.mask)), test.expected) << test.name;
        // The single query must agree with the list: its first entry, or null when the list is
        // empty.
        Collider2D* first = Physics2D::OverlapCircle(test.point, test.radius, test.mask);
        EXPECT_EQ(first ? first->gameObject().name() : "", test.expected.empty() ? "" : test.expected.front()) << test.name;
    }
}

TEST_F(Physics2DQueryTest, NonAllocFillsTheBufferUpToItsSize) {
    std::array<Collider2D*, 2> buffer{};
    // All three circles are in reach, so the result is the number written and not the number
    // found.
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({3, 0}, 4.0f, buffer, Physics2D::kAllLayers), 2);
    EXPECT_EQ(buffer[0]->gameObject().name(), "A");
    EXPECT_EQ(buffer[1]->gameObject().name(), "B");
}

TEST_F(Physics2DQueryTest, TriggersAreSkippedWhenQueriesDoNotHitThem) {
    // This setting is static and outlives the test; the fixture resets it.
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({6, 0}, 1.0f, Physics2D::kAllLayers)), std::vector<std::string>{});
}

TEST_F(Physics2DQueryTest, CircleCastAndRaycastFindTheNearestAllowedCollider) {
    RaycastHit2D hit = Physics2D::CircleCast({-3, 0}, 0.25f, {1, 0}, 20.0f, Physics2D::kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().name(), "A");
    // The centre stops where the circles touch, at x = -0.75, so it has travelled 2.25.
    EXPECT_NEAR(hit.distance, 3.0f - 0.5f - 0.25f, 0.02f);

    // A mask of layer 9 alone lets the cast pass through A and B.
    hit = Physics2D::CircleCast({-3, 0}, 0.25f, {1, 0}, 20.0f, 1u << 9);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().name(), "C");

    EXPECT_FALSE(Physics2D::CircleCast({-3, 0}, 0.25f, {1, 0}, 1.0f, Physics2D::kAllLayers)) << "too short";

    // The start is 0.4 from B's centre, within 0.2 + 0.5, so it already overlaps and the zero
    // direction does not matter.
    hit = Physics2D::CircleCast({3.4f, 0}, 0.2f, {0, 0}, 0.0f, 1u << 8);
    ASSERT_TRUE(hit) << "zero-length cast tests the start";
    EXPECT_EQ(hit.collider->gameObject().name(), "B");
    EXPECT_FLOAT_EQ(hit.distance, 0.0f);

    hit = Physics2D::Raycast({10, 0}, {-1, 0}, 20.0f, Physics2D::kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().name(), "C");
    // The ray meets C's right side at x = 6.5, and the normal points back towards the origin of
    // the ray.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-3f);
    hit = Physics2D::Raycast({10, 0}, {-1, 0}, 20.0f, Physics2D::kDefaultRaycastLayers & ~(1u << 9));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().name(), "B");
}

TEST_F(Physics2DQueryTest, QueriesSeeMovedObjectsAfterTheNextStep) {
    // A has no rigidbody, so this covers a collider that follows its transform alone.
    a->transform().SetPosition({0, 10, 0});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 10}), a->GetComponent<Collider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
}

}  // namespace
}  // namespace engine::testing
