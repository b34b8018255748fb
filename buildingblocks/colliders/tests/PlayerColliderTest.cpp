/*
 * Runs two small followers in a test engine: one that copies a body point's position and one that
 * eases a height toward a slider. The scenes are built with references and settings already
 * assigned, then frames are run and the resulting transforms compared.
 */
#include "buildingblocks/colliders/HandleHeight.h"
#include "buildingblocks/colliders/PlayerCollider.h"

#include "engine/physics2d/CircleCollider2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

TEST(PlayerColliderTest, PinsItselfAndItsDebugViewOntoTheBodyPoint) {
    struct Case {
        float colliderRadius;
        float expectedRadius;
    };
    // The circle starts with a radius of 0.25. Only the positive 0.8 replaces it; 0 and -1 must
    // leave it alone.
    for (const Case c : {Case{0.8f, 0.8f}, Case{0.0f, 0.25f}, Case{-1.0f, 0.25f}}) {
        SCOPED_TRACE(c.colliderRadius);
        engine::testing::TestEngine test;
        engine::GameObject* node = nullptr;
        engine::GameObject* view = nullptr;
        PlayerCollider* collider = nullptr;
        engine::CircleCollider2D* circle = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            node = &scene.CreateGameObject("Nose");
            circle = &node->AddComponent<engine::CircleCollider2D>();
            circle->SetRadius(0.25f);
            view = &scene.CreateGameObject("debug");
            collider = &scene.CreateGameObject("collider").AddComponent<PlayerCollider>();
            collider->poseNode = node;
            collider->debugView = view;
            collider->colliderRadius = c.colliderRadius;
        });
        // Moved before the first frame, so that one frame has to show both the radius change and
        // the pinning.
        node->transform().SetPosition({1, 2, 0});
        test.RunFrames(1);
        EXPECT_FLOAT_EQ(circle->radius(), c.expectedRadius);
        EXPECT_EQ(collider->transform().position(), glm::vec3(1, 2, 0));
        EXPECT_EQ(view->transform().position(), glm::vec3(1, 2, 0));
        // A second move shows that the position is followed continually and not just taken once.
        node->transform().SetPosition({-4, 3, 0});
        test.RunFrames(1);
        EXPECT_EQ(collider->transform().position(), glm::vec3(-4, 3, 0));
    }
}

TEST(HandleHeightTest, EasesTheLocalHeightTowardTheSliderWithoutOvershooting) {
    engine::testing::TestEngine test;
    engine::ui::Slider* slider = nullptr;
    engine::GameObject* handle = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        slider = &scene.CreateGameObject("slider").AddComponent<engine::ui::Slider>();
        // The maximum is raised first, so that 2 lies within the slider's range.
        slider->SetMaxValue(10.0f);
        slider->SetValue(2.0f);
        handle = &scene.CreateGameObject("handle");
        // x and z are not zero, so the test would notice if easing the height disturbed them.
        handle->transform().SetLocalPosition({3, 0, 1});
        handle->AddComponent<HandleHeight>().hightSlider = slider;
    });
    float previous = 0.0f;
    // At 60 frames per second this is ten seconds. The gap of 2 shrinks by about 1/60 of itself
    // per frame, so the height may only rise and must not pass 2.
    for (int i = 0; i < 600; ++i) {
        test.RunFrames(1);
        const glm::vec3 local = handle->transform().localPosition();
        ASSERT_GE(local.y, previous);
        ASSERT_LE(local.y, 2.0f);
        ASSERT_EQ(local.x, 3.0f);
        ASSERT_EQ(local.z, 1.0f);
        previous = local.y;
    }
    EXPECT_NEAR(previous, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace Fizzmoor::Common
