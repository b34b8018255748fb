/*
 * Checks that colliders fill the space their points, offset and scale describe, and that they join
 * the right body. The tests build a scene in a lambda, keep pointers to the objects they need, run
 * physics steps and compare resting heights. Such a height reveals where a surface lies, since a
 * ball's centre stops one radius away from it. Direct shape queries and contact logs cover what a
 * resting height cannot show.
 */
#include "engine/physics2d/tests/PhysicsTestScene.h"

#include "engine/physics2d/EdgeCollider2D.h"
#include "engine/physics2d/PolygonCollider2D.h"

namespace engine::testing {
namespace {

using Collider2DTest = PhysicsTest;

GameObject& Ball(Scene& scene, const char* name, glm::vec2 at, float radius = 0.25f) {
    GameObject& ball = scene.CreateGameObject(name);
    ball.transform().SetPosition({at, 0});
    ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>().SetRadius(radius);
    return ball;
}

TEST_F(Collider2DTest, BoundsAndClosestPointFollowTheShape) {
    BoxCollider2D* box = nullptr;
    CircleCollider2D* circle = nullptr;
    Build([&](Scene& scene) {
        GameObject& crate = scene.CreateGameObject("Crate");
        crate.transform().SetPosition({2, 1, 0});
        crate.transform().SetLocalScale({2, 1, 1});
        box = &crate.AddComponent<BoxCollider2D>();
        box->SetSize({1, 2});
        box->SetOffset({0.5f, 0});
        GameObject& coin = scene.CreateGameObject("Coin");
        coin.transform().SetPosition({-3, 0, 0});
        circle = &coin.AddComponent<CircleCollider2D>();
        circle->SetRadius(0.5f);
    });
    // The x scale doubles both offset and width: the centre is 2 + 0.5 * 2 = 3 and the width 1 * 2
    // = 2, so the box spans x 2..4 and y 0..2.
    Bounds2D bounds = box->bounds();
    EXPECT_NEAR(bounds.center.x, 3.0f, 1e-4f) << "offset scaled with the object";
    EXPECT_NEAR(bounds.center.y, 1.0f, 1e-4f);
    EXPECT_NEAR(bounds.size().x, 2.0f, 1e-4f);
    EXPECT_NEAR(bounds.size().y, 2.0f, 1e-4f);
    EXPECT_NEAR(bounds.max().y, 2.0f, 1e-4f);

    // A point outside is pulled to the nearest edge, here x = 4, while a point inside comes back
    // unchanged.
    const glm::vec2 outside = box->ClosestPoint({10, 1});
    EXPECT_NEAR(outside.x, 4.0f, 1e-3f);
    EXPECT_NEAR(outside.y, 1.0f, 1e-3f);
    const glm::vec2 inside = box->ClosestPoint({3, 1.5f});
    EXPECT_FLOAT_EQ(inside.x, 3.0f);
    EXPECT_FLOAT_EQ(inside.y, 1.5f);

    // Straight above the centre (-3, 0), so the answer lies one radius up.
    const glm::vec2 onCircle = circle->ClosestPoint({-3, 5});
    EXPECT_NEAR(onCircle.x, -3.0f, 1e-3f);
    EXPECT_NEAR(onCircle.y, 0.5f, 1e-3f);
    EXPECT_NEAR(circle->bounds().extents.x, 0.5f, 1e-4f);
}

TEST_F(Collider2DTest, ConcavePolygonIsSolidOnlyWhereItsAreaIs) {
    GameObject* ball = nullptr;
    Build([&](Scene& scene) {
        // A "U": floor 0..3 at y 0..1, posts at x 0..1 and 2..3 up to y 3.
        GameObject& cup = scene.CreateGameObject("Cup");
        cup.AddComponent<PolygonCollider2D>().SetPoints(
            {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
        // The gap between the posts is 1 wide and the ball 0.5, so it reaches the floor at y 1 and
        // stops at 1.25. A convex hull of the same points would stop it near 3.25.
        ball = &Ball(scene, "Ball", {1.5f, 5});
    });
    EXPECT_NE(Physics2D::OverlapPoint({0.5f, 2.5f}), nullptr);
    EXPECT_NE(Physics2D::OverlapPoint({2.5f, 2.5f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 2.0f}), nullptr) << "the notch is empty";
    Steps(150);
    EXPECT_NEAR(ball->transform().position().y, 1.25f, 0.02f) << "fell into the notch onto its floor";
}

TEST_F(Collider2DTest, PolygonWithManyAndCollinearPointsIsSolid) {
    GameObject* ball = nullptr;
    Build([&](Scene& scene) {
        GameObject& slab = scene.CreateGameObject("Slab");
        // Eleven points on one line plus two corners make 13, more than the 8 vertices a Box2D
        // polygon takes by default, so the outline cannot be handed over as a single polygon
        // shape.
        std::vector<glm::vec2> points;
        for (int i = 0; i <= 10; ++i) points.push_back({static_cast<float>(i) * 0.4f - 2.0f, -0.5f});  // straight run
        points.push_back({2, 0.5f});
        points.push_back({-2, 0.5f});
        slab.AddComponent<PolygonCollider2D>().SetPoints(points);
        ball = &Ball(scene, "Ball", {0.3f, 3});
    });
    Steps(150);
    EXPECT_NEAR(ball->transform().position().y, 0.75f, 0.02f);
    EXPECT_EQ(test.log().Count(LogLevel::Error, ""), 0);
}

TEST_F(Collider2DTest, EdgeStopsBodiesFromBothSides) {
    GameObject* above = nullptr;
    GameObject* below = nullptr;
    Build([&](Scene& scene) {
        GameObject& stick = scene.CreateGameObject("Stick");
        stick.AddComponent<EdgeCollider2D>().SetPoints({{-2, 0}, {0, 0}, {2, 0}});
        above = &Ball(scene, "Above", {-1, 1});
        below = &Ball(scene, "Below", {1, -1});
        // The negative scale makes this ball rise against the underside, so one run tests both
        // faces of the line.
        below->GetComponent<Rigidbody2D>()->SetGravityScale(-1.0f);
    });
    Steps(100);
    EXPECT_NEAR(above->transform().position().y, 0.25f, 0.02f);
    EXPECT_NEAR(below->transform().position().y, -0.25f, 0.02f);
}

TEST_F(Collider2DTest, ChildCollidersMoveWithTheirParentsBodyAndReportToBothObjects) {
    GameObject* cart = nullptr;
    ContactLog* cartLog = nullptr;
    ContactLog* wheelLog = nullptr;
    Build([&](Scene& scene) {
        Ground(scene);
        cart = &scene.CreateGameObject("Cart");
        cart->transform().SetPosition({0, 3, 0});
        // A tilting cart could lift a wheel and set it down again, which would add "began" entries
        // and upset the counts below.
        cart->AddComponent<Rigidbody2D>().SetFreezeRotation(true);
        cartLog = &cart->AddComponent<ContactLog>();
        for (float x : {-1.0f, 1.0f}) {
            GameObject& wheel = scene.CreateGameObject("Wheel", cart);
            wheel.transform().SetLocalPosition({x, -0.5f, 0});
            wheel.AddComponent<CircleCollider2D>().SetRadius(0.25f);
            if (x > 0) wheelLog = &wheel.AddComponent<ContactLog>();
        }
    });
    Steps(150);
    // Wheels rest on the ground top (0.5): their centres at 0.75, the cart 0.5 above.
    EXPECT_NEAR(cart->transform().position().y, 1.25f, 0.02f);
    EXPECT_EQ(cartLog->Of("began").size(), 2u) << "both wheels' contacts reach the body's object";
    EXPECT_EQ(wheelLog->Of("began").size(), 1u) << "and each wheel's own";
}

TEST_F(Collider2DTest, ColliderJoinsABodyAddedLater) {
    GameObject* crate = nullptr;
    Build([&](Scene& scene) {
        Ground(scene);
        crate = &scene.CreateGameObject("Crate");
        crate->transform().SetPosition({0, 3, 0});
        crate->AddComponent<BoxCollider2D>();
    });
    Steps(10);
    EXPECT_FLOAT_EQ(crate->transform().position().y, 3.0f) << "static without a body";
    crate->AddComponent<Rigidbody2D>();
    // The collider that was static now belongs to a dynamic body, so the crate falls until its
    // centre is 0.5 above the ground top.
    Steps(100);
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.02f);
}

TEST_F(Collider2DTest, LayerChangeTakesEffectAtTheNextStep) {
    GameObject* box = nullptr;
    Build([&](Scene& scene) {
        Ground(scene).SetLayer(8);
        box = &Box(scene, "Box", {0, 1.0f});
    });
    // The box is not on layer 9 yet, so this has no effect on it until SetLayer below, when the
    // ground must stop holding it.
    Physics2D::IgnoreLayerCollision(8, 9);
    Steps(20);
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f);
    box->SetLayer(9);
    Steps(30);
    EXPECT_LT(box->transform().position().y, 0.0f);
}

}  // namespace
}  // namespace engine::testing
