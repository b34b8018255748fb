/*
 * Checks the TweenAnimation and TweenPath components and a zero-length tween by stepping a
 * TestEngine by hand, 0.125 s a frame. Objects and components are built inside the LoadScene
 * callback; the frames then start and advance the tweens, and the checks read what they wrote. The
 * step is exact in binary, so expected values follow from counting frames.
 */
#include "engine/anim/TweenPath.h"
#include "engine/anim/Tweens.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

constexpr double kTweenAnimationStep = 0.125;

TEST(TweenAnimationTest, SceneTweenIsMadeAtStartAndDrivenByTheControls) {
    TestEngine test;
    float alpha = 0.0f;
    TweenAnimation* animation = nullptr;
    test.LoadScene([&](Scene& scene) {
        animation = &scene.CreateGameObject("panel").AddComponent<TweenAnimation>();
        animation->id = "showTransition";
        animation->delay = 0.25f;
        animation->ease = Ease::Linear;
        animation->autoPlay = false;
        animation->autoKill = false;
        // The factory only builds the tween. Id, delay, ease and the auto flags come from the
        // component's fields, as the lookup by id and the delayed start below show.
        animation->SetFactory([&](GameObject& owner) {
            return Tweens::Fade(&owner, [&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f);
        });
    });
    test.RunFrames(1, kTweenAnimationStep);
    ASSERT_NE(animation->tween(), nullptr);
    EXPECT_EQ(Tweens::Find(&animation->gameObject(), "showTransition"), animation->tween());
    test.RunFrames(4, kTweenAnimationStep);
    EXPECT_FLOAT_EQ(alpha, 0.0f) << "no auto-play";

    // Four frames are 0.5 s: 0.25 s of delay, then 0.25 s of the 0.5 s fade, so alpha is 0.5.
    animation->Play();
    test.RunFrames(4, kTweenAnimationStep);
    EXPECT_FLOAT_EQ(alpha, 0.5f) << "after the delay";
    animation->TogglePause();
    test.RunFrames(2, kTweenAnimationStep);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    animation->TogglePause();
    animation->Complete();
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    // No delay comes first on the way back: two frames undo 0.25 s of 0.5 s, from 1 to 0.5.
    animation->PlayBackwards();
    test.RunFrames(2, kTweenAnimationStep);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    animation->Restart();
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    test.RunFrames(3, kTweenAnimationStep);
    EXPECT_FLOAT_EQ(alpha, 0.25f) << "restart waits the delay: 0.125 s of 0.5";
    animation->Rewind();
    EXPECT_FLOAT_EQ(alpha, 0.0f);

    animation->Kill();
    EXPECT_EQ(animation->tween(), nullptr);
    animation->Play();  // nothing to play: does nothing
    test.RunFrames(4, kTweenAnimationStep);
    EXPECT_FLOAT_EQ(alpha, 0.0f);
}

TEST(TweenAnimationTest, PathMovesThroughItsWaypointsAtAnEvenSpeed) {
    TestEngine test;
    TweenPath* path = nullptr;
    test.LoadScene([&](Scene& scene) {
        path = &scene.CreateGameObject("runner").AddComponent<TweenPath>();
        // The path begins at the object's own position, the origin, so its legs are 3 and 1 units
        // long. After 0.875 s it has covered 3.5 units: the whole first leg and half of the
        // second.
        path->waypoints = {{3, 0, 0}, {3, 1, 0}};
        path->duration = 1.0f;
        path->ease = Ease::Linear;
    });
    Transform& t = path->transform();
    test.RunFrames(4, kTweenAnimationStep);
    EXPECT_NEAR(t.position().x, 2.0f, 1e-5f) << "half of the 4-unit path";
    EXPECT_NEAR(t.position().y, 0.0f, 1e-5f);
    test.RunFrames(3, kTweenAnimationStep);
    EXPECT_NEAR(t.position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(t.position().y, 0.5f, 1e-5f);
    test.RunFrames(1, kTweenAnimationStep);
    EXPECT_EQ(t.position(), glm::vec3(3, 1, 0));
    EXPECT_EQ(path->tween(), nullptr) << "auto-killed at its end";
}

TEST(TweenAnimationTest, ZeroDurationTweenJumpsAtTheNextUpdate) {
    TestEngine test;
    GameObject* object = nullptr;
    test.LoadScene([&](Scene& scene) { object = &scene.CreateGameObject("instant"); });
    // Even with no duration the call itself writes nothing; the move and OnComplete both come with
    // the next frame.
    auto tween = Tweens::LocalMove(object->transform(), {4, 5, 6}, 0.0f);
    bool completed = false;
    tween->OnComplete([&] { completed = true; });
    EXPECT_EQ(object->transform().localPosition(), glm::vec3(0));
    test.RunFrames(1, kTweenAnimationStep);
    EXPECT_EQ(object->transform().localPosition(), glm::vec3(4, 5, 6));
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace engine::testing
