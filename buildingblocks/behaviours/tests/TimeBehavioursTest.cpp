/*
 * Checks a once-a-second timer in its countdown, count-up and time-of-day modes, and a component
 * that turns elapsed time into a value along a curve. Listeners append ticks, values and end times
 * to the fixture's vectors; the tests advance game time frame by frame and compare what was
 * gathered. In the timer tests the wall clock is derived from game time, so nothing depends on the
 * real date or on the speed of the machine. Loops that build several behaviours share those
 * vectors, so they clear them at the start of a pass or read only the newest entry.
 */
#include "buildingblocks/behaviours/TimeBasedBehaviour.h"
#include "buildingblocks/behaviours/TimeToValueRemapper.h"

#include "engine/core/GameObject.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/storage/SaveFileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using Mode = TimeBasedBehaviour::CountingMode;

// 2026-12-27 23:59:58 UTC.
constexpr double kTwoSecondsToMidnight = 1798415998.0;

// One recorded tick: the game time in seconds at which it came and the value it carried.
struct Tick {
    double at;
    float value;
};

// The clock source and the save store are global and reach into this fixture, so TearDown must
// take both out before the members they use are gone.
class TimeBehavioursTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Times of day and dates are meant in UTC here, which keeps midnight 2 s away on any
        // machine; tzset makes the C library read the new TZ.
        setenv("TZ", "UTC", 1);
        tzset();
        folder = std::filesystem::temp_directory_path() /
                 ("jh-timebased-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left files behind. The test's name in the path keeps
        // tests from sharing a folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        saveFile = std::make_unique<engine::SaveFileStore>(folder / "SaveFile.json");
        SaveFileUtils::UseStore(saveFile.get());
        // The wall clock moves with the game clock from a fixed instant.
        AppClock::SetSource([this] { return wallStart + engine::Time::time(); });
        test.LoadScene([](engine::Scene&) {});
    }
    void TearDown() override {
        AppClock::SetSource({});
        // The store was handed over as a raw pointer, so it is withdrawn before the object behind
        // it is freed.
        SaveFileUtils::UseStore(nullptr);
        saveFile.reset();
        std::filesystem::remove_all(folder);
    }

    // A behaviour counting in `mode`, not yet started; its ticks and time-ups are recorded.
    TimeBasedBehaviour& Make(Mode mode, float duration) {
        engine::GameObject& object = engine::GameObject::Create("Count");
        // Kept inactive until mode, length and listeners are in place; Manual then leaves the
        // start to the test.
        object.SetActive(false);
        auto& behaviour = object.AddComponent<TimeBasedBehaviour>();
        behaviour.startTiming = TimeBasedBehaviour::StartTiming::Manual;
        behaviour.mode = mode;
        behaviour.duration = duration;
        behaviour.tick.Add([this](float value) { ticks.push_back({engine::Time::time(), value}); });
        behaviour.timesUp.Add([this] { timesUp.push_back(engine::Time::time()); });
        object.SetActive(true);
        return behaviour;
    }

    // Wall-clock seconds at game time 0. The clock source reads it on every call, so a test may
    // change it midway to make the clock jump while game time stands still.
    double wallStart = kTwoSecondsToMidnight;
    std::filesystem::path folder;
    std::unique_ptr<engine::SaveFileStore> saveFile;
    engine::testing::TestEngine test;
    std::vector<Tick> ticks;
    std::vector<double> timesUp;
};

// Ticks come one second apart, the first at the start itself, so a length of n whole seconds gives
// n + 1 ticks. The countdown of 1.5 passes 0.5 and goes on to -0.5, because it ends at the first
// tick that is not above zero.
TEST_F(TimeBehavioursTest, CountsWholeSecondsDownOrUpThenEndsForGood) {
    struct Case {
        const char* name;
        Mode mode;
        float duration;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"countdown 3", Mode::Countdown, 3.0f, {3, 2, 1, 0}},
        {"count-up 2", Mode::CountUp, 2.0f, {0, 1, 2}},
        {"countdown 1.5 ends just below 0", Mode::Countdown, 1.5f, {1.5f, 0.5f, -0.5f}},
    };
    // Behaviours of earlier passes stay in the scene. They have finished by then, so they add
    // nothing to the lists of the next case.
    for (const Case& c : cases) {
        ticks.clear();
        timesUp.clear();
        TimeBasedBehaviour& behaviour = Make(c.mode, c.duration);
        test.RunFrames(1);
        const double start = engine::Time::time();
        behaviour.StartCounting();
        // Six seconds at 60 frames per second, twice the longest case, so a surplus tick would
        // show in the count.
        test.RunFrames(60 * 6);
        ASSERT_EQ(ticks.size(), c.values.size()) << c.name;
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_FLOAT_EQ(ticks[i].value, c.values[i]) << c.name << " tick " << i;
            // Tick i is due i seconds after the start; 0.05 s allows for about three frames.
            EXPECT_NEAR(ticks[i].at - start, static_cast<double>(i), 0.05) << c.name << " tick " << i;
        }
        ASSERT_EQ(timesUp.size(), 1u) << c.name;
        // Both times are read from the game clock, so a difference this small means the same
        // frame.
        EXPECT_NEAR(timesUp[0], ticks.back().at, 1e-9) << c.name << ": at the last tick";
        behaviour.StartCounting();
        test.RunFrames(60 * 4);
        EXPECT_EQ(ticks.size(), c.values.size()) << c.name << ": a finished count does not start again";
        EXPECT_EQ(timesUp.size(), 1u) << c.name;
    }
}

// The fixed length of 100 lies far outside 2 to 4, so the first tick, which carries the full
// length, shows which of the two was used.
TEST_F(TimeBehavioursTest, ARandomLengthIsDrawnFromTheRange) {
    TimeBasedBehaviour& behaviour = Make(Mode::Countdown, 100.0f);
    behaviour.randomizeDuration = true;
    behaviour.minDuration = 2.0f;
    behaviour.maxDuration = 4.0f;
    behaviour.StartCounting();
    test.RunFrames(1);
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks[0].value, 2.0f);
    EXPECT_LE(ticks[0].value, 4.0f);
}

// From 23:59:58 to an end time of 00:00:00 the count runs 2, 1, 0 and then begins again with about
// 86400 s, a full day. The length comes from the clock, so the duration of 0 plays no part. The
// run of 3.5 s leaves room for the fourth tick.
TEST_F(TimeBehavioursTest, TheTwentyFourHourClockCountsToItsTimeOfDayAndStartsOver) {
    TimeBasedBehaviour& behaviour = Make(Mode::TwentyFourClock, 0.0f);
    behaviour.endTime = {0, 0, 0};
    behaviour.StartCounting();
    test.RunFrames(60 * 3 + 30);
    ASSERT_GE(ticks.size(), 4u);
    EXPECT_NEAR(ticks[0].value, 2.0f, 0.05f);
    EXPECT_NEAR(ticks[1].value, 1.0f, 0.05f);
    EXPECT_NEAR(ticks[2].value, 0.0f, 0.05f);
    ASSERT_EQ(timesUp.size(), 1u);
    EXPECT_NEAR(ticks[3].value, 86400.0f, 1.0f) << "a new count towards the next midnight";
    EXPECT_TRUE(behaviour.isCounting);
}

// From 22:59:58 to 23:30:00 it is 1802 s; after the wall clock jumps by 600 s, 1202 are left. No
// frame runs in between, so the new value can come only from the clock, and it is taken on the
// return, not on leaving.
TEST_F(TimeBehavioursTest, TheTwentyFourHourClockResumesFromTheTrueTimeLeftAfterTheBackground) {
    wallStart = kTwoSecondsToMidnight - 3600.0;  // 22:59:58
    TimeBasedBehaviour& behaviour = Make(Mode::TwentyFourClock, 0.0f);
    behaviour.endTime = {23, 30, 0};
    behaviour.StartCounting();
    test.RunFrames(1);
    EXPECT_NEAR(behaviour.currTime, 30 * 60 + 2, 0.1f);
    wallStart += 600.0;  // ten minutes in the background
    behaviour.OnAppPauseChanged(true);
    EXPECT_NEAR(behaviour.currTime, 30 * 60 + 2, 0.1f) << "going to the background changes nothing";
    behaviour.OnAppPauseChanged(false);
    EXPECT_NEAR(behaviour.currTime, 20 * 60 + 2, 0.1f);

    TimeBasedBehaviour& countdown = Make(Mode::Countdown, 30.0f);
    countdown.StartCounting();
    test.RunFrames(1);
    // After a single frame the countdown still stands at its full 30, as it moves in whole-second
    // steps.
    countdown.OnAppPauseChanged(false);
    EXPECT_FLOAT_EQ(countdown.currTime, 30.0f) << "other modes ignore the return";
}

// The start of 2026-12-28 is 2 s away, and a past date gives 0 rather than a negative length.
// Without a usable date the 7 s from Make stay in force and one error is logged.
TEST_F(TimeBehavioursTest, ASeasonalEndDateGivesTheLengthOrKeepsItWithAnError) {
    struct Case {
        const char* name;
        const char* endDate;  // nullptr: no provider
        float expectedFirstTick;
        const char* error;
    };
    // The app clock is 2026-12-27 23:59:58.
    const Case cases[] = {
        {"tomorrow", "2026-12-28", 2.0f, nullptr},
        {"already past", "2026-12-01", 0.0f, nullptr},
        {"no provider", nullptr, 7.0f, TimeBasedBehaviour::kMissingTimeProviderError},
        {"unparseable", "28/12/2026", 7.0f, "Unable to parse date 28/12/2026"},
    };
    for (const Case& c : cases) {
        ticks.clear();
        timesUp.clear();
        // The error counts below must cover this case alone.
        test.log().Clear();
        TimeBasedBehaviour& behaviour = Make(Mode::Countdown, 7.0f);
        behaviour.dynamicEndTime = true;
        if (c.endDate) {
            auto provider = std::make_shared<Expirable>();
            provider->startDate = "2026-01-01";
            provider->endDate = c.endDate;
            behaviour.timeProvider = provider;
        }
        behaviour.StartCounting();
        // No frame has run since StartCounting, so the first tick has to be sent from within that
        // call.
        ASSERT_FALSE(ticks.empty()) << c.name;
        EXPECT_NEAR(ticks[0].value, c.expectedFirstTick, 0.05f) << c.name;
        if (c.error) {
            EXPECT_EQ(test.log().Count(engine::LogLevel::Error, c.error), 1) << c.name;
        } else {
            EXPECT_EQ(test.log().Messages(engine::LogLevel::Error).size(), 0u) << c.name;
        }
        if (c.expectedFirstTick == 0.0f) {
            EXPECT_EQ(timesUp.size(), 1u) << c.name << ": time is up at once";
        }
        // A countdown of 7 s is still running here and would go on ticking into the lists of the
        // next case.
        engine::Destroy(&behaviour.gameObject());
        test.RunFrames(1);
    }
}

// Neither startTiming nor mode is set and StartCounting is not called, so the defaults must start
// a countdown by themselves. 70 frames are about 1.17 s, enough for the ticks 1 and 0.
TEST_F(TimeBehavioursTest, OnStartTimingCountsWithoutBeingAsked) {
    engine::GameObject& object = engine::GameObject::Create("Count");
    auto& behaviour = object.AddComponent<TimeBasedBehaviour>();
    behaviour.duration = 1.0f;
    behaviour.tick.Add([this](float value) { ticks.push_back({engine::Time::time(), value}); });
    test.RunFrames(70);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_FLOAT_EQ(ticks[1].value, 0.0f);
}

class RemapperTest : public ::testing::Test {
protected:
    RemapperTest() { test.LoadScene([](engine::Scene&) {}); }

    // Maps two seconds onto 10 to 20 and publishes at intervals of 0.5 s, so with a linear curve
    // one interval adds 2.5.
    TimeToValueRemapper& Make() {
        auto& remapper = engine::GameObject::Create("Remapper").AddComponent<TimeToValueRemapper>();
        remapper.duration = 2.0f;
        remapper.remapCurveZeroValue = 10.0f;
        remapper.remapCurveOneValue = 20.0f;
        remapper.enableRecurrentUpdate = true;
        remapper.updateInterval = 0.5f;
        remapper.onValueUpdate.Add([this](float value) { values.push_back(value); });
        remapper.onTimesUp.Add([this] { timesUp.push_back(engine::Time::time()); });
        return remapper;
    }

    engine::testing::TestEngine test;
    std::vector<float> values;
    std::vector<double> timesUp;
};

// The values 12.5, 15 and 17.5 come at 0.5, 1.0 and 1.5 s. At 1.5 s the test 2 > 1.5 + 0.5 fails
// and interval publishing stops, so the end value 20 arrives only with
// autoPublishValueWhenTimeEnds. onTimesUp comes either way.
TEST_F(RemapperTest, PublishesEveryIntervalWhileMoreThanOneIsLeftThenTheEnd) {
    for (bool autoPublish : {false, true}) {
        values.clear();
        timesUp.clear();
        TimeToValueRemapper& remapper = Make();
        remapper.autoPublishValueWhenTimeEnds = autoPublish;
        test.RunFrames(1, 0.125);
        const double start = engine::Time::time();
        remapper.StartRemapping();
        // Frames of an exact binary length, so the stop test (2 > time + 0.5) is not left to rounding.
        test.RunFrames(8 * 3, 0.125);
        ASSERT_EQ(values.size(), autoPublish ? 4u : 3u) << autoPublish;
        EXPECT_NEAR(values[0], 12.5f, 0.1f);
        EXPECT_NEAR(values[1], 15.0f, 0.1f);
        EXPECT_NEAR(values[2], 17.5f, 0.1f);
        if (autoPublish) {
            EXPECT_FLOAT_EQ(values[3], 20.0f);
        }
        ASSERT_EQ(timesUp.size(), 1u);
        EXPECT_NEAR(timesUp[0] - start, 2.0, 0.05);
        EXPECT_FALSE(remapper.isRemapping);
        engine::Destroy(&remapper.gameObject());
        test.RunFrames(1);
    }
}

TEST_F(RemapperTest, ARestartBeginsAtZeroWhileTheEarlierPublishingRunsOn) {
    TimeToValueRemapper& remapper = Make();
    remapper.StartRemapping();
    test.RunFrames(40);  // 0.67 s in: the first run has published 12.5
    ASSERT_EQ(values.size(), 1u);
    remapper.StartRemapping();
    // Checked before another frame runs: the restart itself resets the time, and 0 s maps to 10.
    EXPECT_FLOAT_EQ(remapper.currTime, 0.0f);
    EXPECT_FLOAT_EQ(remapper.GetCurrentValue(), 10.0f);
    test.RunFrames(60 * 3);
    // The second run's three publications, and the first run's that go on beside them.
    EXPECT_GE(values.size(), 1u + 3u + 1u);
    EXPECT_EQ(timesUp.size(), 1u) << "one end: the time was restarted before the first run's end";
}

// The time is divided by the duration of 2, sent through the curve and placed between 10 and 20.
// For the falling curve 0.5 s becomes 0.25, the curve gives 0.75, and 10 + 0.75 * 10 is 17.5.
TEST_F(RemapperTest, CurveAndRangeShapeTheValue) {
    struct Case {
        const char* name;
        ScalingCurve curve;
        float currTime;
        float expected;
    };
    const Case cases[] = {
        {"linear, before any start (-1 s): the curve held at its first key", ScalingCurve({{0, 0}, {1, 1}}), -1.0f, 10.0f},
        {"linear halfway", ScalingCurve({{0, 0}, {1, 1}}), 1.0f, 15.0f},
        {"past the end is the end", ScalingCurve({{0, 0}, {1, 1}}), 5.0f, 20.0f},
        {"falling curve", ScalingCurve({{0, 1}, {1, 0}}), 0.5f, 17.5f},
    };
    for (const Case& c : cases) {
        TimeToValueRemapper& remapper = Make();
        remapper.curve = c.curve;
        remapper.currTime = c.currTime;
        EXPECT_NEAR(remapper.GetCurrentValue(), c.expected, 1e-4f) << c.name;
        // Nothing was started and no frame runs, so the newest entry is the one this call sent.
        remapper.PublishCurrentValue();
        EXPECT_NEAR(values.back(), c.expected, 1e-4f) << c.name;
    }
}

// Dividing 0 s by a length of 0 would give NaN; the end value 20 is expected instead. It is
// published just once, so interval publishing, though enabled, adds nothing.
TEST_F(RemapperTest, ALengthOfZeroIsOverAtOnceWithoutANaN) {
    TimeToValueRemapper& remapper = Make();
    remapper.duration = 0.0f;
    remapper.autoPublishValueWhenTimeEnds = true;
    remapper.StartRemapping();
    test.RunFrames(2);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_FLOAT_EQ(values[0], 20.0f);
    EXPECT_EQ(timesUp.size(), 1u);
}

}  // namespace
}  // namespace Fizzmoor::Common
