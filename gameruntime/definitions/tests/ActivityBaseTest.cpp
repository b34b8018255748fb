/*
 * Covers what a game definition does once it is in memory: its defaults, text fallbacks, random
 * weight, analytics properties, and the signals for video recording and thumbnails. The fixture
 * gives each test its own preference store and a fake device, which the tests set before asking
 * the definition for a value that depends on them. The signal tests subscribe a counter, feed in
 * values or score changes, and compare the running count. Thumbnail tests also need a loaded scene
 * and frames that are run by hand, because captures are delivered later than the change that
 * causes them.
 */
#include "engine/core/GameObject.h"
#include "engine/reactive/Subject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "platform/devicestatus/FakeDeviceStatus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace Fizzmoor::Common {
namespace {

using Condition = ActivityBase::VideoRecordingCondition;
using Timing = ActivityBase::ThumbnailCaptureTiming;

// Replaces the process-wide preference store and device status for the length of one test. Both
// are global, so TearDown has to detach them again before the next test or fixture runs.
class ActivityBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name together keep apart both parallel processes and the tests
        // within one process.
        folder = std::filesystem::temp_directory_path() /
                 ("jh-activity-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        prefs = std::make_unique<engine::PreferenceStore>(folder / "prefs.sqlite");
        PlayerPrefsStore::UseStore(prefs.get());
        device = std::make_shared<platform::FakeDeviceStatus>();
        platform::IDeviceStatus::SetCurrent(device);
    }
    void TearDown() override {
        // The static store holds a plain pointer to the object owned by `prefs`, so it is detached
        // before that object is destroyed. The folder goes last, after the database file in it has
        // been closed.
        PlayerPrefsStore::UseStore(nullptr);
        platform::IDeviceStatus::SetCurrent(nullptr);
        prefs.reset();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::unique_ptr<engine::PreferenceStore> prefs;
    std::shared_ptr<platform::FakeDeviceStatus> device;
};

TEST_F(ActivityBaseTest, NewDefinitionHasTheDefaultsOfANewAsset) {
    ActivityBase activity;
    EXPECT_FLOAT_EQ(activity.defaultWeight, 1.0f);
    EXPECT_FALSE(activity.hasSpecialBoost);
    EXPECT_EQ(activity.boostUntilVersion, "1.0");
    EXPECT_FLOAT_EQ(activity.boostWeight, 2.0f);
    EXPECT_FLOAT_EQ(activity.perPlayDecreaseRate, 0.8f);
    EXPECT_FLOAT_EQ(activity.perIdleIncreaseRate, 0.2f);
    EXPECT_TRUE(activity.enableTimeLimit);
    EXPECT_FALSE(activity.overrideMetagameTimeLimit);
    EXPECT_FALSE(activity.enableMaxScoreLimit);
    EXPECT_FALSE(activity.enableMinScoreLimit);
    EXPECT_EQ(activity.conditionOperator, ActivityBase::ConditionOperator::Or);
    ASSERT_EQ(activity.videoRecordingConditions.size(), 1u);
    EXPECT_EQ(activity.videoRecordingConditions[0].conditionType, Condition::ConditionType::Time);
    EXPECT_EQ(activity.videoRecordingConditions[0].startDelay, 15);
    EXPECT_FLOAT_EQ(activity.recordingDelay, 0.0f);
    EXPECT_FLOAT_EQ(activity.minVideoDuration, 2.5f);
    EXPECT_FLOAT_EQ(activity.maxVideoDuration, 6.0f);
    EXPECT_EQ(activity.thumbnailCaptureTiming, Timing::PositiveScore);
    EXPECT_FLOAT_EQ(activity.captureCooldown, 5.0f);
    // These two are the signals themselves, not flags: they must exist from construction, since
    // other code subscribes through them.
    EXPECT_TRUE(activity.doThumbnailCapture);
    EXPECT_TRUE(activity.shouldStartVideoRecording);
}

TEST_F(ActivityBaseTest, NamesAndTextsFallBackInOrder) {
    ActivityBase activity;
    activity.id = GameId::FirstToFive;
    // With no localised name, the text is the display name of the id, "Quick Match", and not the
    // member name FirstToFive.
    EXPECT_EQ(activity.name(), "Quick Match");
    activity.localizedName = "Partie rapide";
    EXPECT_EQ(activity.name(), "Partie rapide");

    EXPECT_EQ(activity.GetShortRuleText(), "Please provide short rule for the game.");
    // The steps go from the weakest source to the strongest, and the earlier texts stay set, so
    // each expectation shows that the newer source wins over them.
    activity.shortRule = "Break your blocks";
    EXPECT_EQ(activity.GetShortRuleText(), "Break your blocks");
    activity.localizedShortRule = "Casse tes blocs";
    EXPECT_EQ(activity.GetShortRuleText(), "Casse tes blocs");

    activity.videoNotes = {"plain"};
    EXPECT_EQ(activity.GetVideoNotes(), std::vector<std::string>{"plain"});
    activity.localizedVideoNotes = {"localised"};
    EXPECT_EQ(activity.GetVideoNotes(), std::vector<std::string>{"localised"});
}

// The expected weights are the defaults, 2.0 with the boost and 1.0 without. Versions compare
// number by number: 1.10.0 is newer than 1.2.0 because 10 is above 2, whereas comparing as text
// would put it first and keep the boost. In the last case the app is older than 9.0, so only the
// flag turns the boost off.
TEST_F(ActivityBaseTest, BoostAppliesUpToAndIncludingItsVersion) {
    struct Case {
        const char* name;
        bool hasBoost;
        const char* until;
        const char* appVersion;
        float expected;
    };
    const Case cases[] = {
        {"equal version", true, "1.2.0", "1.2.0", 2.0f},
        {"older app", true, "1.2.0", "1.1.9", 2.0f},
        {"newer app", true, "1.2.0", "1.10.0", 1.0f},
        {"short form equal", true, "1.2", "1.2.0", 2.0f},
        {"no boost", false, "9.0", "1.0.0", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityBase activity;
        activity.hasSpecialBoost = c.hasBoost;
        activity.boostUntilVersion = c.until;
        device->version = c.appVersion;
        EXPECT_FLOAT_EQ(activity.randomnessWeight(), c.expected);
    }
}

TEST_F(ActivityBaseTest, AnalyticsGameIdCarriesAStoredPlayerCount) {
    ActivityBase activity;
    activity.id = GameId::EggDrop;
    // A stored count of 0 is treated as no count: the id gets no suffix and the property is left
    // out. With 2 stored, the id becomes "EggDrop2P".
    PlayerPrefsStore::SetFlexiblePlayerSettings({{GameId::EggDrop, 0}});
    auto plain = activity.analyticsProperties().json();
    EXPECT_EQ(plain["game_id"], "EggDrop");
    EXPECT_EQ(plain["game_name"], "Ruv Uvez");
    EXPECT_FALSE(plain.contains("num_of_players"));

    PlayerPrefsStore::SetFlexiblePlayerSettings({{GameId::EggDrop, 2}});
    auto counted = activity.analyticsProperties().json();
    EXPECT_EQ(counted["game_id"], "EggDrop2P");
    EXPECT_EQ(counted["num_of_players"], 2);
}

TEST_F(ActivityBaseTest, HighlightConditionsCombineAndStayFulfilled) {
    using Type = Condition::ConditionType;
    using Mechanism = Condition::ScoreUpdateMechanism;
    // One call to the check, and the total number of start signals expected after it, not the
    // number caused by it alone.
    struct Step {
        Type type;
        int value;
        int startsSoFar;
    };
    struct Case {
        const char* name;
        ActivityBase::ConditionOperator op;
        std::vector<Condition> conditions;
        std::vector<Step> steps;
    };
    // The second value is the start delay and the fourth the target score, so `time15` needs a
    // time of 15 and `score10` a score of 10.
    const Condition time15{Type::Time, 15, Mechanism::Increment, 0, false};
    const Condition score10{Type::Score, 0, Mechanism::Increment, 10, false};
    const Condition drop3{Type::Score, 0, Mechanism::Decrement, 3, false};
    // In the first case 14 is too early, 15 publishes, and both later calls publish again, even
    // the score call that no condition tests. In the second, a score of 10 is remembered although
    // the score then falls to 2, so time 15 completes the pair. In the third, the target 3 is
    // below 4 and does not fire, then equals 3 and does.
    const Case cases[] = {
        {"or: time reached publishes on every later call", ActivityBase::ConditionOperator::Or, {time15},
         {{Type::Time, 14, 0}, {Type::Time, 15, 1}, {Type::Time, 16, 2}, {Type::Score, 0, 3}}},
        {"and: both must have held, not at once", ActivityBase::ConditionOperator::And, {time15, score10},
         {{Type::Score, 10, 0}, {Type::Score, 2, 0}, {Type::Time, 15, 1}, {Type::Time, 16, 2}}},
        {"decrement: target at or above the value", ActivityBase::ConditionOperator::Or, {drop3},
         {{Type::Score, 4, 0}, {Type::Score, 3, 1}}},
        {"a condition of the other type is not tested", ActivityBase::ConditionOperator::Or, {score10},
         {{Type::Time, 100, 0}, {Type::Score, 9, 0}, {Type::Score, 11, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityBase activity;
        activity.conditionOperator = c.op;
        // The activity gets its own copy, so conditions fulfilled in one case do not carry over to
        // the next, and the shared constants stay unchanged.
        activity.videoRecordingConditions = c.conditions;
        int starts = 0;
        engine::CancellationSource lifetime;
        activity.shouldStartVideoRecording->Subscribe([&starts](const ActivityBase::Unit&) { ++starts; },
                                                      lifetime.Token());
        for (const Step& step : c.steps) {
            activity.CheckVideoRecordingCondition(step.type, step.value);
            EXPECT_EQ(starts, step.startsSoFar) << "after value " << step.value;
        }
        // The callback refers to the local `starts`, so the subscription is ended before that
        // variable goes out of scope.
        lifetime.Cancel();
    }
}

TEST_F(ActivityBaseTest, UnknownOperatorIsAnError) {
    ActivityBase activity;
    // No operator has the value 7. The time of 20 passed below meets the default condition of 15,
    // so the operator is what makes the call fail.
    activity.conditionOperator = static_cast<ActivityBase::ConditionOperator>(7);
    EXPECT_THROW(activity.CheckVideoRecordingCondition(Condition::ConditionType::Time, 20), std::out_of_range);
}

// A scene component reporting signed changes, as the one-score HUD and the health controller do.
class FakeTimingSource : public engine::Component, public ActivityBase::ThumbnailTimingSource {
public:
    Kind kind = Kind::Score;
    // Outlives the component, so a test can emit after destroying it.
    std::shared_ptr<engine::Subject<int>> deltas = std::make_shared<engine::Subject<int>>();
    Kind thumbnailTimingKind() const override { return kind; }
    engine::Observable<int> thumbnailTimingDeltas() const override { return deltas->AsObservable(); }
};

TEST_F(ActivityBaseTest, ThumbnailTimingThrottlesMapsAndDelaysTwoFrames) {
    engine::testing::TestEngine engine;
    // The scene owns both components; these pointers are filled while it loads and are valid only
    // until the component is destroyed.
    FakeTimingSource* score = nullptr;
    FakeTimingSource* health = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        score = &scene.CreateGameObject("Score").AddComponent<FakeTimingSource>();
        health = &scene.CreateGameObject("Health").AddComponent<FakeTimingSource>();
        health->kind = ActivityBase::ThumbnailTimingSource::Kind::Health;
    });
    ActivityBase activity;
    activity.thumbnailCaptureTiming = Timing::PositiveScore | Timing::LoseHealth;
    activity.captureCooldown = 5.0f;
    int captures = 0;
    engine::CancellationSource lifetime;
    activity.doThumbnailCapture->Subscribe([&captures](const ActivityBase::Unit&) { ++captures; }, lifetime.Token());
    // Has to follow the scene load and the subscription: the activity is not handed the sources
    // but finds them in the scene.
    activity.SetupThumbnailCaptureTiming();

    score->deltas->OnNext(3);
    EXPECT_EQ(captures, 0);
    engine.RunFrames(1);
    EXPECT_EQ(captures, 0) << "delivered two frames later, not one";
    engine.RunFrames(1);
    EXPECT_EQ(captures, 1);

    score->deltas->OnNext(4);  // inside the cooldown
    engine.RunFrames(3);
    EXPECT_EQ(captures, 1);

    // 300 frames of 1/60 second are 5 seconds, the whole cooldown, in addition to the frames
    // already run since the first change.
    engine.RunFrames(300, 1.0 / 60.0);  // past the cooldown
    score->deltas->OnNext(-2);  // NegativeScore is not asked for, and it uses up the next window
    engine.RunFrames(3);
    EXPECT_EQ(captures, 1);

    health->deltas->OnNext(1);  // GainHealth is not asked for
    engine.RunFrames(3);
    EXPECT_EQ(captures, 1);
    // Waits out another cooldown, so that a window opened by the gain above can't be what hides
    // the loss below.
    engine.RunFrames(300, 1.0 / 60.0);
    health->deltas->OnNext(-1);
    engine.RunFrames(2);
    EXPECT_EQ(captures, 2);

    // A destroyed source is no longer listened to.
    engine.RunFrames(300, 1.0 / 60.0);
    // The copy keeps the subject alive for the checks below, since `score` must not be used once
    // the component is gone.
    std::shared_ptr<engine::Subject<int>> scoreDeltas = score->deltas;
    engine::Destroy(score);
    // Destruction and the end of the subscription are given one frame to take effect.
    engine.RunFrames(1);
    EXPECT_FALSE(scoreDeltas->HasObservers());
    // A positive change outside the cooldown would normally be captured, so the unchanged count is
    // due to the ended subscription.
    scoreDeltas->OnNext(5);
    engine.RunFrames(3);
    EXPECT_EQ(captures, 2);
    lifetime.Cancel();
}

TEST_F(ActivityBaseTest, ThumbnailTimingWithoutSourcesDoesNothing) {
    engine::testing::TestEngine engine;
    engine.LoadScene([](engine::Scene& scene) { scene.CreateGameObject("Empty"); });
    ActivityBase activity;
    EXPECT_NO_THROW(activity.SetupThumbnailCaptureTiming());
    // Runs past the delay of two frames, so that work put off by the setup would also show up
    // here.
    engine.RunFrames(3);
}

}  // namespace
}  // namespace Fizzmoor::Common
