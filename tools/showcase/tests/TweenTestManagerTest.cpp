/*
 * Drives the tween manager through a small scene, stepping frames by hand and reading the moved
 * object's position before the key press, just after it, midway and at the end.
 */
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "tools/showcase/TweenTestManager.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

TEST(TweenTestManagerTest, KeyAMovesFromTheShiftedPlaceBackInOneSecond) {
    engine::testing::TestEngine test;
    engine::GameObject* moved = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        moved = &scene.CreateGameObject("TestObject");
        moved->transform().SetPosition({10.0f, 20.0f, 5.0f});
        scene.CreateGameObject("TweenTestManager").AddComponent<TweenTestManager>().testObject = moved;
    });
    test.RunFrames(3);
    EXPECT_EQ(moved->transform().position(), glm::vec3(10.0f, 20.0f, 5.0f)) << "nothing moves before the key";
    test.PressKey(engine::KeyCode::A);
    test.RunFrames(1);
    const glm::vec3 early = moved->transform().position();
    // The jump adds 300 to x and y, so 10 and 20 become 310 and 320; the tolerance of 20 allows
    // for the way back covered in the first frame.
    EXPECT_NEAR(early.x, 310.0f, 20.0f);
    EXPECT_NEAR(early.y, 320.0f, 20.0f);
    EXPECT_FLOAT_EQ(early.z, 5.0f);
    test.RunFrames(30);
    const glm::vec3 half = moved->transform().position();
    EXPECT_LT(half.x, early.x);
    EXPECT_GT(half.x, 10.0f);
    test.RunFrames(40);
    // 71 frames after the key press the object must be exactly at its first place, not just near
    // it.
    EXPECT_EQ(moved->transform().position(), glm::vec3(10.0f, 20.0f, 5.0f));
    // Another key press plays it again from the same place.
    test.PressKey(engine::KeyCode::A);
    test.RunFrames(1);
    EXPECT_GT(moved->transform().position().x, 250.0f);
}

}  // namespace
}  // namespace Fizzmoor::Common
