/*
 * Loads a kinematic boat with a flat deck, lets it create its cargo, and checks how that cargo is
 * sprung to the deck, torn off, or never made. Build must come first in each test: it wires the
 * boat's fields inside the scene callback and then runs one frame, after which generatedObjects
 * can be read. Gravity is off both in the world and on the crates, so springs and test forces are
 * what move the cargo. Physics settings and the random seed are global, so the fixture sets them
 * before a test and resets the physics settings afterwards.
 */
#include "minigames/common/BoatBehaviour.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics2d/SpringJoint2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// Ten milliseconds a frame, so 100 frames make one second of simulated time.
constexpr double kBoatBehaviourFrame = 0.01;

// The size is captured by value because the prefab runs its builder later, when the parameter no
// longer exists.
engine::Prefab Crate(const char* name, glm::vec2 size) {
    return engine::Prefab{name, [size](engine::GameObject& root) {
        root.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
        root.AddComponent<engine::BoxCollider2D>().SetSize(size);
    }};
}

class BoatBehaviourTest : public ::testing::Test {
protected:
    explicit BoatBehaviourTest() {
        engine::Physics2D::ResetSettings();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        // A fixed seed makes whatever is drawn from the engine's random source repeat from run to
        // run.
        engine::Random::InitState(11);
    }
    ~BoatBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    // Passing false leaves itemTemplates empty, which is the setup for the logged failure case.
    void Build(bool withTemplates = true) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& hull = scene.CreateGameObject("Boat");
            hull.transform().SetPosition({3.0f, 2.0f, 0.0f});
            auto& body = hull.AddComponent<engine::Rigidbody2D>();
            body.SetBodyType(engine::RigidbodyType2D::Kinematic);
            auto& deck = hull.AddComponent<engine::BoxCollider2D>();
            deck.SetSize({4.0f, 0.5f});
            boat = &hull.AddComponent<BoatBehaviour>();
            boat->rigidbody = &body;
            boat->collider = &deck;
            // Two templates have to serve five items, so a template must be usable more than once.
            if (withTemplates) boat->itemTemplates = {Crate("Crate", {0.4f, 0.4f}), Crate("Barrel", {0.3f, 0.6f})};
        });
        engine.RunFrames(1, kBoatBehaviourFrame);
    }

    engine::testing::TestEngine engine;
    BoatBehaviour* boat = nullptr;
};

TEST_F(BoatBehaviourTest, TheBoatStartsWithFiveItemsSprungOntoItsDeck) {
    Build();
    ASSERT_EQ(boat->generatedObjects.size(), 5u);
    for (const auto& cargo : boat->generatedObjects) {
        ASSERT_TRUE(cargo);
        const glm::vec3 at = cargo->transform().position();
        auto* spring = cargo->GetComponent<engine::SpringJoint2D>();
        ASSERT_NE(spring, nullptr);
        EXPECT_EQ(spring->connectedBody(), boat->rigidbody.get());
        EXPECT_TRUE(spring->enableCollision());
        EXPECT_FALSE(spring->autoConfigureConnectedAnchor());
        EXPECT_FALSE(spring->autoConfigureDistance());
        EXPECT_FLOAT_EQ(spring->distance(), 0.005f);
        EXPECT_FLOAT_EQ(spring->breakForce(), 50.0f);
        // The spawn point lies on the deck's top edge; the cargo's anchor under its centre at the
        // deck's bottom (0.5 below the spawn point), both in their own bodies' frames.
        EXPECT_NEAR(spring->connectedAnchor().y, 0.25f, 1e-5f);
        // Half the deck's width of 4 gives the limits of -2 and 2 in the boat's own frame.
        EXPECT_GE(spring->connectedAnchor().x, -2.0f);
        EXPECT_LE(spring->connectedAnchor().x, 2.0f);
        // The boat stands at x 3, so an anchor at local x -1.5 means cargo at world x 1.5.
        EXPECT_NEAR(at.x, 3.0f + spring->connectedAnchor().x, 1e-4f);
        // The deck's top edge is the boat's y of 2 plus half the deck height, 0.25.
        EXPECT_NEAR(at.y, 2.25f, 1e-4f);
        EXPECT_NEAR(spring->anchor().x, 0.0f, 1e-4f);
        EXPECT_NEAR(spring->anchor().y, -0.5f, 1e-4f);
        EXPECT_NEAR(at.z, 0.0f, 1e-6f);
    }
}

TEST_F(BoatBehaviourTest, SprungCargoStaysOnTheBoat) {
    Build();
    engine.RunFrames(100, kBoatBehaviourFrame);
    int sprung = 0;
    for (const auto& item : boat->generatedObjects) {
        // The entry itself is tested first, so an empty one is left out of the count instead of
        // being dereferenced.
        if (item && item->GetComponent<engine::SpringJoint2D>()) ++sprung;
    }
    EXPECT_EQ(sprung, 5);
}

TEST_F(BoatBehaviourTest, CargoTornOffBreaksItsSpringAndIsNotReplaced) {
    Build();
    engine::Rigidbody2D* cargo = boat->generatedObjects.front().get();
    ASSERT_NE(cargo, nullptr);
    // A force lasts only for the step it is applied in, so it is renewed before each frame. At
    // 5000 it is a hundred times the spring's break force of 50.
    for (int i = 0; i < 10; ++i) {
        cargo->AddForce({0.0f, 5000.0f}, engine::ForceMode2D::Force);
        engine.RunFrames(1, kBoatBehaviourFrame);
    }
    EXPECT_EQ(cargo->GetComponent<engine::SpringJoint2D>(), nullptr) << "the spring breaks above 50";
    EXPECT_EQ(boat->generatedObjects.size(), 5u);
    // One boat and five items make six bodies. The list size alone would miss a replacement that
    // took over an existing entry.
    EXPECT_EQ(engine.scenes().FindAll<engine::Rigidbody2D>(false).size(), 6u) << "no cargo replaced";
}

TEST_F(BoatBehaviourTest, AMissingTemplateListIsLogged) {
    Build(false);
    EXPECT_TRUE(boat->generatedObjects.empty());
    EXPECT_TRUE(engine.log().Contains("BoatBehaviour:"));
}

}  // namespace
}  // namespace Fizzmoor::Common
