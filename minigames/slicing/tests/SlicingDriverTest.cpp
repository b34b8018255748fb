/*
 * Drives the two ways of starting a cut, SlicingDriver with a blade object and SlicingWeapon with
 * a sweep, and checks what is left in the scene. Each fixture builds a fresh scene with one
 * sliceable object, a 3D cube for the driver and a sprite quad for the weapon. The tests look the
 * pieces up by name, and run a frame before checking through a Ref whether the source is gone.
 */
#include "minigames/slicing/SlicingDriver.h"
#include "minigames/slicing/SlicingWeapon.h"

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestEngine.h"
#include "minigames/slicing/Sliceable.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace Fizzmoor::Slicing {
namespace {

// A floating sliceable cube "Melon" and a plane object tilted so that its up axis points down-left.
class SlicingDriverTest : public ::testing::Test {
protected:
    SlicingDriverTest() {
        engine.LoadScene([&](engine::Scene& scene) {
            melon = &scene.CreateGameObject("Melon");
            melon->AddComponent<engine::MeshRenderer>().mesh = std::make_shared<engine::Mesh>(engine::Mesh::Cube());
            melon->AddComponent<Sliceable>().SetIsSolid(true);
            plane = &scene.CreateGameObject("Blade");
            plane->transform().SetPosition({0.0f, 0.1f, 0.0f});
            // Turning up by 170 degrees about z gives about (-0.17, -0.98, 0), so the driver has
            // to flip the plane to (0.17, 0.98, 0).
            plane->transform().SetRotation(glm::angleAxis(glm::radians(170.0f), glm::vec3(0, 0, 1)));
            driver = &scene.CreateGameObject("Driver").AddComponent<SlicingDriver>();
            // The slicing plane stays unset here: one test needs it missing and the other sets it.
            driver->objectToSlice = melon->GetComponent<Sliceable>();
        });
        engine.RunFrames(1);
    }
    engine::testing::TestEngine engine;
    engine::GameObject* melon = nullptr;
    engine::GameObject* plane = nullptr;
    SlicingDriver* driver = nullptr;
};

TEST_F(SlicingDriverTest, WithoutAPlaneNothingIsCut) {
    driver->SliceWithPlane();
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "SlicingDriver on Driver: no slicing plane"), 1);
    engine.RunFrames(1);
    EXPECT_NE(engine::Ref<engine::GameObject>(melon).get(), nullptr);
}

TEST_F(SlicingDriverTest, ReplacesTheObjectByItsPiecesAndKnocksTheSecondAway) {
    // Taken before the cut, since the raw melon pointer cannot tell whether its object still
    // exists.
    engine::Ref<engine::GameObject> source(melon);
    driver->slicingPlane = plane;
    driver->SliceWithPlane();
    engine::GameObject* upper = engine::GameObject::Find("Melon_positive");
    engine::GameObject* lower = engine::GameObject::Find("Melon_negative");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    // The plane was flipped to face up: the positive piece is the upper one.
    float upperLowest = 1.0f;
    for (glm::vec3 v : upper->GetComponent<engine::MeshRenderer>()->mesh->vertices) upperLowest = std::min(upperLowest, v.y);
    // The tilted cut meets the cube's sides at about y = 0.01 and y = 0.19, so the upper piece
    // stays above -0.1. Without the flip, the positive piece would reach down to -0.5.
    EXPECT_GT(upperLowest, -0.1f);
    engine::Ref<engine::Rigidbody> upperBody(upper->GetComponent<engine::Rigidbody>());
    engine::Ref<engine::Rigidbody> lowerBody(lower->GetComponent<engine::Rigidbody>());
    engine.RunFrames(1);
    EXPECT_EQ(source.get(), nullptr);
    ASSERT_TRUE(upperBody && lowerBody);
    // The impulse's y is about 0.98 + 3, just under 4; the upper piece receives none.
    EXPECT_GT(lowerBody->velocity().y, 1.0f) << "the second piece is knocked up";
    EXPECT_GT(lowerBody->velocity().y, upperBody->velocity().y);
}

}  // namespace
}  // namespace Fizzmoor::Slicing

namespace Fizzmoor::Slicing {
namespace {

// A sliceable sprite quad "Card" with a box collider, and a blade.
class SlicingWeaponTest : public ::testing::Test {
protected:
    SlicingWeaponTest() {
        engine.LoadScene([&](engine::Scene& scene) {
            card = &scene.CreateGameObject("Card");
            card->AddComponent<engine::MeshRenderer>().mesh = std::make_shared<engine::Mesh>(engine::Mesh::Quad());
            // The sprite, even one created from null, marks the card as flat and so leads to 2D
            // bodies.
            card->AddComponent<Sliceable>().SetSprite(engine::Sprite::Create(nullptr));
            // The tests pass this collider to the callbacks by hand, so the overlaps do not depend
            // on the physics step. The weapon reaches the card through it.
            cardCollider = &card->AddComponent<engine::BoxCollider2D>();
            blade = &scene.CreateGameObject("Blade").AddComponent<SlicingWeapon>();
        });
        engine.RunFrames(1);
    }
    void MoveBlade(glm::vec2 to) { blade->transform().SetPosition({to, 0.0f}); }

    engine::testing::TestEngine engine;
    engine::GameObject* card = nullptr;
    engine::BoxCollider2D* cardCollider = nullptr;
    SlicingWeapon* blade = nullptr;
};

TEST_F(SlicingWeaponTest, CutsAlongTheLineFromEntryToExit) {
    engine::Ref<engine::GameObject> source(card);
    MoveBlade({-1.0f, 0.1f});
    blade->OnOverlapBegan2D(*cardCollider);
    ASSERT_TRUE(blade->_triggerEnterPosition.has_value());
    MoveBlade({1.0f, 0.1f});
    // The sweep (2, 0) gives a normal of (0, -1), flipped to (0, 1), through the entry height y =
    // 0.1.
    blade->OnOverlapEnded2D(*cardCollider);
    EXPECT_FALSE(blade->_triggerEnterPosition.has_value());
    engine::GameObject* upper = engine::GameObject::Find("Card_positive");
    engine::GameObject* lower = engine::GameObject::Find("Card_negative");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    for (glm::vec3 v : upper->GetComponent<engine::MeshRenderer>()->mesh->vertices) EXPECT_GE(v.y, 0.1f - 1e-5f);
    for (glm::vec3 v : lower->GetComponent<engine::MeshRenderer>()->mesh->vertices) EXPECT_LE(v.y, 0.1f + 1e-5f);
    // Knocked up by the force (3) plus the normal's y, sideways by at most the force plus the normal's x.
    const glm::vec2 knock = lower->GetComponent<engine::Rigidbody2D>()->velocity();
    // Only x has a random part, so y can be checked closely. The value 4 also relies on a body
    // mass of 1, by which the push is divided.
    EXPECT_NEAR(knock.y, 4.0f, 1e-4f);
    EXPECT_LE(std::abs(knock.x), 3.0f + 1e-4f);
    // Read before the next frame, so that gravity has had no time to act.
    EXPECT_EQ(upper->GetComponent<engine::Rigidbody2D>()->velocity(), glm::vec2(0.0f));
    engine.RunFrames(1);
    EXPECT_EQ(source.get(), nullptr);
}

TEST_F(SlicingWeaponTest, LeavingAnObjectNeverEnteredCutsNothing) {
    engine::Ref<engine::GameObject> source(card);
    MoveBlade({1.0f, 0.1f});
    // No entry was recorded, so the callback returns before it measures a sweep.
    blade->OnOverlapEnded2D(*cardCollider);
    // Entering and leaving at the same point gives no direction to cut along.
    blade->OnOverlapBegan2D(*cardCollider);
    blade->OnOverlapEnded2D(*cardCollider);
    // A destroyed source would show up as null only after a frame, so one is run before the check.
    engine.RunFrames(1);
    EXPECT_NE(source.get(), nullptr);
    EXPECT_EQ(engine::GameObject::Find("Card_positive"), nullptr);
}

}  // namespace
}  // namespace Fizzmoor::Slicing
