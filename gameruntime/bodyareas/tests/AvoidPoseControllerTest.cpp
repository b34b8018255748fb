/*
 * Checks boxes, circles and the controller that combines them by running frames of a test engine.
 * Each test fills a scene inside LoadScene, keeps raw pointers to the components it needs and runs
 * a frame before reading, because frames refresh the results. Expected numbers follow from the
 * marker positions, the default padding of 0.05 and the picture's width.
 */
#include "gameruntime/bodyareas/AvoidPoseController.h"
#include "gameruntime/bodyareas/PoseBox.h"
#include "gameruntime/bodyareas/PoseCircle.h"
#include "gameruntime/ui/TwoPlayerAreaTransform.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// Returns a reference so callers can put the object's address straight into a vertex list or keep
// it for a later SetActive.
engine::GameObject& At(engine::Scene& scene, const char* name, glm::vec3 position) {
    engine::GameObject& object = scene.CreateGameObject(name);
    object.transform().SetPosition(position);
    return object;
}

TEST(PoseBoxTest, PaddingIsAppliedOncePerFurtherVertex) {
    engine::testing::TestEngine test;
    PoseBox* two = nullptr;
    PoseBox* three = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& a = At(scene, "a", {0, 1, 0});
        engine::GameObject& b = At(scene, "b", {1, 2, 0});
        engine::GameObject& c = At(scene, "c", {2, 0, 0});
        two = &scene.CreateGameObject("two").AddComponent<PoseBox>();
        two->vertices = {&a, &b};
        three = &scene.CreateGameObject("three").AddComponent<PoseBox>();
        three->vertices = {&a, &b, &c};
        three->isFullScreenHeight = true;
    });
    test.RunFrames(1);
    // The markers span x 0 to 1 and the second one adds 0.05 on both sides, giving -0.05 to 1.05:
    // width 1.1, centre 0.5.
    EXPECT_NEAR(two->Size().x, 1.1f, 1e-6f);
    EXPECT_NEAR(two->Position().x, 0.5f, 1e-6f);
    EXPECT_NEAR(two->Position().y, 1.5f, 1e-6f);
    EXPECT_TRUE(two->IsValid());
    // Padding comes after each merge, so the left edge gathers it twice (0, -0.05, -0.1), while
    // the right edge goes to 1.05, is replaced by c at 2 and ends at 2.05.
    EXPECT_NEAR(three->Position().x - three->Size().x / 2, -0.1f, 1e-6f);
    EXPECT_NEAR(three->Position().x + three->Size().x / 2, 2.05f, 1e-6f);
    EXPECT_EQ(three->Position().y, 1.0f);
    EXPECT_EQ(three->Size().y, 2.0f);
}

TEST(PoseBoxTest, InactiveVerticesDebuggingAndTooFewVertices) {
    engine::testing::TestEngine test;
    PoseBox* strict = nullptr;
    PoseBox* loose = nullptr;
    PoseBox* debug = nullptr;
    PoseBox* single = nullptr;
    engine::GameObject* hidden = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& a = At(scene, "a", {0, 0, 0});
        hidden = &At(scene, "b", {3, 0, 0});
        strict = &scene.CreateGameObject("strict").AddComponent<PoseBox>();
        strict->vertices = {&a, hidden};
        strict->requireAllVertices = true;
        loose = &scene.CreateGameObject("loose").AddComponent<PoseBox>();
        loose->vertices = {&a, hidden};
        debug = &scene.CreateGameObject("debug").AddComponent<PoseBox>();
        debug->isDebugging = true;
        debug->position = {4, 4, 0};
        debug->size = {1, 1, 0};
        single = &scene.CreateGameObject("single").AddComponent<PoseBox>();
        single->vertices = {&a};
    });
    // Switched off before the frame below, so that both boxes sharing this marker meet it inactive
    // and differ only in requireAllVertices.
    hidden->SetActive(false);
    test.RunFrames(1);
    EXPECT_FALSE(strict->IsValid());
    EXPECT_TRUE(loose->IsValid());
    EXPECT_NEAR(loose->Size().x, 3.1f, 1e-6f) << "an inactive vertex still counts";
    EXPECT_TRUE(debug->IsValid());
    EXPECT_EQ(debug->Position(), glm::vec3(4, 4, 0));
    EXPECT_FALSE(single->IsValid());
    // The exception thrown for the single marker ends up in the log instead of stopping the run.
    // The count is a lower bound, which leaves room for further entries with the same text.
    EXPECT_GE(test.log().Count(PoseBox::kTooFewVertices), 1);
    test.RunFrames(1);
    EXPECT_GE(test.log().Count(PoseBox::kTooFewVertices), 2) << "every frame";
}

TEST(AvoidPoseControllerTest, ZonesMovedIntoThePlayAreaOverlapTargets) {
    engine::testing::TestEngine test;
    AvoidPoseController* controller = nullptr;
    engine::GameObject* marker = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& picture = scene.CreateGameObject("VideoInput");
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(picture);
        rect.SetSizeDelta({4.0f, 2.0f});
        engine::GameObject& zones = scene.CreateGameObject("zones");
        TwoPlayerAreaTransform& transform = zones.AddComponent<TwoPlayerAreaTransform>();
        // Opposite settings give boxes and circles different signs, so a mix-up would show: the
        // box centre goes from 0.2 to 2.2, the circle centre from 1 to -1.
        transform.poseTransform = TwoPlayerAreaTransform::TransformType::FromLeftToRight;
        transform.targetTransform = TwoPlayerAreaTransform::TransformType::FromRightToLeft;
        PoseBox& box = zones.AddComponent<PoseBox>();
        box.vertices = {&At(scene, "a", {0, 0.5f, 0}), &At(scene, "b", {0.4f, 1.5f, 0})};
        marker = &At(scene, "wrist", {1.0f, 1.0f, 0});
        marker->AddComponent<engine::CircleCollider2D>().SetRadius(0.25f);
        PoseCircle& circle = zones.AddComponent<PoseCircle>();
        circle.poseNode = marker;
        controller = &zones.AddComponent<AvoidPoseController>();
        controller->videoFrameTransform = &rect;
    });
    test.RunFrames(1);
    EXPECT_EQ(controller->AreaWidth(), 4.0f);
    const std::vector<engine::Bounds> boxes = controller->GetAllBoxBounds();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].center.x, 0.2f + 2.0f, 1e-5f) << "moved half the area to the right";
    const std::vector<engine::Bounds> circles = controller->GetAllCircleBounds();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].center.x, 1.0f - 2.0f, 1e-5f);
    EXPECT_NEAR(circles[0].size().x, 0.5f, 1e-5f);

    // The padded box spans x 1.95 to 2.45 after the move and this target 2.45 to 2.55, so they
    // meet at the edge.
    EXPECT_TRUE(controller->OverLapWithTargets({engine::Bounds({2.5f, 1.0f, 0}, {0.1f, 0.1f, 0})}));
    // The moved circle's bounds span x -1.25 to -0.75, so a target of no size at -0.75 lies right
    // on their edge.
    EXPECT_TRUE(controller->OverLapWithTargets({engine::Bounds({-0.75f, 1.0f, 0}, {0.0f, 0.0f, 0})})) << "touching";
    EXPECT_FALSE(controller->OverLapWithTargets({engine::Bounds({0.0f, 1.0f, 0}, {0.1f, 0.1f, 0})}));
    EXPECT_FALSE(controller->OverLapWithTargets({})) << "no targets";

    controller->avoidPoseBox = false;
    // The target that hit the box before is now missed, as the circle's bounds end far to its left
    // at -0.75.
    EXPECT_FALSE(controller->OverLapWithTargets({engine::Bounds({2.5f, 1.0f, 0}, {0.1f, 0.1f, 0})}));
    marker->SetActive(false);
    // The circle notices the inactive marker in its own OnFrame, so a frame must pass before its
    // bounds drop out.
    test.RunFrames(1);
    EXPECT_TRUE(controller->GetAllCircleBounds().empty()) << "an inactive marker is left out";
    EXPECT_FALSE(controller->OverLapWithTargets({engine::Bounds({-1.0f, 1.0f, 0}, {1.0f, 1.0f, 0})}));
}

}  // namespace
}  // namespace Fizzmoor::Common

#include "gameruntime/core/ARGameCore.h"

namespace Fizzmoor::Common {
namespace {

TEST(AvoidPoseControllerCoreTest, TheAreaWidthIsTheSinglePlayerCoresPicture) {
    engine::testing::TestEngine test;
    AvoidPoseController* controller = nullptr;
    ARGameCore* core = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& coreObject = scene.CreateGameObject(ARGameCore::kObjectName);
        coreObject.SetActive(false);  // only its picture is used here
        core = &coreObject.AddComponent<ARGameCore>();
        engine::GameObject& picture = scene.CreateGameObject("VideoInput");
        engine::ui::RectTransform::Of(picture).SetSizeDelta({19.2f, 10.8f});
        // The width counts the scale as well: 19.2 * 0.5 = 9.6. No picture is set on the
        // controller itself, so the value has to come through the core.
        picture.transform().SetLocalScale({0.5f, 1.0f, 1.0f});
        core->videoFrameTransform = &engine::ui::RectTransform::Of(picture);
        controller = &scene.CreateGameObject("zones").AddComponent<AvoidPoseController>();
    });
    test.RunFrames(1);
    EXPECT_EQ(controller->gameCore.get(), core);
    EXPECT_FLOAT_EQ(controller->AreaWidth(), 9.6f);
}

}  // namespace
}  // namespace Fizzmoor::Common
