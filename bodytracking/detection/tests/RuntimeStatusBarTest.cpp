/*
 * Tests the status bar in two ways. Most tests build it from its template in a test engine and
 * drive it with key presses, taps and frames of a chosen length, then look at what is shown. The
 * last two create a bare bar, fill in its counters and status fields, and compare the text it
 * composes. Since the internal-features switch is global, the fixture saves it before each test
 * and restores it afterwards.
 */
#include "bodytracking/detection/RuntimeStatusBar.h"

#include "bodytracking/records/GlobalOptions.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <regex>

namespace Lumo {
namespace {

// A bar made from its template on a test engine, with internal features set as the test asks.
class RuntimeStatusBarTest : public ::testing::Test {
protected:
    void SetUp() override { internalBefore_ = GlobalOptions::shared().enableInternalFeatures; }
    void TearDown() override { GlobalOptions::shared().enableInternalFeatures = internalBefore_; }

    // The switch is set before the bar exists, and autoEnable and updateInterval are set while the
    // scene loads, so all three are in place when the first frame runs.
    RuntimeStatusBar& Make(bool internal, bool autoEnable = false, float updateInterval = 1.0f) {
        GlobalOptions::shared().enableInternalFeatures = internal;
        RuntimeStatusBar* made = nullptr;
        test.LoadScene([&](engine::Scene&) {
            made = engine::Instantiate(RuntimeStatusBar::Template()).GetComponent<RuntimeStatusBar>();
            made->autoEnable = autoEnable;
            made->updateInterval = updateInterval;
        });
        test.RunFrames(1, 0.05);
        return *made;
    }
    // Visibility is the canvas object's own active flag. The bar itself goes on working while the
    // canvas is hidden, since a key press can bring it back.
    bool Shown(const RuntimeStatusBar& bar) const { return bar.canvas->gameObject().activeSelf(); }

    engine::testing::TestEngine test;
    bool internalBefore_ = false;
};

// The surviving bar is recognised by its address and by the extraStatus written before the second
// load. The two frames give the second bar time to start and remove itself.
TEST_F(RuntimeStatusBarTest, OneBarPerProcessKeptAcrossSceneLoads) {
    RuntimeStatusBar& first = Make(true, true);
    first.extraStatus = "first";
    EXPECT_EQ(RuntimeStatusBar::instance, &first);
    test.LoadScene([](engine::Scene&) { engine::Instantiate(RuntimeStatusBar::Template()); });
    test.RunFrames(2, 0.05);
    EXPECT_EQ(RuntimeStatusBar::instance, &first);
    EXPECT_EQ(RuntimeStatusBar::instance->extraStatus, "first");
    EXPECT_EQ(engine::FindObjectsOfType<RuntimeStatusBar>().size(), 1u) << "the second bar destroyed itself";
    EXPECT_EQ(RuntimeStatusBar::EnsureExists(), &first);
}

TEST_F(RuntimeStatusBarTest, TheToggleKeyShowsHidesAndADoublePressOpensTheDetails) {
    RuntimeStatusBar& bar = Make(true);
    EXPECT_FALSE(Shown(bar));
    test.PressKey(bar.toggleKey);
    test.RunFrames(2, 0.1);
    EXPECT_TRUE(Shown(bar));
    EXPECT_FALSE(bar.details->activeSelf());
    // Lets one second pass, so the next press comes about 1.2 s after the first and counts as a
    // single one. The press after that follows only 0.2 s later, inside the 0.5 s limit.
    test.RunFrames(10, 0.1);
    test.PressKey(bar.toggleKey);
    test.RunFrames(2, 0.1);
    EXPECT_FALSE(Shown(bar)) << "a single press later hides it";
    test.PressKey(bar.toggleKey);
    test.RunFrames(2, 0.1);
    EXPECT_TRUE(Shown(bar)) << "a second press within 0.5 s enables it";
    EXPECT_TRUE(bar.details->activeSelf()) << "and opens the details";
    // Calls the tap handler directly: with the details open, it closes them.
    bar.OnBarTap();
    EXPECT_FALSE(bar.details->activeSelf());
}

TEST_F(RuntimeStatusBarTest, ATapOnTheBarOpensAndClosesTheDetails) {
    RuntimeStatusBar& bar = Make(true, true);
    auto* events = &engine::GameObject::Create("EventSystem").AddComponent<engine::ui::EventSystem>();
    test.RunFrames(1, 0.05);
    ASSERT_TRUE(Shown(bar));
    // The layout is brought up to date first, as the click is aimed at the object's position. The
    // frame afterwards lets the event system deliver it.
    const auto tap = [&](const engine::GameObject& object) {
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 p = object.transform().position();
        events->InjectClick({p.x, p.y});
        test.RunFrames(1, 0.05);
    };
    // The tap target is the label's parent, not the label.
    const engine::GameObject& strip = bar.label->gameObject().transform().parent()->gameObject();
    EXPECT_FALSE(bar.details->activeSelf());
    tap(strip);
    EXPECT_TRUE(bar.details->activeSelf()) << "the first tap opens the details";
    tap(strip);
    EXPECT_FALSE(bar.details->activeSelf()) << "the second closes them";
}

// The switch overrides both ways of showing the bar, autoEnable and the toggle key, and also stops
// the periodic status.
TEST_F(RuntimeStatusBarTest, WithInternalFeaturesOffNothingShows) {
    RuntimeStatusBar& bar = Make(false, true);
    test.PressKey(bar.toggleKey);
    test.RunFrames(3, 0.1);
    EXPECT_FALSE(Shown(bar));
    EXPECT_FALSE(bar.intervalStatusUpdateEnabled);
    EXPECT_EQ(bar.label->text(), "");
}

// With the 0.05 s frame run in Make, the checks fall at about 0.3 s, 4.3 s and 5.5 s. The second
// update is therefore due between the last two.
TEST_F(RuntimeStatusBarTest, TheFirstStatusComesWithinAFifthOfASecondThenEveryInterval) {
    RuntimeStatusBar& bar = Make(true, true, 5.0f);
    ASSERT_TRUE(bar.intervalStatusUpdateEnabled);
    test.RunFrames(5, 0.05);  // 0.25 s
    EXPECT_EQ(bar.intervalStatusUpdateCount, 1);
    EXPECT_FALSE(bar.intervalStatus.empty());
    test.RunFrames(20, 0.2);  // 4 s more: still within the 5 s interval
    EXPECT_EQ(bar.intervalStatusUpdateCount, 1);
    test.RunFrames(6, 0.2);
    EXPECT_EQ(bar.intervalStatusUpdateCount, 2);
}

// Rates are counts divided by the seconds passed in. Three Pose samples average (30 + 40 + 50) / 3
// = 40 ms at 3.0FPS, and 7.6 ms is rounded to 8. Camera is listed before Pose although it was
// added later.
TEST_F(RuntimeStatusBarTest, MetricsAndRatesFormTheIntervalStatus) {
    RuntimeStatusBar bar;  // data only
    bar.renderCount = 30;
    bar.detectionCount = 15;
    for (double ms : {30.0, 40.0, 50.0}) bar.AddMetricSample("Pose", ms, "ms");
    bar.AddMetricSample("Camera", 7.6, "ms");
    const std::string status = bar.BuildIntervalStatus(1.0);
    EXPECT_TRUE(std::regex_match(status, std::regex(R"(.+ \d+x\d+ 30\.0FPS \d+/\d+MB, Process: 15\.0FPS, Camera: 8ms 1\.0FPS, Pose: 40ms 3\.0FPS)")))
        << status;
    // With zero seconds the frame rate must read 0.0FPS instead of the result of a division by
    // zero.
    bar.detectionCount = 0;
    EXPECT_EQ(bar.BuildIntervalStatus(0.0).find("Process"), std::string::npos) << "no rates without time";
    EXPECT_NE(bar.BuildIntervalStatus(0.0).find(" 0.0FPS"), std::string::npos);
}

// The order is fixed: hash in brackets, interval, pose detection, pipeline, extra. Unset parts
// leave no brackets or double spaces behind.
TEST_F(RuntimeStatusBarTest, TheLabelJoinsTheHashTheIntervalAndTheStatusesThatAreSet) {
    RuntimeStatusBar bar;
    bar.intervalStatus = "PC 1280x720 60.0FPS";
    bar.poseDetectionStatus = "top-down:pose_landmark_full CPU";
    bar.pipelineStatus = "C2P: 40 ms";
    EXPECT_EQ(bar.LabelText(), "PC 1280x720 60.0FPS top-down:pose_landmark_full CPU C2P: 40 ms");
    bar.gitShortHash = "2ee2db2";
    bar.extraStatus = "x";
    EXPECT_EQ(bar.LabelText(), "[2ee2db2] PC 1280x720 60.0FPS top-down:pose_landmark_full CPU C2P: 40 ms x");
}

}  // namespace
}  // namespace Lumo
