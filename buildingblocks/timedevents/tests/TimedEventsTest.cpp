/*
 * Runs the event components in a test engine with simulated frames and counts what their listeners
 * receive. Each test builds its component on an inactive object, sets it up, and activates it only
 * then, so that the early hooks already see the settings and listeners. Time moves on through
 * RunFrames, which makes delays countable in frames of 1/60 s.
 */
#include "buildingblocks/timedevents/FireEventAfterDelay.h"
#include "buildingblocks/timedevents/FireEventOnEnable.h"
#include "buildingblocks/timedevents/FireEventOnKeyDown.h"
#include "buildingblocks/timedevents/FireEventOnPositionAndRotation.h"
#include "buildingblocks/timedevents/FireEventsWithinTimeframe.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::Common {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class TimedEventsTest : public ::testing::Test {
protected:
    TimedEventsTest() { test.LoadScene([](engine::Scene&) {}); }

    // The object is inactive before the component is added, which holds back its activation until
    // the test has set the fields and added listeners.
    template <class T>
    T& Make() {
        engine::GameObject& object = engine::GameObject::Create("Events");
        object.SetActive(false);
        return object.AddComponent<T>();
    }

    engine::testing::TestEngine test;
};

// With a delay of 0.5 s and a maximum of 3, the firings fall near 0.5, 1.0 and 1.5 s after
// activation. The 240 frames last 4 s, long enough for a fourth firing to show up if the limit
// failed.
TEST_F(TimedEventsTest, ADelayedLimitedUpdateFiresThreeTimesThenSwitchesOff) {
    auto& events = Make<FireEventsWithinTimeframe>();
    events.delayBetweenTriggers = 0.5f;
    events.maximumAmountOfTimesTriggered = 3;
    std::vector<double> fired;
    int maximum = 0;
    events.triggeredWithinTimeframe.Add([&fired](float scale, float time, float delta, float) {
        EXPECT_FLOAT_EQ(scale, 1.0f);
        EXPECT_NEAR(delta, kFrame, 1e-5);
        fired.push_back(time);
    });
    events.onMaximumExecution.Add([&maximum] { ++maximum; });
    test.RunFrames(1);
    const double activated = engine::Time::time();
    events.gameObject().SetActive(true);
    test.RunFrames(240, kFrame);
    ASSERT_EQ(fired.size(), 3u);
    for (size_t i = 0; i < fired.size(); ++i) {
        // Each firing waits for the first frame past its time, and the next delay counts from that
        // frame, so lateness can add up to about three frames, or 0.05 s.
        EXPECT_NEAR(fired[i] - activated, 0.5 * static_cast<double>(i + 1), 0.05) << i;
    }
    EXPECT_EQ(maximum, 1);
    EXPECT_FALSE(events.enabled());
    // Reset clears the count and the delay but does not switch the component on again, hence the
    // separate SetEnabled.
    events.Reset();
    events.SetEnabled(true);
    // 40 frames last 0.67 s. Exactly one more firing shows that enabling restarts the 0.5 s delay,
    // since without that it would fire at once and again after about 0.5 s.
    test.RunFrames(40, kFrame);
    EXPECT_EQ(fired.size(), 4u) << "counting again after a reset";
}

// With a maximum of 0 the count still grows but is compared with nothing, so onMaximumExecution
// stays silent.
TEST_F(TimedEventsTest, WithoutALimitItFiresEveryFrame) {
    auto& events = Make<FireEventsWithinTimeframe>();
    int fired = 0;
    int maximum = 0;
    events.triggeredWithinTimeframe.Add([&fired](float, float, float, float) { ++fired; });
    events.onMaximumExecution.Add([&maximum] { ++maximum; });
    events.gameObject().SetActive(true);
    test.RunFrames(100, kFrame);
    // One frame of the 100 may pass without a firing.
    EXPECT_GE(fired, 99);
    EXPECT_EQ(maximum, 0);
}

TEST_F(TimedEventsTest, EachHookFiresOnlyForItsOwnTimeframe) {
    using T = FireEventsWithinTimeframe::Timeframe;
    // Both counts are totals since the start of the case, so their difference is what the
    // deactivation alone should add: 1 for onDisable and 0 for the others.
    struct Case {
        T timeframe;
        int afterActivation;
        int afterDeactivation;
        float delta;
    };
    const Case cases[] = {
        {T::onAwake, 1, 1, static_cast<float>(kFrame)},
        {T::onEnable, 1, 1, static_cast<float>(kFrame)},
        {T::onStart, 1, 1, static_cast<float>(kFrame)},
        {T::onDisable, 0, 1, static_cast<float>(kFrame)},
        {T::onFixedUpdate, 2, 2, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.timeframe));
        auto& events = Make<FireEventsWithinTimeframe>();
        events.timeframe = c.timeframe;
        int fired = 0;
        float lastDelta = 0.0f;
        events.triggeredWithinTimeframe.Add([&](float, float, float delta, float) {
            ++fired;
            lastDelta = delta;
        });
        events.gameObject().SetActive(true);
        test.RunFrames(3, kFrame);  // 0.05 s: two fixed steps, or three with the step phase of earlier cases
        // Only fixed steps depend on the phase left by earlier cases, so the other hooks must
        // match exactly.
        const int slack = c.timeframe == T::onFixedUpdate ? 1 : 0;
        EXPECT_NEAR(fired, c.afterActivation, slack);
        const int before = fired;
        events.gameObject().SetActive(false);
        EXPECT_EQ(fired - before, c.afterDeactivation - c.afterActivation);
        // onAwake and onEnable fire inside SetActive, before this case has run a frame of known
        // length, so their delta is not checked.
        if (fired > 0 && c.timeframe != T::onAwake && c.timeframe != T::onEnable) EXPECT_NEAR(lastDelta, c.delta, 1e-5f);
    }
}

// Activation sets the next allowed time to 0.2 s ahead before it tries to fire, so the attempt is
// refused, while a forced call passes the limits.
TEST_F(TimedEventsTest, AWithDelayOnEnableFiringIsRefused) {
    auto& events = Make<FireEventsWithinTimeframe>();
    events.timeframe = FireEventsWithinTimeframe::Timeframe::onEnable;
    events.delayBetweenTriggers = 0.2f;
    int fired = 0;
    events.triggeredWithinTimeframe.Add([&fired](float, float, float, float) { ++fired; });
    events.gameObject().SetActive(true);
    EXPECT_EQ(fired, 0);
    events.FireEvents(true);
    EXPECT_EQ(fired, 1) << "forced";
}

// The second call comes after 60 frames, or 1 s, and starts the 2 s anew, so the single firing is
// due at 3 s. A wait left over from the first call would show up as a second entry.
TEST_F(TimedEventsTest, ANewCallRestartsTheDelayAndZeroFiresAtOnce) {
    auto& later = Make<FireEventAfterDelay>();
    later.delay = 2.0f;
    later.gameObject().SetActive(true);
    std::vector<double> fired;
    later.TriggeredEvents.Add([&fired] { fired.push_back(engine::Time::time()); });
    test.RunFrames(1);
    const double start = engine::Time::time();
    later.FireEvents();
    test.RunFrames(60, kFrame);
    later.FireEvents();
    test.RunFrames(300, kFrame);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0] - start, 3.0, 0.03);
    later.delay = 0.0f;
    // No frame runs between this call and the check, because a delay of 0 fires before the
    // coroutine first suspends.
    later.FireEvents();
    EXPECT_EQ(fired.size(), 2u) << "in the same frame";
}

// The parent is shifted by 10 along x but not rotated, so only the position tells the two spaces
// apart: (1, 2, 0) locally and (11, 2, 0) in the world.
TEST_F(TimedEventsTest, PositionAndRotationInLocalOrWorldSpace) {
    engine::GameObject& parent = engine::GameObject::Create("Parent");
    parent.transform().SetPosition({10, 0, 0});
    engine::GameObject& child = engine::GameObject::Create("Child", &parent);
    child.transform().SetLocalPosition({1, 2, 0});
    child.transform().SetLocalEulerAngles({0, 0, 30});
    auto& events = Make<FireEventOnPositionAndRotation>();
    events.referenceOverride = &child;
    events.gameObject().SetActive(true);
    glm::vec3 got{0.0f};
    engine::GameObject* reference = nullptr;
    events.triggeredEvents.Add([&](engine::GameObject* r, glm::vec3 position, glm::quat) {
        reference = r;
        got = position;
    });
    events.coordinatesSpace = FireEventOnPositionAndRotation::CoordinatesSpace::Local;
    events.FireEvents();
    EXPECT_EQ(reference, &child);
    EXPECT_EQ(got, glm::vec3(1, 2, 0));
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(events.eventRotation).z), 30.0f, 1e-3f);
    events.coordinatesSpace = FireEventOnPositionAndRotation::CoordinatesSpace::World;
    events.FireEvents();
    EXPECT_EQ(got, glm::vec3(11, 2, 0));
}

// Two activations with a deactivation between them count as 2, and one key press followed by three
// frames counts as 1, because only the frame in which the key goes down fires.
TEST_F(TimedEventsTest, EnableAndKeyEventsFireWhenTheirMomentComes) {
    auto& onEnable = Make<FireEventOnEnable>();
    auto& onKey = Make<FireEventOnKeyDown>();
    onKey.triggeringKey = engine::KeyCode::Space;
    int enabled = 0;
    int keys = 0;
    onEnable.triggeredEvents.Add([&enabled] { ++enabled; });
    onKey.triggeredEvent.Add([&keys] { ++keys; });
    onEnable.gameObject().SetActive(true);
    onEnable.gameObject().SetActive(false);
    onEnable.gameObject().SetActive(true);
    onKey.gameObject().SetActive(true);
    test.RunFrames(1);
    test.PressKey(engine::KeyCode::Space);
    test.RunFrames(3);
    EXPECT_EQ(enabled, 2);
    EXPECT_EQ(keys, 1);
}

}  // namespace
}  // namespace Fizzmoor::Common
