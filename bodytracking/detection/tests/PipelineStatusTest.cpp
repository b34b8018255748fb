/*
 * Checks how a pose detection starts the pose-to-frame timer, how the next frame stops it and
 * writes the status line, and how frames are counted per second. The fixture's scene links a
 * reporter to a detection manager that does not start by itself, so tests announce detections by
 * hand and step frames one at a time. The frame counter is tested without an engine, with the
 * current second passed in as a number.
 */
#include <memory>
#include <regex>

#include <gtest/gtest.h>

#include "bodytracking/detection/FpsMonitor.h"
#include "bodytracking/detection/PipelineStatusReporter.h"
#include "bodytracking/frames/ProfilerUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"

namespace Lumo {
namespace {

class PipelineStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeStatusBar::instance = &bar_;
        engine_.LoadScene([&](engine::Scene& scene) {
            auto& object = scene.CreateGameObject("Status");
            manager_ = &object.AddComponent<CvDetectionManager>();
            manager_->autoStart = false;
            reporter_ = &object.AddComponent<PipelineStatusReporter>();
            reporter_->detectionManager = manager_;
        });
        engine_.RunFrames(1);
    }
    void TearDown() override { RuntimeStatusBar::instance = nullptr; }

    // Declared before the engine and so destroyed after it: the reporter in the engine's scene
    // keeps a pointer to this bar.
    RuntimeStatusBar bar_;
    engine::testing::TestEngine engine_;
    CvDetectionManager* manager_ = nullptr;
    PipelineStatusReporter* reporter_ = nullptr;
};

TEST_F(PipelineStatusTest, PoseToFrameEndsAtTheEndOfTheFrameAndWritesTheStatusLine) {
    EXPECT_EQ(reporter_->runtimeStatusBar, &bar_);
    manager_->AnnouncePoseDetection(std::make_shared<PoseDetection>());
    EXPECT_TRUE(reporter_->poseToFrameProfile->isRunning());
    EXPECT_TRUE(bar_.pipelineStatus.empty());
    engine_.RunFrames(1);
    EXPECT_FALSE(reporter_->poseToFrameProfile->isRunning());
    EXPECT_TRUE(std::regex_match(bar_.pipelineStatus, std::regex("C2P: [0-9]+ ms P2F: [0-9]+ ms"))) << bar_.pipelineStatus;
}

TEST_F(PipelineStatusTest, ASecondDetectionInTheSameFrameDoesNotRestartTheTimer) {
    manager_->AnnouncePoseDetection(std::make_shared<PoseDetection>());
    manager_->AnnouncePoseDetection(std::make_shared<PoseDetection>());
    // The line is logged when a detection finds the timer already running. After a frame has
    // stopped the timer, the third detection starts it normally and the count stays at 1.
    EXPECT_EQ(engine_.log().Count("poseToFrameProfile timer is running"), 1);
    engine_.RunFrames(1);
    manager_->AnnouncePoseDetection(std::make_shared<PoseDetection>());
    EXPECT_EQ(engine_.log().Count("poseToFrameProfile timer is running"), 1);
    engine_.RunFrames(1);
}

TEST_F(PipelineStatusTest, ADestroyedReporterStopsListeningAndLeavesNoTimerRunning) {
    manager_->AnnouncePoseDetection(std::make_shared<PoseDetection>());
    engine::Destroy(reporter_);
    engine_.RunFrames(1);
    EXPECT_FALSE(ProfilerUtil::GetProfile(PipelineStatusReporter::kPose2Frame).isRunning());
    EXPECT_FALSE(manager_->capturePoseDetection.HasHandlers());
}

TEST(FpsMonitorTest, LogsTheFramesOfEachFinishedSecond) {
    engine::testing::LogCapture log;
    FpsMonitor monitor;
    monitor.curSecond = 10;
    // First change of second with nothing counted: no line.
    monitor.CountFrame(11);
    EXPECT_EQ(log.Count("FPS: "), 0);
    monitor.CountFrame(11);
    monitor.CountFrame(11);
    // The first frame of a new second reports the old one and counts as frame 1 of the new: three
    // calls with 11 are logged here, and this call alone is logged at 13.
    monitor.CountFrame(12);
    EXPECT_EQ(log.Count("FPS: 3"), 1);
    monitor.CountFrame(13);
    EXPECT_EQ(log.Count("FPS: 1"), 1);
    EXPECT_EQ(monitor.frameCount, 1);
}

}  // namespace
}  // namespace Lumo
