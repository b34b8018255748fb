/*
 * Drives an UploadManager through simulated frames and checks when its passes run, which tasks
 * they start, and what is logged, reported and published. The fixture installs recording or
 * scripted services, creates the manager and subscribes to its task changes; scripted tasks then
 * hold their uploads open until the test finishes them. Passes do their work on a worker, so the
 * tests mostly wait with RunUntil for a condition instead of counting frames. The frame length
 * passed in decides whether the 60-second timer can take part.
 */
#include "media/upload/UploadManager.h"

#include "engine/base/MainThread.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "media/upload/tests/ScriptedUploadTask.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/devicestatus/FakeDeviceStatus.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace Utils::Upload::testing {
namespace {

using State = UploadTask::State;
using platform::NetworkReachability;

constexpr const char* kNotOnWifi = "Device is not on Wifi network. Not uploading.";

// A device whose reachability check can be made to throw.
class ScriptedDeviceStatus final : public platform::IDeviceStatus {
public:
    platform::ThermalState thermalState() const override { return platform::ThermalState::None; }
    bool isPowerSaveMode() const override { return false; }
    platform::BatteryStatus batteryStatus() const override { return platform::BatteryStatus::Unknown; }
    NetworkReachability reachability() const override {
        // Each throw uses up one of throwsLeft, so a value of 1 fails a single check and the next
        // one answers normally. The counter is mutable because this method is const.
        if (throwsLeft > 0) {
            --throwsLeft;
            throw std::runtime_error("network service gone");
        }
        return network;
    }
    std::string processorType() const override { return "cpu"; }
    bool is64BitProcess() const override { return true; }
    std::string operatingSystem() const override { return "os"; }
    std::string appVersion() const override { return "1"; }
    std::string applicationIdentifier() const override { return "id"; }

    NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
    mutable int throwsLeft = 0;
};

class UploadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The services are put in place before the manager is created, so that it meets the test's
        // versions from its first call on.
        platform::IDeviceStatus::SetCurrent(device);
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        // Made before the first frame: its first background pass is due at exactly 60 s.
        manager = UploadManager::Create();
        manager->onTaskChanged().Subscribe([this](const UploadManager::TaskPtr& task) {
            // Records the state at delivery, not the one that caused the publish; two quick
            // changes can therefore show the later state twice.
            published.emplace_back(task->id, task->CurrentState());
            if (!engine::MainThread::IsCurrent()) ++publishedOffMain;
        });
    }
    void TearDown() override {
        // Ends the manager's background work before the device status it asks is taken away.
        manager->cts.Cancel();
        platform::IDeviceStatus::SetCurrent(nullptr);
        AnalyticsManager::ResetState();
    }

    // Frames (each of `dt` seconds) until `done` holds; passes finish on a worker.
    bool RunUntil(const std::function<bool()>& done, double dt = engine::testing::TestEngine::kFrame) {
        // The limit turns a condition that never comes true into a failed check instead of a hang.
        // The yield gives workers a chance to run between frames.
        for (int i = 0; i < 200000; ++i) {
            if (done()) return true;
            test.RunFrames(1, dt);
            std::this_thread::yield();
        }
        return done();
    }
    // The start line is logged even for "Starting 0 UploadTasks ...", so counting its fixed tail
    // counts the passes that got as far as starting tasks.
    int Passes() { return test.log().Count("UploadTasks ..."); }
    int FailedUploadEvents() const {
        int count = 0;
        for (const auto& event : product->events()) count += event["event"] == "failed_upload_task" ? 1 : 0;
        return count;
    }
    // Makes the task and keeps it in `tasks`, but doesn't queue it; a test still has to call
    // AddUploadTasks.
    std::shared_ptr<ScriptedUploadTask> Add(const std::string& id, int second) {
        auto task = ScriptedUploadTask::Make(id, second);
        tasks.push_back(task);
        return task;
    }

    engine::testing::TestEngine test;
    std::shared_ptr<ScriptedDeviceStatus> device = std::make_shared<ScriptedDeviceStatus>();
    std::shared_ptr<platform::RecordingProductAnalytics> product = std::make_shared<platform::RecordingProductAnalytics>();
    std::shared_ptr<UploadManager> manager;
    std::vector<std::pair<std::string, State>> published;
    int publishedOffMain = 0;
    std::vector<std::shared_ptr<ScriptedUploadTask>> tasks;
};

TEST_F(UploadManagerTest, BackgroundPassesComeEverySixtySecondsOfGameTime) {
    // Off the local network each pass leaves one kNotOnWifi line, which makes the passes countable
    // without any task.
    device->network = NetworkReachability::ReachableViaCarrierDataNetwork;
    // A quarter second is exact in binary, so 240 frames add up to 60 s without rounding and the
    // pass can be pinned to one frame.
    test.RunFrames(239, 0.25);  // 59.75 s
    EXPECT_EQ(test.log().Count(kNotOnWifi), 0);
    test.RunFrames(1, 0.25);
    EXPECT_EQ(test.log().Count(kNotOnWifi), 1) << "the first pass comes 60 s after creation";
    test.RunFrames(239, 0.25);
    EXPECT_EQ(test.log().Count(kNotOnWifi), 1);
    test.RunFrames(1, 0.25);
    EXPECT_EQ(test.log().Count(kNotOnWifi), 2);
    // Time stopped (scale 0): no pass.
    engine::Time::SetTimeScale(0.0f);
    // These 400 frames would be 100 s at normal speed, enough for a pass if the timer ignored the
    // time scale.
    test.RunFrames(400, 0.25);
    EXPECT_EQ(test.log().Count(kNotOnWifi), 2);
}

TEST_F(UploadManagerTest, OffTheLocalNetworkNothingStarts) {
    for (NetworkReachability network :
         {NetworkReachability::ReachableViaCarrierDataNetwork, NetworkReachability::NotReachable}) {
        SCOPED_TRACE(platform::ToString(network));
        device->network = network;
        // Cleared for each network, so the count of 1 below belongs to this round's addition.
        test.log().Clear();
        auto task = Add("off_" + platform::ToString(network), 1);
        manager->AddUploadTasks({task});
        test.RunFrames(2);
        EXPECT_EQ(test.log().Count(kNotOnWifi), 1);
        EXPECT_EQ(task->CurrentState(), State::Pending);
        EXPECT_EQ(task->attempts.load(), 0);
    }
}

TEST_F(UploadManagerTest, PassesOnAdditionAndOneFrameAfterEachSuccessDrainTheQueue) {
    // Frames without game time: however slow the workers, the 60-second timer runs no pass here.
    constexpr double kNoTime = 0.0;
    std::vector<UploadManager::TaskPtr> five;
    // Added newest first, so the selection can't pass by keeping the insertion order. Index and
    // name run opposite ways: tasks[0] is t5 and tasks[4] is t1.
    for (int i = 5; i >= 1; --i) five.push_back(Add("t" + std::to_string(i), i));
    manager->AddUploadTasks(five);
    ASSERT_TRUE(RunUntil([&] { return test.log().Contains("Starting 3 UploadTasks ..."); }, kNoTime));
    // The three oldest.
    EXPECT_TRUE(RunUntil([&] { return tasks[4]->running() && tasks[3]->running() && tasks[2]->running(); }, kNoTime));
    EXPECT_EQ(tasks[1]->CurrentState(), State::Pending);
    EXPECT_EQ(tasks[0]->CurrentState(), State::Pending);

    // Uploading drops from three to two, which opens one place. It goes to t4, the older of the
    // two still pending, and t5 waits on.
    ASSERT_TRUE(tasks[3]->Finish(true));  // t2
    ASSERT_TRUE(RunUntil([&] { return tasks[1]->running(); }, kNoTime)) << "the fourth oldest starts after the success";
    EXPECT_EQ(tasks[0]->CurrentState(), State::Pending);
    EXPECT_FALSE(manager->ContainsTask("t2")) << "a succeeded task leaves the queue";
    EXPECT_EQ(test.log().Count("Task State changed: Utils.Upload.UploadTask: State = Succeeded"), 1);
    EXPECT_LT(engine::Time::time(), 1.0) << "without waiting for the timer";

    // An empty addition still runs a pass.
    const int before = Passes();
    manager->AddUploadTasks({});
    ASSERT_TRUE(RunUntil([&] { return Passes() == before + 1; }, kNoTime));
    EXPECT_TRUE(test.log().Contains("No UploadTask to process.")) << "three are uploading";
    EXPECT_TRUE(test.log().Contains("Starting 0 UploadTasks ..."));
    // t2 has already ended and t5 has not started, so Finish returns false for them and changes
    // nothing. Ending t1, t3 and t4 makes room for t5.
    for (auto& task : tasks) task->Finish(true);
    ASSERT_TRUE(RunUntil([&] { return tasks[0]->CurrentState() == State::Uploading; }, kNoTime));
    tasks[0]->Finish(true);
    ASSERT_TRUE(RunUntil([&] { return !manager->ContainsTask("t5"); }, kNoTime));
}

TEST_F(UploadManagerTest, AFailedTaskIsReportedAndStartedAgainByALaterPass) {
    auto task = Add("f_720p.mp4", 1);
    manager->AddUploadTasks({task});
    ASSERT_TRUE(RunUntil([&] { return task->running(); }));
    // A publish is read with the state the task has on delivery. Were the Uploading one still
    // waiting when the attempt fails, it could be taken for a second failure.
    test.RunFrames(2);  // the Uploading publish has gone out
    ASSERT_TRUE(task->Finish(false));
    ASSERT_TRUE(RunUntil([&] { return FailedUploadEvents() == 1; }));
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Failed to upload video /cache/f_720p.mp4. Schedule for retry."), 1);
    EXPECT_TRUE(manager->ContainsTask("f_720p.mp4"));
    // Held in a local so that the reference to its last element stays valid for the checks below.
    const auto events = product->events();
    const auto& failed = events.back();
    EXPECT_EQ(failed["properties"].value("task_id", ""), "f_720p.mp4");
    EXPECT_EQ(failed["properties"].value("message", ""), "the backend answered 500");
    EXPECT_EQ(task->attempts.load(), 1);

    // The next background pass starts it again, from Failed, and its failure is reported again.
    ASSERT_TRUE(RunUntil([&] { return task->attempts.load() == 2; }, 0.25));
    // Shows that the retry waited for the timer: the failure alone started no new attempt.
    EXPECT_GE(engine::Time::time(), 60.0);
    test.RunFrames(2);
    ASSERT_TRUE(task->Finish(false));
    ASSERT_TRUE(RunUntil([&] { return FailedUploadEvents() == 2; }));
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Failed to upload video /cache/f_720p.mp4"), 2);
    ASSERT_TRUE(RunUntil([&] { return task->attempts.load() == 3; }, 0.25));
    task->Finish(true);
    ASSERT_TRUE(RunUntil([&] { return !manager->ContainsTask("f_720p.mp4"); }));
}

TEST_F(UploadManagerTest, TheLoopSurvivesAFailingPass) {
    device->network = NetworkReachability::ReachableViaCarrierDataNetwork;
    device->throwsLeft = 1;
    // Brings the clock to 60 s, where the first pass meets the one scripted throw.
    test.RunFrames(240, 0.25);
    ASSERT_TRUE(RunUntil([&] { return test.log().Contains("UploadManager: an upload pass failed: network service gone"); }));
    // The throw came before the network was known, so that pass could not log its refusal.
    EXPECT_EQ(test.log().Count(kNotOnWifi), 0);
    test.RunFrames(240, 0.25);
    EXPECT_EQ(test.log().Count(kNotOnWifi), 1) << "the next pass comes on time";
}

// Pending (when added), Uploading (set on the pass's worker) and Succeeded: three publishes, all on
// the main thread; each subscriber reads the state the task has when it runs.
TEST_F(UploadManagerTest, PublishesEveryDistinctStateOnTheMainThread) {
    auto task = Add("p_720p.jpg", 1);
    manager->AddUploadTasks({task});
    ASSERT_TRUE(RunUntil([&] { return task->running(); }));
    // Lets the Uploading publish be delivered before the task ends; otherwise its subscriber would
    // already read Succeeded.
    test.RunFrames(2);
    task->Finish(true);
    ASSERT_TRUE(RunUntil([&] { return !manager->ContainsTask("p_720p.jpg"); }));
    test.RunFrames(2);
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(publishedOffMain, 0);
    // The first entry's state is left unchecked, because the worker may have set Uploading before
    // the publish for Pending is delivered.
    EXPECT_EQ(published[1].second, State::Uploading);
    EXPECT_EQ(published[2].second, State::Succeeded);
}

}  // namespace
}  // namespace Utils::Upload::testing
