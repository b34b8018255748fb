/*
 * Tests behaviours that turn angles and distances into events, velocities, line widths and
 * rotations. Inputs are set through fields, transforms or a slider, and results are read from
 * public fields, from recorded event arguments or from the driven component. Behaviours that work
 * once a frame get one frame for each input, while the rotation helpers are also called directly.
 * Each test with a table builds its expected values from a small formula, so the rows serve as
 * worked examples of it.
 */
#include "buildingblocks/behaviours/DistanceMeasurer.h"
#include "buildingblocks/behaviours/DistanceScaling.h"
#include "buildingblocks/behaviours/Rotate.h"
#include "buildingblocks/behaviours/RotateTroughSlider.h"
#include "buildingblocks/behaviours/ZRotationStepEmitter.h"
#include "buildingblocks/behaviours/ZRotationVelocityActuator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <vector>

namespace Fizzmoor::Common {
namespace {

class RotationAndDistanceTest : public ::testing::Test {
protected:
    RotationAndDistanceTest() {
        engine::Physics2D::ResetSettings();
        // Without gravity, a vertical velocity set by a test keeps its value while frames run.
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        test.LoadScene([](engine::Scene&) {});
    }
    ~RotationAndDistanceTest() override { engine::Physics2D::ResetSettings(); }

    // A quaternion and its negative describe the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so this limit allows a difference
    // of about half a degree.
    static bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::fabs(glm::dot(a, b)) > 1.0f - 1e-5f; }

    engine::testing::TestEngine test;
};

// An angle fires when its size reaches the step of 5 and the cooldown of 1 s is over, or when its
// direction differs from that of the last event. Each event goes to the common list and to the
// list for its sign, which is why three lists are kept.
TEST_F(RotationAndDistanceTest, StepsFireOncePerCooldownAndAtOnceOnATurnOfDirection) {
    auto& emitter = engine::GameObject::Create("Steps").AddComponent<ZRotationStepEmitter>();
    emitter.cooldown = 1.0f;
    emitter.stepMagnitude = 5.0f;
    std::vector<float> all, positive, negative;
    emitter.onRotationEvent.Add([&all](float z) { all.push_back(z); });
    emitter.onRotationEventPositiveAngle.Add([&positive](float z) { positive.push_back(z); });
    emitter.onRotationEventNegativeAngle.Add([&negative](float z) { negative.push_back(z); });
    test.RunFrames(1);
    // The calls are 10 frames, about 0.17 s, apart. The 3 is too small, the 6 fires, and the 7 is
    // large enough but comes too soon after it.
    for (float z : {3.0f, 6.0f, 7.0f}) {
        emitter.UpdateRotation(z);
        test.RunFrames(10);
    }
    EXPECT_EQ(all, std::vector<float>({6.0f})) << "3 is below the step, 7 within the cooldown";
    // Still well within the second that began with 6, so only the change of sign can let this one
    // through.
    emitter.UpdateRotation(-6.0f);
    EXPECT_EQ(all, std::vector<float>({6.0f, -6.0f})) << "the direction changed";
    EXPECT_EQ(positive, std::vector<float>({6.0f}));
    EXPECT_EQ(negative, std::vector<float>({-6.0f}));
    // About 1.17 s, longer than the cooldown, so the next angle fires although it keeps the
    // direction.
    test.RunFrames(70);
    emitter.UpdateRotation(-8.0f);
    EXPECT_EQ(all.size(), 3u) << "after the cooldown";
}

// The output is the negated angle divided by speedFactor: 30 at factor 5 gives -6. The limits
// apply to the angle before the division, not to the result: 100 is cut to 20 and gives -4, and
// -100 is cut to -15 and gives 3.
TEST_F(RotationAndDistanceTest, TheActuatorTurnsAnAngleIntoAHorizontalVelocity) {
    struct Case {
        const char* name;
        float angle;
        bool limit;
        float factor;
        float expected;
    };
    const Case cases[] = {
        {"30 at factor 5", 30.0f, false, 5.0f, -6.0f},
        {"-10 at factor 5", -10.0f, false, 5.0f, 2.0f},
        {"100 limited to 20", 100.0f, true, 5.0f, -4.0f},
        {"-100 limited to -15", -100.0f, true, 5.0f, 3.0f},
        {"factor 0 stops instead of an infinite speed", 30.0f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        engine::GameObject& object = engine::GameObject::Create("Raft");
        auto& body = object.AddComponent<engine::Rigidbody2D>();
        auto& actuator = object.AddComponent<ZRotationVelocityActuator>();
        actuator.velocityTarget = &body;
        actuator.setVelocityLimit = c.limit;
        actuator.speedFactor = c.factor;
        actuator.minVelocity = -15.0f;
        actuator.maxVelocity = 20.0f;
        test.RunFrames(1);
        // The vertical part is not zero, so that replacing the whole velocity instead of x alone
        // would be noticed.
        body.SetVelocity({0.0f, 1.5f});
        // UpdateRotation works out the output; OnFrame then hands it to the body, so the two are
        // checked one after the other.
        actuator.UpdateRotation(c.angle);
        EXPECT_FLOAT_EQ(actuator.outputVelocity, c.expected) << c.name;
        actuator.OnFrame();
        EXPECT_FLOAT_EQ(body.velocity().x, c.expected) << c.name;
        EXPECT_FLOAT_EQ(body.velocity().y, 1.5f) << c.name << ": vertical kept";
        // The log is not emptied between cases, so the row with factor 0 must stay last: its error
        // would otherwise be counted in the rows after it.
        EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "speedFactor is 0"), c.factor == 0.0f ? 1 : 0) << c.name;
        engine::Destroy(&object);
        test.RunFrames(1);
    }
}

// The first measurement only sets the state, so starting beyond the threshold fires nothing. After
// that an event needs a change from not meeting the condition to meeting it. The threshold of 2
// itself counts as met for both operators: 1 then 2 fires for greater, 3 then 2 for less.
TEST_F(RotationAndDistanceTest, TheDistanceWatcherFiresOnlyOnACrossing) {
    using Op = DistanceMeasurer::ComparisonOperator;
    struct Case {
        const char* name;
        Op op;
        std::vector<float> distances;
        std::vector<float> fired;
    };
    const Case cases[] = {
        {"greater: 1, 3", Op::GreaterThan, {1, 3}, {3}},
        {"greater: 3, 1, 3", Op::GreaterThan, {3, 1, 3}, {3}},
        {"greater: starting at 3", Op::GreaterThan, {3, 3}, {}},
        {"greater: reaching exactly 2", Op::GreaterThan, {1, 2}, {2}},
        {"less: 3, 2", Op::LessThan, {3, 2}, {2}},
        {"less: starting at 1", Op::LessThan, {1, 1}, {}},
        {"less: 3, 1, 3, 1", Op::LessThan, {3, 1, 3, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        engine::GameObject& a = engine::GameObject::Create("A");
        engine::GameObject& b = engine::GameObject::Create("B");
        auto& watcher = a.AddComponent<DistanceMeasurer>();
        watcher.startPoint = &a;
        watcher.endPoint = &b;
        watcher.comparisonOperator = c.op;
        watcher.threshold = 2.0f;
        std::vector<float> fired;
        watcher.onPassThreshold.Add([&fired](float d) { fired.push_back(d); });
        // One frame for each distance, since the watcher takes its measurement once a frame. Two
        // distances set within the same frame would count as one.
        for (float d : c.distances) {
            b.transform().SetPosition({0.0f, d, 0.0f});
            test.RunFrames(1);
        }
        EXPECT_EQ(fired, c.fired) << c.name;
        engine::Destroy(&a);
        engine::Destroy(&b);
        test.RunFrames(1);
    }
}

TEST_F(RotationAndDistanceTest, TheDistanceWatcherMeasuresAlongItsDirectionAndHoldsDuringTheCooldown) {
    using Dir = DistanceMeasurer::MeasurementDirection;
    engine::GameObject& a = engine::GameObject::Create("A");
    engine::GameObject& b = engine::GameObject::Create("B");
    auto& watcher = a.AddComponent<DistanceMeasurer>();
    watcher.startPoint = &a;
    watcher.endPoint = &b;
    watcher.threshold = 2.0f;
    watcher.eventCooldown = 1.0f;
    std::vector<float> fired;
    watcher.onPassThreshold.Add([&fired](float d) { fired.push_back(d); });
    // Only x is compared with the threshold, yet all three magnitudes are still filled in: for (1,
    // 5) the full one is the root of 1 + 25.
    watcher.measurementDirection = Dir::XOnly;
    b.transform().SetPosition({1.0f, 5.0f, 0.0f});
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(watcher.xMagnitude, 1.0f);
    EXPECT_FLOAT_EQ(watcher.yMagnitude, 5.0f);
    EXPECT_NEAR(watcher.magnitude, std::sqrt(26.0f), 1e-5f);
    EXPECT_TRUE(fired.empty()) << "x 1 is inside, whatever y is";
    b.transform().SetPosition({3.0f, 5.0f, 0.0f});
    test.RunFrames(1);
    EXPECT_EQ(fired, std::vector<float>({3.0f}));
    b.transform().SetPosition({1.0f, 5.0f, 0.0f});
    // The dip to 1 and the return to 3 take two frames, well within the second that follows the
    // event. The state is held during that time, so the dip leaves no trace and the return is no
    // crossing.
    test.RunFrames(1);
    b.transform().SetPosition({3.0f, 5.0f, 0.0f});
    test.RunFrames(1);
    EXPECT_EQ(fired.size(), 1u) << "the dip happened during the cooldown, so no crossing";
    EXPECT_EQ(watcher.state, DistanceMeasurer::DistanceState::OutsideRange);
    watcher.comparisonOperator = static_cast<DistanceMeasurer::ComparisonOperator>(5);
    // Comparisons are held until the cooldown ends, so the unknown operator is only met after more
    // than a second. The error may then repeat from frame to frame, hence a minimum count and not
    // an exact one.
    test.RunFrames(70);
    EXPECT_GE(test.log().Count(engine::LogLevel::Error, "comparison operator 5"), 1) << "an unknown operator is an error";
}

TEST_F(RotationAndDistanceTest, TheLineWidensWithDistance) {
    struct Case {
        const char* name;
        float distance;
        float normalized;
        float size;
    };
    // initial 0.5, amount 0.25, min 1, max 2.
    const Case cases[] = {
        {"at 4: twice the maximum, not clamped", 4.0f, 2.0f, 1.0f},
        {"at 1.5", 1.5f, 0.75f, 0.6875f},
        {"nearer than the minimum", 0.5f, 0.0f, 0.5f},
    };
    engine::GameObject& self = engine::GameObject::Create("Self");
    engine::GameObject& line = engine::GameObject::Create("Line");
    // This width must be set before the first frame, because the behaviour takes its start size
    // from the line when it starts.
    line.AddComponent<engine::LineRenderer>().SetWidth(0.5f);
    auto& scaling = self.AddComponent<DistanceScaling>();
    scaling.renderObject = &line;
    scaling.minDistance = 1.0f;
    scaling.maxDistance = 2.0f;
    scaling.scalingAmount = 0.25f;
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(scaling.initialSize, 0.5f);
    for (const Case& c : cases) {
        line.transform().SetPosition({c.distance, 0.0f, 0.0f});
        test.RunFrames(1);
        EXPECT_FLOAT_EQ(scaling.normalizedDistance, c.normalized) << c.name;
        EXPECT_FLOAT_EQ(scaling.scaledSize, c.size) << c.name;
        EXPECT_FLOAT_EQ(line.GetComponent<engine::LineRenderer>()->startWidth, c.size) << c.name;
    }
    // A maximum of 0 would make the width infinite: the line keeps its start size.
    scaling.maxDistance = 0.0f;
    line.transform().SetPosition({3.0f, 0.0f, 0.0f});
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(line.GetComponent<engine::LineRenderer>()->startWidth, 0.5f);
}

// A turn in the object's own space is multiplied on the right of the start rotation, a turn in
// world space on the left. The start is turned about z so that the two orders give different
// results; from an unturned start they would be equal.
TEST_F(RotationAndDistanceTest, RotateTurnsBySpeedTimesTheStepInItsSpace) {
    struct Case {
        const char* name;
        Rotate::Space space;
        float step;  // 0: the argument-less step of 1
        glm::quat expected;
    };
    // The object starts turned 90 degrees about z; speed (0, 30, 0).
    const glm::quat start = engine::EulerToQuat({0.0f, 0.0f, 90.0f});
    const Case cases[] = {
        {"self, unit step", Rotate::Space::Self, 0.0f, start * engine::EulerToQuat({0.0f, 30.0f, 0.0f})},
        {"self, half step", Rotate::Space::Self, 0.5f, start * engine::EulerToQuat({0.0f, 15.0f, 0.0f})},
        {"world, unit step", Rotate::Space::World, 0.0f, engine::EulerToQuat({0.0f, 30.0f, 0.0f}) * start},
    };
    for (const Case& c : cases) {
        engine::GameObject& object = engine::GameObject::Create("Spinner");
        object.transform().SetRotation(start);
        auto& rotate = object.AddComponent<Rotate>();
        rotate.speed = {0.0f, 30.0f, 0.0f};
        rotate.space = c.space;
        if (c.step == 0.0f) {
            rotate.ApplyRotation();
        } else {
            // Of the four arguments only the last scales the turn here: 30 x 0.5 = 15 degrees. The
            // other three have no part in the expected value.
            rotate.ApplyRotation(1.0f, 10.0f, 0.1f, c.step);
        }
        EXPECT_TRUE(SameRotation(object.transform().rotation(), c.expected)) << c.name;
        EXPECT_FLOAT_EQ(rotate.currentUpdateSpeed.y, 30.0f * (c.step == 0.0f ? 1.0f : c.step)) << c.name;
        engine::Destroy(&object);
    }
}

TEST_F(RotationAndDistanceTest, TheSliderRotationSettlesOnItsTargetAndRemembersTheDirection) {
    engine::GameObject& sliderObject = engine::GameObject::Create("Slider");
    auto& slider = sliderObject.AddComponent<engine::ui::Slider>();
    engine::GameObject& object = engine::GameObject::Create("Dial");
    auto& dial = object.AddComponent<RotateTroughSlider>();
    dial.slider = &slider;
    dial.normalized = true;
    dial.minRotation = {0.0f, 0.0f, 0.0f};
    dial.maxRotation = {0.0f, 0.0f, 90.0f};
    dial.rotationSpeed = 720.0f;  // k = 0.2 at 60 Hz: a fifth of the gap and 0.2 degrees a frame
    // Lets the dial settle on the slider's first value, so that the next change is the only one it
    // sees.
    test.RunFrames(5);
    slider.SetValue(0.5f);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(dial.rotationDirection, 1.0f);
    // Half of the range from 0 to 90. The target jumps there at once, while the object itself
    // follows over several frames.
    EXPECT_FLOAT_EQ(dial.targetRotation.z, 45.0f);
    // The gap of 45 degrees loses a fifth of itself and 0.2 more each frame, so it closes after
    // about 18 frames. The fixed part is what ends the approach; a fifth of the gap alone would
    // never quite reach 0.
    test.RunFrames(60);
    EXPECT_TRUE(SameRotation(object.transform().rotation(), engine::EulerToQuat({0.0f, 0.0f, 45.0f})));
    EXPECT_FLOAT_EQ(dial.rotationDirection, 0.0f) << "decayed while the slider rested";
    // The slider now falls, so the direction must change sign, starting from the 0 it had decayed
    // to.
    slider.SetValue(0.25f);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(dial.rotationDirection, -1.0f);
}

}  // namespace
}  // namespace Fizzmoor::Common
