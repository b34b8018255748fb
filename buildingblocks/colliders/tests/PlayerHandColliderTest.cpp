/*
 * Drives a hand through real physics steps and checks its chase, its collider switch and its side
 * constraint. Build lays out a node to follow, the hand and a block; a test then moves the node,
 * runs frames and looks at where the hand went and what the block counted. Node and hand start at
 * the same point, so the hand is at rest until the node is moved.
 */
#include "buildingblocks/colliders/PlayerHandColliderWithVelocity.h"

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <optional>

namespace Fizzmoor::Common {
namespace {

// The base class has a pure virtual destructor and can't be created itself; an empty subclass is
// enough to use it.
class Hand : public PlayerHandColliderWithVelocity {};

// Counts the solid contacts its object begins.
class Hits : public engine::Component {
public:
    // Overlaps don't come through this callback, so they are not counted.
    void OnContactBegan2D(const engine::Collision2D&) override { ++count; }
    int count = 0;
};

// Frame length in seconds, so 30 frames are 0.6 s.
constexpr double kStep = 0.02;

// A kinematic hand chasing a node object, and a block that counts the hand's contacts.
class PlayerHandColliderTest : public ::testing::Test {
protected:
    // Physics settings are global: reset before the test to start from known values and after it
    // to leave none behind.
    PlayerHandColliderTest() { engine::Physics2D::ResetSettings(); }
    ~PlayerHandColliderTest() override { engine::Physics2D::ResetSettings(); }

    void Build(glm::vec2 handAt, glm::vec2 blockAt) {
        test.LoadScene([&](engine::Scene& scene) {
            node = &scene.CreateGameObject("LeftWrist");
            node->transform().SetPosition({handAt, 0});
            picture = &scene.CreateGameObject("picture");
            picture->SetActive(false);

            engine::GameObject& handObject = scene.CreateGameObject("IcePick");
            handObject.transform().SetPosition({handAt, 0});
            body = &handObject.AddComponent<engine::Rigidbody2D>();
            // Gravity does not pull a kinematic body, so the hand moves only by the velocity it is
            // given.
            body->SetBodyType(engine::RigidbodyType2D::Kinematic);
            handObject.AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
            hand = &handObject.AddComponent<Hand>();
            hand->inputNode = node;
            hand->image = picture;

            engine::GameObject& blockObject = scene.CreateGameObject("IceBlock");
            blockObject.transform().SetPosition({blockAt, 0});
            // Without gravity the block stays where it was put until something hits it.
            blockObject.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
            blockObject.AddComponent<engine::BoxCollider2D>().SetSize({1, 1});
            hits = &blockObject.AddComponent<Hits>();
        });
    }
    void Frames(int count) { test.RunFrames(count, kStep); }
    glm::vec3 HandAt() const { return hand->transform().position(); }

    engine::testing::TestEngine test;
    engine::GameObject* node = nullptr;
    engine::GameObject* picture = nullptr;
    engine::Rigidbody2D* body = nullptr;
    Hand* hand = nullptr;
    Hits* hits = nullptr;
};

TEST_F(PlayerHandColliderTest, TheHandChasesItsNodeThroughTheBodysVelocity) {
    // The block is far away so that it plays no part in this test.
    Build({-5, 5}, {20, 20});
    EXPECT_TRUE(picture->activeSelf()) << "the picture is shown when created";
    EXPECT_EQ(hand->rigidBody, body);
    EXPECT_FALSE(hand->mCollider->enabled()) << "off until the game activates the hands";

    node->transform().SetPosition({-3, 5, 0});
    Frames(1);
    EXPECT_GT(hand->velocity.x, 0.0f);
    EXPECT_EQ(body->velocity(), glm::vec2(hand->velocity.x, hand->velocity.y)) << "the smoothing state drives the body";
    // The component sets the velocity after the physics of this frame, so movement first shows in
    // the next one.
    EXPECT_FLOAT_EQ(HandAt().x, -5.0f) << "no position is written: the body has not stepped yet";
    Frames(1);
    EXPECT_GT(HandAt().x, -5.0f);
    EXPECT_LT(HandAt().x, -3.0f) << "on its way, not teleported";
    // 0.6 s is twelve times the smoothing time of 0.05 s, enough to settle on the node.
    Frames(30);
    EXPECT_NEAR(HandAt().x, -3.0f, 0.02f);
    EXPECT_NEAR(HandAt().y, 5.0f, 1e-3f);

    node->transform().SetPosition({-3, 2, 0});
    Frames(2);
    EXPECT_LT(hand->velocityY(), 0.0f) << "moving down";
    hand->TeleportToInputNode();
    EXPECT_EQ(HandAt(), glm::vec3(-3, 2, 0));
}

TEST_F(PlayerHandColliderTest, TheHandCollidesOnlyOnceActivated) {
    Build({-5, 5}, {-2, 5});
    node->transform().SetPosition({-2, 5, 0});
    Frames(40);
    EXPECT_NEAR(HandAt().x, -2.0f, 0.05f) << "it follows through the block";
    EXPECT_EQ(hits->count, 0) << "but never touches it";

    // The hand is brought out of the block before its collider goes on. The way from -5 to -1 then
    // crosses the block at -2, and a contact has to begin.
    node->transform().SetPosition({-5, 5, 0});
    Frames(40);
    hand->ActivateHands(std::nullopt);
    EXPECT_TRUE(hand->mCollider->enabled());
    node->transform().SetPosition({-1, 5, 0});
    Frames(40);
    EXPECT_GE(hits->count, 1);
}

TEST_F(PlayerHandColliderTest, TheSideConstraintKeepsEachHandOnItsHalf) {
    struct Case {
        const char* name;
        int player;
        float nodeX;
    };
    const Case cases[] = {{"player one reaching right", 0, 1.5f}, {"player two reaching left", 1, -1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each player starts on the allowed side, and the node is then moved 1.5 beyond the
        // middle.
        Build({c.player == 0 ? -1.0f : 1.0f, 5}, {20, 20});
        hand->ActivateHands(c.player);
        node->transform().SetPosition({c.nodeX, 5, 0});
        for (int i = 0; i < 30; ++i) {
            Frames(1);
            if (c.player == 0) {
                ASSERT_LE(HandAt().x, 0.0f) << "frame " << i;
            } else {
                ASSERT_GE(HandAt().x, 0.0f) << "frame " << i;
            }
        }
        // Exact equality holds because the constraint assigns 0 whenever the hand, still pulled by
        // the node, crosses over.
        EXPECT_EQ(HandAt().x, 0.0f);
        hand->ActivateHands(std::nullopt);
        Frames(40);
        EXPECT_NEAR(HandAt().x, c.nodeX, 0.05f) << "free again";
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
