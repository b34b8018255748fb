/*
 * Checks the quality ladder, the frame-rate meter and the local override against a real preference
 * file and the engine's global quality values. Tests build an object with Make, run a frame to
 * start it, then feed it either through the meter with Sample or directly with Adjust. Results are
 * read from the component's state, the globals, the log and the store. The level source reads a
 * fixture member, so a test can change the device's speed level while the component lives.
 */
#include "engine/render/QualitySettings.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "foundation/quality/AdaptiveQualitySettings.h"
#include "foundation/quality/FPSCounter.h"
#include "foundation/quality/LocalQualitySettings.h"
#include "foundation/storage/PlayerPrefsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

using Fizzmoor::Common::GameId;

namespace {

using engine::QualitySettings;
using engine::ShadowQuality;
using Level = PoseDetectionSpeedLevel;
using State = AdaptiveQualitySettings::State;

// Rung i sets the pixel light count to 10 - i, so the applied rung can be read back.
std::vector<AdaptiveQualitySettings::Config> Ladder(int rungs) {
    std::vector<AdaptiveQualitySettings::Config> configs;
    for (int i = 0; i < rungs; ++i) {
        AdaptiveQualitySettings::Config config;
        config.shouldOverridePixelLightCount = true;
        config.overridePixelLightCount = 10 - i;
        config.shouldOverrideShadows = true;
        // All on rung 0 and Disable below it both differ from the fixture's HardOnly, so a
        // restored value can't be mistaken for an applied rung.
        config.shadows = i == 0 ? ShadowQuality::All : ShadowQuality::Disable;
        configs.push_back(config);
    }
    return configs;
}

// Gives each test its own preference file and known globals. The store is installed before the
// scene is loaded, so components made later already read and write the temporary file.
class AdaptiveQualitySettingsTest : public ::testing::Test {
protected:
    AdaptiveQualitySettingsTest() {
        // The process id and the test name keep test processes running at the same time out of
        // each other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("jh-quality-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        prefs_ = std::make_unique<engine::PreferenceStore>(folder_ / "prefs.sqlite");
        PlayerPrefsStore::UseStore(prefs_.get());
        // The starting globals are values the ladders here don't set: with at most three rungs the
        // light count stays within 8 to 10, so reading 3 means untouched or restored.
        QualitySettings::SetShadows(ShadowQuality::HardOnly);
        QualitySettings::SetPixelLightCount(3);
        test.LoadScene([](engine::Scene&) {});
    }
    ~AdaptiveQualitySettingsTest() override {
        // The order matters: detach the store from PlayerPrefsStore, then destroy it, and only
        // then delete the folder that holds its file.
        PlayerPrefsStore::UseStore(nullptr);
        prefs_.reset();
        std::filesystem::remove_all(folder_);
    }

    // A game scene object with the meter and the component; started by the next frame.
    AdaptiveQualitySettings& Make(int rungs, Level level, Fizzmoor::Common::GameId game = Fizzmoor::Common::GameId::EggDrop) {
        engine::GameObject& object = engine::GameObject::Create("Quality");
        object.AddComponent<FPSCounter>();
        auto& quality = object.AddComponent<AdaptiveQualitySettings>();
        quality.configs = Ladder(rungs);
        quality.gameId = game;
        // Reads level_ on each call instead of capturing its value, so a later assignment reaches
        // components that already exist.
        quality.speedLevelSource = [this] { return level_; };
        level_ = level;
        return quality;
    }

    // Inverts the formula in Ladder: a light count of 8 is rung 2. It means nothing while no rung
    // is applied; the untouched count of 3 would read as 7.
    int AppliedRung() const { return 10 - QualitySettings::pixelLightCount(); }

    // Runs frames of 1 / fps seconds until the meter publishes its next sample.
    void Sample(AdaptiveQualitySettings& quality, double fps) {
        // Subscribing delivers the current value at once, which counts as the first call, so a
        // count above 1 means one new sample. A publish also closes the meter's interval, so the
        // next Sample averages only frames at its own rate. The first call takes longer, as the
        // one-second warm-up comes before its interval.
        int published = 0;
        engine::Subscription subscription = quality.fpsCounter->fps().Subscribe([&](const float&) { ++published; });
        ASSERT_TRUE(test.RunUntil([&] { return published > 1; }, 600, 1.0 / fps));
        subscription.Dispose();
    }

    engine::testing::TestEngine test;
    Level level_ = Level::Unknown;
    std::filesystem::path folder_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
};

// Each row gives the ladder, the level and an optional stored state, and the state expected after
// one frame. Stored requirements come back lowered: 4 and 8 become 3 and 6, 2 becomes 1, and 1
// stays 1. A level that forbids the stored rung moves the index, as Warn does from 0 to 1, unless
// the ladder has a single rung.
TEST_F(AdaptiveQualitySettingsTest, StartStates) {
    struct Case {
        const char* name;
        int rungs;
        Level level;
        std::optional<State> stored;
        State expected;
        const char* log;
    };
    const Case cases[] = {
        {"unknown", 3, Level::Unknown, std::nullopt, {0, 1, 1}, "Can't load from store. Using quality settings with index 0"},
        {"pass", 3, Level::Pass, std::nullopt, {0, 1, 1}, "index 0"},
        {"warn", 3, Level::Warn, std::nullopt, {1, 1, 1}, "Can't load from store. Using quality settings with index 1"},
        {"warn, one rung", 1, Level::Warn, std::nullopt, {0, 1, 1}, "index 0"},
        {"block", 3, Level::Block, std::nullopt, {2, 1, 1}, "index 2"},
        {"stored", 3, Level::Pass, State{1, 4, 8}, {1, 3, 6},
         "Loaded from store. Using quality settings with index 1 (3|6)"},
        {"stored requirement of 1 stays 1", 3, Level::Unknown, State{1, 1, 1}, {1, 1, 1}, "1 (1|1)"},
        {"stored rung 0 with warn", 3, Level::Warn, State{0, 2, 2}, {1, 1, 1}, "1 (1|1)"},
        {"stored rung 0 with warn, one rung", 1, Level::Warn, State{0, 2, 2}, {0, 1, 1}, "0 (1|1)"},
        {"stored with block", 3, Level::Block, State{0, 2, 2}, {2, 1, 1}, "2 (1|1)"},
        {"stored beyond the ladder", 3, Level::Pass, State{7, 2, 2}, {2, 1, 1}, "outside the ladder 0..2; using 2"},
    };
    for (const Case& c : cases) {
        // Replaces the whole map, so a row without a stored state can't load one left by an
        // earlier row.
        PlayerPrefsStore::SetAdaptiveQualitySettings({});
        if (c.stored) PlayerPrefsStore::SetAdaptiveQualitySettings({{GameId::EggDrop, *c.stored}});
        // Without this, a message from an earlier row could satisfy the log check below.
        test.log().Clear();
        auto& quality = Make(c.rungs, c.level);
        test.RunFrames(1);
        EXPECT_EQ(quality.state, c.expected) << c.name << ": " << AdaptiveQualitySettings::ToString(quality.state);
        EXPECT_EQ(AppliedRung(), c.expected.index) << c.name;
        EXPECT_TRUE(test.log().Contains(c.log)) << c.name;
        // Destroying the object puts the globals back before the next row's component saves them
        // as its originals.
        engine::DestroyImmediate(&quality.gameObject());
    }
}

// Increase and decrease refer to the index, so they run opposite to quality: the second number of
// a state is the low samples needed to go down the ladder, the third the high samples needed to go
// back up. The script gives {0,1,1}, {1,1,2}, {2,1,4} and, after four high samples, {1,2,2}.
// Halving stops at 1.
TEST_F(AdaptiveQualitySettingsTest, ScriptedFrameRatesMoveOneRungAtATimeWithDampedRequirements) {
    auto& quality = Make(3, Level::Unknown);
    test.RunFrames(1);
    Sample(quality, 60.0);  // after the meter's warm-up; 60 fps changes nothing at rung 0
    EXPECT_EQ(quality.state.index, 0);

    Sample(quality, 20.0);
    EXPECT_EQ(quality.state, (State{1, 1, 2})) << "one low sample is enough at first";
    EXPECT_EQ(AppliedRung(), 1);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
    EXPECT_TRUE(test.log().Contains("AdaptiveQualitySettings: Changed quality index 1 (1|2) because fps is 20"));
    EXPECT_EQ(PlayerPrefsStore::adaptiveQualitySettings().at(GameId::EggDrop), (State{1, 1, 2})) << "stored at once";

    Sample(quality, 20.0);
    EXPECT_EQ(quality.state, (State{2, 1, 4}));
    for (int i = 0; i < 3; ++i) Sample(quality, 20.0);
    EXPECT_EQ(quality.state, (State{2, 1, 4})) << "the last rung holds";
    // The two are the low samples that caused the two moves, so a move does not clear this
    // counter.
    EXPECT_EQ(quality.numberOfIncreaseSamples, 2) << "samples at the last rung do not touch the counters";

    for (int i = 0; i < 3; ++i) Sample(quality, 60.0);
    EXPECT_EQ(quality.state.index, 2) << "three of the four needed";
    Sample(quality, 60.0);
    EXPECT_EQ(quality.state, (State{1, 2, 2})) << "coming back needs more samples";
    EXPECT_EQ(AppliedRung(), 1);
}

TEST_F(AdaptiveQualitySettingsTest, MidBandSamplesAndTheLadderEndsChangeNothing) {
    auto& quality = Make(3, Level::Unknown);
    test.RunFrames(1);
    // 35 lies between the default thresholds of 28 and 45, so it counts for neither direction.
    quality.Adjust(35.0f);
    EXPECT_EQ(quality.state, (State{0, 1, 1}));
    EXPECT_EQ(quality.numberOfIncreaseSamples, 0);
    EXPECT_EQ(quality.numberOfDecreaseSamples, 0);
    quality.Adjust(90.0f);
    EXPECT_EQ(quality.state.index, 0) << "no rung above 0";
    EXPECT_EQ(quality.numberOfDecreaseSamples, 0);
    quality.Adjust(20.0f);
    quality.Adjust(35.0f);
    EXPECT_EQ(quality.numberOfIncreaseSamples, 1) << "a mid-band sample keeps the counters";
}

TEST_F(AdaptiveQualitySettingsTest, BlockPinsTheLastRungAndWarnKeepsOffTheFirst) {
    auto& blocked = Make(3, Level::Block);
    test.RunFrames(1);
    // Calling Adjust directly avoids the meter's warm-up and averaging, so each call is exactly
    // one sample.
    for (int i = 0; i < 10; ++i) blocked.Adjust(120.0f);
    EXPECT_EQ(blocked.state.index, 2);
    engine::DestroyImmediate(&blocked.gameObject());

    // The components in this test share one game id, so the state of the previous one has to go
    // before the next starts.
    PlayerPrefsStore::SetAdaptiveQualitySettings({});
    auto& warned = Make(3, Level::Warn);
    test.RunFrames(1);
    for (int i = 0; i < 10; ++i) warned.Adjust(120.0f);
    EXPECT_EQ(warned.state.index, 1);

    level_ = Level::Block;
    // A mid-band rate can't cause a move by itself, which shows that the level is asked again on
    // each sample and acts alone.
    warned.Adjust(35.0f);
    EXPECT_EQ(warned.state.index, 2) << "forced at once, whatever the counters";
    EXPECT_TRUE(test.log().Contains("because speed level is Block"));

    PlayerPrefsStore::SetAdaptiveQualitySettings({});
    auto& single = Make(1, Level::Warn);
    test.RunFrames(1);
    single.Adjust(120.0f);
    single.Adjust(10.0f);
    EXPECT_EQ(single.state.index, 0) << "a one-rung ladder never leaves its rung";
}

TEST_F(AdaptiveQualitySettingsTest, WritingThisGameLeavesOtherGamesAlone) {
    // The other game's entry must survive the write that the low sample below causes for EggDrop.
    PlayerPrefsStore::SetAdaptiveQualitySettings({{GameId::ChopperRace, State{2, 5, 7}}});
    auto& quality = Make(3, Level::Unknown);
    test.RunFrames(1);
    quality.Adjust(10.0f);
    const auto stored = PlayerPrefsStore::adaptiveQualitySettings();
    EXPECT_EQ(stored.at(GameId::ChopperRace), (State{2, 5, 7}));
    EXPECT_EQ(stored.at(GameId::EggDrop).index, 1);
}

TEST_F(AdaptiveQualitySettingsTest, AnEmptyLadderIsLoggedAndLeavesTheQualityAlone) {
    auto& quality = Make(0, Level::Unknown);
    // Six seconds at 10 fps goes well past the warm-up, so the meter publishes low samples too,
    // before the direct call adds one more.
    test.RunFrames(60, 1.0 / 10.0);
    quality.Adjust(5.0f);
    EXPECT_TRUE(test.log().Contains("has no rungs"));
    EXPECT_EQ(QualitySettings::pixelLightCount(), 3);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly);
    EXPECT_TRUE(PlayerPrefsStore::adaptiveQualitySettings().empty());
}

TEST_F(AdaptiveQualitySettingsTest, DestroyingRestoresTheGlobalsAndLocalOverridesToo) {
    auto& quality = Make(3, Level::Block);
    test.RunFrames(1);
    // Block starts on the last rung, index 2, which sets 10 - 2 = 8 lights.
    EXPECT_EQ(QualitySettings::pixelLightCount(), 8);
    engine::DestroyImmediate(&quality.gameObject());
    EXPECT_EQ(QualitySettings::pixelLightCount(), 3);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly);

    engine::GameObject& object = engine::GameObject::Create("Local");
    // LocalQualitySettings reads its flags in OnCreated, so the object stays inactive until they
    // are set; activating it then applies the override.
    object.SetActive(false);
    auto& local = object.AddComponent<LocalQualitySettings>();
    local.overridePixelLightCount = true;
    local.pixelLightCount = 1;
    object.SetActive(true);
    EXPECT_EQ(QualitySettings::pixelLightCount(), 1);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly) << "shadows not overridden";
    engine::DestroyImmediate(&object);
    EXPECT_EQ(QualitySettings::pixelLightCount(), 3);
}

TEST_F(AdaptiveQualitySettingsTest, MeterSkipsItsWarmUpAndAveragesTheInterval) {
    auto& meter = engine::GameObject::Create("Meter").AddComponent<FPSCounter>();
    std::vector<float> samples;
    meter.fps().Subscribe([&](const float& v) { samples.push_back(v); });
    // A frame of zero length starts the meter without using up warm-up time. The nine frames after
    // it make 0.9 s, so the only sample so far is the 0 delivered on subscribing.
    test.RunFrames(1, 0.0);
    test.RunFrames(9, 0.1);  // within the 1 s warm-up
    EXPECT_EQ(samples, (std::vector<float>{0.0f}));
    ASSERT_TRUE(test.RunUntil([&] { return samples.size() == 2; }, 10, 0.1));
    EXPECT_GE(engine::Time::time(), 1.3 - 1e-6) << "warm-up and one interval";
    EXPECT_NEAR(samples[1], 10.0f, 1e-3f);
    EXPECT_TRUE(test.log().Contains("FPSCounter: FPS = 10"));
    // Frames of 1 ms give a rate of 1000. The 303 frames cover another 0.3 s interval, so a second
    // sample is published, clamped to 300 and not logged again.
    test.RunFrames(3, 0.001);
    test.RunFrames(300, 0.001);
    EXPECT_LE(samples.back(), 300.0f) << "clamped";
    EXPECT_EQ(test.log().Count("FPSCounter: FPS ="), 1) << "logged once";
}

}  // namespace
