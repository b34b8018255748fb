/*
 * Checks how single detections are judged for placement issues and how these judgements, held over
 * time, become the one issue reported. A detection sets a strict and a loose flag per issue; an
 * issue switches on after its strict flag has held and off after its loose flag has stayed clear,
 * and display priority picks among the active ones. The fixture raises detections on the manager's
 * event, normally one per fixed step of 0.02 s, and collects the announcements in `results`. The
 * last test replays a bundled recording through the same event.
 */
#include "bodytracking/motion/SetupDetector.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/PoseRecording.h"
#include "bodytracking/motion/tests/MotionTestPoses.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

namespace Lumo {
namespace {

using testing::DetectionOf;
using testing::StandingPose;

constexpr glm::vec2 kFrame{640, 480};

// ppi at which the 480-pixel frame covers `inches` of the player.
double Covering(double inches) { return 480.0 / inches; }

class SetupDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            tracking.SetActive(false);
            manager = &tracking.AddComponent<CvDetectionManager>();
            detector = &scene.CreateGameObject("placement").AddComponent<SetupDetector>();
            detector->cvDetectionManager = manager;
        });
        detector->captureDetection.Add([this](const SetupDetection& d) { results.push_back(d); });
        test.RunFrames(1);
    }
    // One fixed step later, a detection of `pose` (null: an empty slot).
    void Step(std::shared_ptr<Pose> pose, glm::vec2 frame = kFrame) {
        test.RunFrames(1, 0.02);
        Raise(std::move(pose), frame);
    }
    // Leaves the clock alone, so several calls in a row fall into one fixed step.
    void Raise(std::shared_ptr<Pose> pose, glm::vec2 frame = kFrame) {
        manager->capturePoseDetectionWithoutPostProcess.Invoke(DetectionOf({std::move(pose)}, engine::Time::fixedTime(), frame));
    }
    // Steps until the reported issue is `issue`; the fixed-step seconds it took, none within `limit` s.
    std::optional<double> SecondsUntil(SetupIssueType issue, const std::shared_ptr<Pose>& pose, double limit = 3) {
        // Measured from the step already taken, so the first detection of `pose` comes at 0.02 s.
        // The pose must be one the detector judges, because results.back() needs an announcement.
        const double start = engine::Time::fixedTime();
        while (engine::Time::fixedTime() - start < limit) {
            Step(pose);
            if (results.back().currentIssue == issue) return engine::Time::fixedTime() - start;
        }
        return std::nullopt;
    }

    engine::testing::TestEngine test;
    CvDetectionManager* manager = nullptr;
    SetupDetector* detector = nullptr;
    std::vector<SetupDetection> results;
};

TEST_F(SetupDetectorTest, EachPlacementSetsItsStrictAndLooseFlags) {
    // A listed flag means that the loose condition holds; `strict` tells whether the strict one
    // holds too.
    struct Flag {
        SetupIssueType type;
        bool strict;
    };
    struct Case {
        const char* name;
        double ppi;
        glm::vec2 chest;
        float centerMaxInches;
        std::vector<Flag> flags;  // every other issue has neither flag
    };
    // At 8 pixels per inch (60 inches covered) the safe area is x 96..544, y 96..336, margin 8.
    const Case cases[] = {
        {"well placed", 8, {320, 200}, 1000, {}},
        {"too close", Covering(38), {320, 200}, 1000, {{SetupIssueType::TooClose, true}}},
        {"nearly too close", Covering(41), {320, 200}, 1000, {{SetupIssueType::TooClose, false}}},
        {"too far", Covering(93), {320, 200}, 1000, {{SetupIssueType::TooFar, true}}},
        {"nearly too far", Covering(89), {320, 200}, 1000, {{SetupIssueType::TooFar, false}}},
        {"no scale", 0, {320, 200}, 1000, {{SetupIssueType::TooFar, true}}},
        {"chest near the top", 8, {320, 90}, 1000, {{SetupIssueType::ChestTooHigh, false}}},
        {"chest above the top", 8, {320, 80}, 1000, {{SetupIssueType::ChestTooHigh, true}}},
        {"chest below the bottom", 8, {320, 350}, 1000, {{SetupIssueType::ChestTooLow, true}}},
        {"chest near the left", 8, {90, 200}, 1000, {{SetupIssueType::ChestTooLeft, false}}},
        {"chest beyond the left", 8, {80, 200}, 1000, {{SetupIssueType::ChestTooLeft, true}}},
        {"chest beyond the right", 8, {560, 200}, 1000, {{SetupIssueType::ChestTooRight, true}}},
        {"off centre", 8, {410, 200}, 10, {{SetupIssueType::NotAtCenter, true}}},
        {"nearly off centre", 8, {395, 200}, 10, {{SetupIssueType::NotAtCenter, false}}},
        {"corner", 8, {80, 80}, 1000, {{SetupIssueType::ChestTooHigh, true}, {SetupIssueType::ChestTooLeft, true}}},
    };
    // The loose limit is the edge of the safe area and the strict one lies a margin further out:
    // with the top at 96, y 90 is loose only, while 80 is beyond 88 and strict. The distance from
    // the centre, x 320, is in inches: 410 gives 90 / 8 = 11.25, over the limit of 10, and 395
    // gives about 9.4, near enough for the loose flag. A limit of 1000 inches is wider than the
    // frame and keeps this issue out of the other rows.
    for (const Case& c : cases) {
        detector->chestXToCenterMaxInches = c.centerMaxInches;
        // Gives each case a fixed step of its own, because the history takes one detection per
        // step.
        test.RunFrames(1, 0.02);
        ASSERT_TRUE(detector->ProcessPoseDetection(*DetectionOf({StandingPose(c.chest, c.ppi)}, 0, kFrame))) << c.name;
        // Goes through the whole priority list, so a flag that a row does not name must be clear;
        // "well placed" expects none at all.
        for (SetupIssueType type : SetupDetector::issueTypesSortedByDisplayPriority) {
            const SetupIssueInfo& info = detector->issueInfoByType.at(type);
            bool strict = false;
            bool loose = false;
            for (const Flag& flag : c.flags) {
                if (flag.type != type) continue;
                strict = flag.strict;
                loose = true;
            }
            EXPECT_EQ(info.hasIssueUnderStrictCondition, strict) << c.name << " " << SetupDetector::TextForIssueType(type);
            EXPECT_EQ(info.hasIssueUnderLooseCondition, loose) << c.name << " " << SetupDetector::TextForIssueType(type);
        }
    }
    test.RunFrames(1, 0.02);
    ASSERT_TRUE(detector->ProcessPoseDetection(*DetectionOf({nullptr}, 0, kFrame)));
    EXPECT_TRUE(detector->issueInfoByType.at(SetupIssueType::NoPose).hasIssueUnderStrictCondition);
    EXPECT_TRUE(detector->issueInfoByType.at(SetupIssueType::NoPose).hasIssueUnderLooseCondition);
    // An empty slot is not reported as too far, unlike a pose whose scale is 0.
    EXPECT_FALSE(detector->issueInfoByType.at(SetupIssueType::TooFar).hasIssueUnderLooseCondition);
}

TEST_F(SetupDetectorTest, TooCloseSwitchesOnAndOffWithHysteresis) {
    Step(StandingPose({320, 200}, 8));
    EXPECT_EQ(results.back().currentIssue, SetupIssueType::None);
    // 38 inches covered (ratio -0.04): on once the strict condition held for more than 0.7 s.
    const std::optional<double> on = SecondsUntil(SetupIssueType::TooClose, StandingPose({320, 200}, Covering(38)));
    ASSERT_TRUE(on.has_value());
    EXPECT_GT(*on, 0.70);
    // Allows three steps of 0.02 s beyond the 0.7 s.
    EXPECT_LE(*on, 0.76);
    // 41 inches (ratio 0.02) is still loosely too close: the issue stays.
    for (int i = 0; i < 100; ++i) Step(StandingPose({320, 200}, Covering(41)));
    // 100 steps are 2 s, far more than an issue needs to clear, so it is the loose condition and
    // not the delay that keeps it on.
    EXPECT_EQ(results.back().currentIssue, SetupIssueType::TooClose);
    // 42 inches (ratio 0.04) clears the loose condition: off after more than 0.7 s of it.
    const std::optional<double> off = SecondsUntil(SetupIssueType::None, StandingPose({320, 200}, Covering(42)));
    ASSERT_TRUE(off.has_value());
    EXPECT_GT(*off, 0.70);
    EXPECT_LE(*off, 0.76);
}

TEST_F(SetupDetectorTest, HigherPriorityIssueIsReportedFirst) {
    // Too close with the chest above the top of the safe area.
    for (int i = 0; i < 50; ++i) Step(StandingPose({320, 100}, Covering(38)));
    // The safe area depends on the scale: at 8 pixels per inch its top is 96 and y 100 lies
    // inside, but at Covering(38), about 12.6, y 100 is above it. Both issues are active, and the
    // display priority decides.
    EXPECT_TRUE(detector->isIssueActivatedByType.at(SetupIssueType::ChestTooHigh));
    EXPECT_EQ(results.back().currentIssue, SetupIssueType::TooClose);
    // Stepping back leaves only the chest issue.
    for (int i = 0; i < 50; ++i) Step(StandingPose({320, 80}, 8));
    // y 80 at 8 pixels per inch is still strictly too high, so only the closeness clears during
    // the 50 steps, which last 1 s.
    EXPECT_EQ(results.back().currentIssue, SetupIssueType::ChestTooHigh);
    // The player leaves: after the hysteresis, no pose.
    for (int i = 0; i < 50; ++i) Step(nullptr);
    EXPECT_EQ(results.back().currentIssue, SetupIssueType::NoPose);
}

TEST_F(SetupDetectorTest, DetectionsWithinOneFixedStepAddOneHistoryItem) {
    Step(StandingPose({320, 200}, 8));
    Raise(StandingPose({320, 200}, 8));
    Raise(StandingPose({320, 200}, Covering(38)));
    EXPECT_EQ(results.size(), 3u) << "each detection is still announced";
    for (SetupIssueType type : SetupDetector::issueTypesSortedByDisplayPriority)
        EXPECT_EQ(detector->issueInfoHistoryByType.at(type).items.size(), 1u);
    EXPECT_FALSE(detector->issueInfoHistoryByType.at(SetupIssueType::TooClose).items.front().item.hasIssueUnderLooseCondition)
        << "the first detection of the step is kept";
    Step(StandingPose({320, 200}, 8));
    EXPECT_EQ(detector->issueInfoHistoryByType.at(SetupIssueType::TooClose).items.size(), 2u);
}

TEST_F(SetupDetectorTest, EnoughDataOnlyAfterTheWindowWhileIssuesAreAlreadyJudged) {
    Step(StandingPose({320, 200}, Covering(38)));
    EXPECT_FALSE(results.back().hasEnoughData);
    // The delay of 0.7 s is shorter than the window of one second, so in between an issue is
    // already reported while hasEnoughData is false.
    for (int i = 0; i < 40; ++i) Step(StandingPose({320, 200}, Covering(38)));  // 0.8 s after the first
    EXPECT_FALSE(results.back().hasEnoughData);
    EXPECT_EQ(results.back().currentIssue, SetupIssueType::TooClose);
    for (int i = 0; i < 11; ++i) Step(StandingPose({320, 200}, Covering(38)));  // 1.02 s
    EXPECT_TRUE(results.back().hasEnoughData);
    // The history keeps one window: 51 items at most.
    EXPECT_LE(detector->issueInfoHistoryByType.at(SetupIssueType::TooClose).items.size(), 51u);
    // Drops the active issue as well as the history; otherwise "too close" would stay on for
    // another 0.7 s after the player has stepped back.
    detector->ResetAllStates();
    Step(StandingPose({320, 200}, 8));
    EXPECT_FALSE(results.back().hasEnoughData);
    EXPECT_EQ(results.back().currentIssue, SetupIssueType::None);
}

TEST_F(SetupDetectorTest, UnjudgeableDetectionsAreWarnedAndRaiseNothing) {
    auto noChest = StandingPose({320, 200}, 8);
    noChest->Chest().isDetected = false;
    auto notANumber = StandingPose({320, 200}, std::numeric_limits<double>::quiet_NaN());
    // Four inputs that give no verdict follow: a frame without area, a NaN frame height, a pose
    // without a chest and a NaN scale.
    Step(StandingPose({320, 200}, 8), {0, 0});
    Step(StandingPose({320, 200}, 8), {640, std::numeric_limits<float>::quiet_NaN()});
    Step(noChest);
    Step(notANumber);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(test.log().Contains("pose frame of size 0x0 ignored"));
    // -1 is the value before the first judged detection; bad frames must not start the window that
    // hasEnoughData waits for.
    EXPECT_EQ(detector->startDetectionTime, -1) << "nothing was judged";
    Step(noChest);  // another bad one right after is not logged again
    Step(StandingPose({320, 200}, 8));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].currentIssue, SetupIssueType::None);
    Step(noChest);
    // The good detection above ended the run of bad ones, so this one is logged with its own
    // reason.
    EXPECT_TRUE(test.log().Contains("pose without a chest ignored"));
}

TEST_F(SetupDetectorTest, IssueTexts) {
    const std::pair<SetupIssueType, const char*> texts[] = {
        {SetupIssueType::None, "None"},          {SetupIssueType::NoPose, "No Pose"},
        {SetupIssueType::ChestTooHigh, "Too High"}, {SetupIssueType::ChestTooLow, "Too Low"},
        {SetupIssueType::ChestTooLeft, "Too Left"}, {SetupIssueType::ChestTooRight, "Too Right"},
        {SetupIssueType::TooFar, "Too Far"},     {SetupIssueType::TooClose, "Too Close"},
        {SetupIssueType::NotAtCenter, "Not At Center"}};
    for (const auto& [type, text] : texts) EXPECT_EQ(SetupDetector::TextForIssueType(type), text);
    // Values that belong to no issue type throw instead of giving a text.
    EXPECT_THROW(SetupDetector::TextForIssueType(SetupIssueType(9)), std::out_of_range);
    EXPECT_THROW(SetupDetector::TextForIssueType(SetupIssueType(-1)), std::out_of_range);
}

TEST_F(SetupDetectorTest, DebugFrameShowsTheSafeAreaAndTheStrictIssueInRed) {
    cv::Mat frame(480, 640, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    detector->DrawOnDebugFrame(frame);
    // reshape(1) splits the pixels into single bytes. On this black frame only the alpha byte of
    // each pixel is non-zero, so any colour drawn would raise the count.
    EXPECT_EQ(cv::countNonZero(frame.reshape(1) != cv::Scalar(0)), 480 * 640) << "nothing before a pose";
    Step(StandingPose({320, 200}, Covering(38)));
    // One detection is enough: the drawing follows the strict flag of the moment, not the reported
    // issue, which would need 0.7 s.
    detector->DrawOnDebugFrame(frame);
    const cv::Rect area = detector->safeAreaRect;
    EXPECT_EQ(frame.at<cv::Vec4b>(area.y, area.x + area.width / 2), cv::Vec4b(170, 255, 0, 255));
    int red = 0;
    // Counts pure red pixels in the corner that holds the text instead of matching letter shapes,
    // so small changes in how the text is drawn do not matter.
    for (int y = 440; y < 465; ++y)
        for (int x = 10; x < 120; ++x) red += frame.at<cv::Vec4b>(y, x) == cv::Vec4b(255, 0, 0, 255);
    EXPECT_GT(red, 20) << "\"Too Close\" at the bottom left";
}

TEST(SetupDetectorRecordingTest, SteppingTooCloseIsReportedAndClearsOnStepBack) {
    engine::testing::TestEngine test;
    CvDetectionManager* manager = nullptr;
    SetupDetector* detector = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
        tracking.SetActive(false);
        manager = &tracking.AddComponent<CvDetectionManager>();
        detector = &scene.CreateGameObject("placement").AddComponent<SetupDetector>();
        detector->cvDetectionManager = manager;
    });
    struct Verdict {
        double time;
        SetupIssueType issue;
    };
    std::vector<Verdict> verdicts;
    detector->captureDetection.Add([&](const SetupDetection& d) {
        // Takes verdicts only once a full window has been seen, so even the first one rests on a
        // second of data.
        if (d.hasEnoughData) verdicts.push_back({engine::Time::fixedTime(), d.currentIssue});
    });
    test.RunFrames(1);
    const PoseRecording recording = PoseRecording::Load(testing::BundledPosesPath("stepping-too-close.json"));
    ASSERT_GT(recording.frames.size(), 100u);
    double played = 0;
    for (size_t i = 0; i < recording.frames.size(); ++i) {
        // Each frame lasts as long as the gap in the recording, so engine time follows the
        // recorded times and the delays work on real durations. `played` holds the time reached so
        // far; the recorded times must not decrease.
        test.RunFrames(1, recording.frames[i].frameTime - played);
        played = recording.frames[i].frameTime;
        manager->capturePoseDetectionWithoutPostProcess.Invoke(recording.MakeDetection(i, played));
    }
    // front() and back() need at least one verdict, so an empty list ends the test here.
    ASSERT_FALSE(verdicts.empty());
    EXPECT_EQ(verdicts.front().issue, SetupIssueType::None) << "standing back at first";
    EXPECT_EQ(verdicts.back().issue, SetupIssueType::None) << "standing back again at the end";
    bool tooClose = false;
    for (const Verdict& v : verdicts) {
        // An issue of another type at any point of the recording would be a false alarm.
        EXPECT_TRUE(v.issue == SetupIssueType::None || v.issue == SetupIssueType::TooClose)
            << SetupDetector::TextForIssueType(v.issue) << " at " << v.time;
        tooClose = tooClose || v.issue == SetupIssueType::TooClose;
    }
    EXPECT_TRUE(tooClose);
}

}  // namespace
}  // namespace Lumo
