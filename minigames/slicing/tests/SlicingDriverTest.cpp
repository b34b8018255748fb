#include "minigames/slicing/SlicingDriver.h"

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
            plane->transform().SetRotation(glm::angleAxis(glm::radians(170.0f), glm::vec3(0, 0, 1)));
            driver = &scene.CreateGameObject("Driver").AddComponent<SlicingDriver>();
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
    EXPECT_GT(upperLowest, -0.1f);
    engine::Ref<engine::Rigidbody> upperBody(upper->GetComponent<engine::Rigidbody>());
    engine::Ref<engine::Rigidbody> lowerBody(lower->GetComponent<engine::Rigidbody>());
    engine.RunFrames(1);
    EXPECT_EQ(source.get(), nullptr);
    ASSERT_TRUE(upperBody && lowerBody);
    EXPECT_GT(lowerBody->velocity().y, 1.0f) << "the second piece is knocked up";
    EXPECT_GT(lowerBody->velocity().y, upperBody->velocity().y);
}

}  // namespace
}  // namespace Fizzmoor::Slicing
