/*
 * Checks when a Tracer emits points and how its trail objects come and go. The fixture puts one
 * tracer on a hand and records every emitted point; the tests then switch the trail on and off and
 * run frames of one physics step each, so times can be counted in frames. Trails are held through
 * Ref, which turns empty once the renderer is destroyed, and the tests use this to tell a removed
 * trail from one that has merely stopped.
 */
#include "minigames/spells/Tracer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/TrailRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::Spells {
namespace {

constexpr double kTracerStep = 0.02;  // one physics step a frame

class TracerTest : public ::testing::Test {
protected:
    TracerTest() {
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& hand = scene.CreateGameObject("Hand");
            hand.transform().SetPosition({1.0f, 2.0f, 0.0f});
            tracer = &hand.AddComponent<Tracer>();
            tracer->trailTemplate = engine::Prefab{"Trail", [](engine::GameObject& root) {
                root.AddComponent<engine::TrailRenderer>().startWidth = 0.4f;
            }};
            tracer->onPointEmitted.Add([this](glm::vec2 point) { points.push_back(point); });
        });
        engine.RunFrames(1, kTracerStep);
    }

    // Counts the trail objects by name, whether or not they still hold a renderer. That is how a
    // replaced trail and a removed one can be told apart.
    int TrailObjects() {
        int count = 0;
        for (engine::Transform* child : tracer->transform().children()) count += child->gameObject().name() == "Trail" ? 1 : 0;
        return count;
    }

    engine::testing::TestEngine engine;
    Tracer* tracer = nullptr;
    std::vector<glm::vec2> points;
};

TEST_F(TracerTest, EmitsNothingBeforeItsTrailIsActivatedThenEveryStep) {
    engine.RunFrames(5, kTracerStep);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(tracer->thickness(), 0.0f);
    tracer->ActivateTrail();
    ASSERT_EQ(points.size(), 1u) << "a point at once";
    EXPECT_EQ(points[0], glm::vec2(1.0f, 2.0f));
    ASSERT_TRUE(tracer->trail);
    EXPECT_EQ(&tracer->trail->transform().parent()->gameObject(), &tracer->gameObject());
    EXPECT_EQ(tracer->thickness(), 0.4f);
    tracer->transform().SetPosition({3.0f, -1.0f, 0.0f});
    // Four steps of 0.02 s are each longer than the default interval of 0.0025 s, so each gives
    // one point on top of the one from the activation.
    engine.RunFrames(4, kTracerStep);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points.back(), glm::vec2(3.0f, -1.0f));
}

TEST_F(TracerTest, KeepsTheIntervalBetweenPoints) {
    // After a point, 0.02 and 0.04 s are too early and 0.06 s is enough, so points come at steps
    // 3, 6 and 9 of the ten.
    tracer->emissionIntervalSeconds = 0.05f;
    tracer->ActivateTrail();
    engine.RunFrames(10, kTracerStep);  // 0.2 s: a point every third step
    EXPECT_EQ(points.size(), 1u + 3u);
}

TEST_F(TracerTest, DeactivatingStopsTheTrailAfterHalfASecondAndRemovesItAfterTwo) {
    tracer->ActivateTrail();
    engine::Ref<engine::TrailRenderer> trail = tracer->trail;
    tracer->DeActivateTrail();
    // 24 frames are 0.48 s and 26 are 0.52 s, on either side of the half second; 99 and 101 frames
    // do the same for the two seconds.
    engine.RunFrames(24, kTracerStep);
    EXPECT_TRUE(trail->emitting);
    engine.RunFrames(2, kTracerStep);
    EXPECT_FALSE(trail->emitting);
    engine.RunFrames(73, kTracerStep);
    EXPECT_TRUE(trail) << "1.98 s";
    engine.RunFrames(2, kTracerStep);
    EXPECT_FALSE(trail);
    EXPECT_FALSE(tracer->trail);
    EXPECT_EQ(TrailObjects(), 0);
    // With the trail already gone, both calls must simply do nothing.
    tracer->DisableTrailEmission();
    tracer->DestroyTrail();
}

TEST_F(TracerTest, ReactivatingReplacesTheTrailRenderer) {
    tracer->ActivateTrail();
    engine::Ref<engine::TrailRenderer> first = tracer->trail;
    engine.RunFrames(1, kTracerStep);
    tracer->ActivateTrail();
    engine.RunFrames(1, kTracerStep);
    EXPECT_FALSE(first);
    ASSERT_TRUE(tracer->trail);
    EXPECT_EQ(TrailObjects(), 2) << "the old trail's object is left in place";
}

// A trail put away and a new one made before the old one's removal: the new one stays.
TEST_F(TracerTest, ANewTrailOutlivesTheRemovalOfTheOldOne) {
    tracer->ActivateTrail();
    tracer->DeActivateTrail();
    // 0.6 s: the old trail has stopped emitting, but its removal at 2 s is still to come when the
    // new trail is made.
    engine.RunFrames(30, kTracerStep);
    tracer->ActivateTrail();
    engine::Ref<engine::TrailRenderer> fresh = tracer->trail;
    // Three more seconds take the test well past that removal.
    engine.RunFrames(150, kTracerStep);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->emitting);
    EXPECT_EQ(TrailObjects(), 1);
}

}  // namespace
}  // namespace Fizzmoor::Spells
