/*
 * Runs the real SceneRecordingManager against a small headless renderer and a private folder tree,
 * and checks the files, log lines and analytics events it leaves behind. A test sets the content
 * cameras, starts, runs frames until the recorder exists, and then awaits the stop, which needs
 * further frames to complete. The services and the session root are process-wide, so SetUp
 * installs them before the scene is loaded. UnsetSceneRecorder ends a round where a test records
 * several times, so that the next start makes a new recorder.
 */
#include "media/recordingcontrol/SceneRecordingManager.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "media/recording/PendingRecordingMoves.h"
#include "media/recording/RollingMP4Recorder.h"
#include "platform/recording/CameraInput.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/devicestatus/FakeDeviceStatus.h"
#include "media/upload/UploadManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
using Config = SceneRecordingManager::RecordingConfig;
using Location = SessionFileManager::Location;

class SceneRecordingManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files. The
        // folder is emptied first because an earlier process with the same id may have left one
        // behind.
        root = fs::temp_directory_path() / ("jh_srm_" + std::to_string(::getpid()));
        fs::remove_all(root);
        setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
        setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
        SessionFileManager::SetRootFolder(root / "sessions");
        // The double is kept in the fixture as well, so the tests can read back the events sent
        // through the service.
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        // Clears analytics state left by an earlier test in the same process, now that the doubles
        // are in place.
        AnalyticsManager::ResetState();
        engine::WindowSettings window;
        window.width = 160;
        window.height = 90;
        window.headless = true;
        render = std::make_unique<engine::RenderSystem>(test.engine(), window);
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Camera");
            object.transform().SetPosition({0, 0, -10});
            camera = &object.AddComponent<engine::Camera>();
            camera->orthographic = true;
            manager = &scene.CreateGameObject("Recording").AddComponent<SceneRecordingManager>();
            manager->recordingQuality = SceneRecorder::Quality::P360;
            manager->audioInputType = SceneRecorder::AudioInputType::Disabled;
            // With nothing skipped, each rendered frame yields a picture, which makes the
            // committed count predictable. The low quality also shows in the file names, which end
            // in 360p.
            manager->skipFrame = 0;
        });
    }
    void TearDown() override {
        // The render system goes while the engine it was built on is still alive, and before the
        // folders are deleted.
        render.reset();
        SessionFileManager::SetRootFolder(std::nullopt);
        AnalyticsManager::ResetState();
        fs::remove_all(root);
    }

    // Frames until the task is done (a stop finishes on a worker and returns at a frame).
    void Await(engine::Task<void> task) {
        // Frames have to keep running here, since blocking on the task would stop the loop that
        // completes it. The bound turns a stop that never finishes into a failure instead of a
        // hang.
        for (int i = 0; i < 1'000'000 && !task.IsCompleted(); ++i) {
            test.RunFrames(1);
            std::this_thread::yield();
        }
        // A fatal assertion leaves only this helper, so Result is not asked of an unfinished task,
        // but the calling test carries on.
        ASSERT_TRUE(task.IsCompleted());
        task.Result();
    }

    // The names come back in the order in which the double lists its events.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : product->events()) names.push_back(event["event"].get<std::string>());
        return names;
    }

    fs::path root;
    std::shared_ptr<platform::RecordingProductAnalytics> product = std::make_shared<platform::RecordingProductAnalytics>();
    engine::testing::TestEngine test;
    std::unique_ptr<engine::RenderSystem> render;
    engine::Camera* camera = nullptr;
    SceneRecordingManager* manager = nullptr;
};

// Both refusals show as one logged error each and change nothing: no recording is running
// afterwards, and not even the sessions folder has been made.
TEST_F(SceneRecordingManagerTest, StartWithoutACameraAndResumeBeforeStartAreRefused) {
    manager->StartRecordingIfNeeded({});
    EXPECT_FALSE(manager->isRecording());
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, SceneRecordingManager::kNoContentCameraError), 1);
    manager->ResumeRecording();
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, SceneRecordingManager::kResumeBeforeStartError), 1);
    engine::Task<void> stop = manager->StopRecordingIfNeeded("local_a", Location::Temp, false);
    EXPECT_TRUE(stop.IsCompleted()) << "a stop with nothing recording completes at once";
    EXPECT_FALSE(fs::exists(root / "sessions"));
}

// A recording from start to stop into the session file; a second start while recording does
// nothing; the recorder survives the stop until it is unset.
TEST_F(SceneRecordingManagerTest, RecordsIntoTheSessionFileOfALocalId) {
    manager->SetContentCameras({camera});
    manager->StartRecordingIfNeeded({Config::RecordingMode::FixedTime, 30});
    EXPECT_TRUE(manager->isRecording()) << "set before the recorder exists";
    // The start completes over the frame loop, so the recorder cannot be expected before a frame
    // has run.
    test.RunFrames(1);
    ASSERT_TRUE(manager->sceneRecorder());
    std::shared_ptr<SceneRecorder> first = manager->sceneRecorder();
    // The different mode and rate would matter if this start were accepted; the unchanged recorder
    // pointer shows that it was not.
    manager->StartRecordingIfNeeded({Config::RecordingMode::Realtime, 10});
    EXPECT_EQ(manager->sceneRecorder(), first);
    EXPECT_EQ(manager->sceneRecorder()->recorder->recorderExpiryTime, SceneRecordingManager::recorderExpiryTime);
    EXPECT_EQ(manager->sceneRecorder()->recorder->recorderSpawnInterval, SceneRecordingManager::recorderSpawnInterval);
    for (int i = 0; i < 10; ++i) {
        test.RunFrames(1);
        // Waiting after each frame keeps the encoder from falling behind, so no picture is dropped
        // and the exact count below holds.
        first->recorder->WaitUntilEncoded();
    }
    EXPECT_TRUE(manager->recordingHasVideo());
    // The upload is asked for, but the location is Temp, so no upload scan follows.
    Await(manager->StopRecordingIfNeeded("local_abc", Location::Temp, true));
    EXPECT_FALSE(manager->isRecording());
    EXPECT_TRUE(fs::exists(root / "sessions" / "Sessions" / "Temp" / "local_abc_360p.mp4"));
    EXPECT_EQ(manager->sceneRecorder(), first) << "kept until unset";
    EXPECT_FALSE(manager->recordingFailed());
    // The frame that made the recorder already gave one picture, and the loop added ten: 1 + 10 =
    // 11.
    EXPECT_EQ(first->recorder->committedFrames(), 11) << "the starting frame's picture and ten more";
    EXPECT_EQ(manager->droppedFrames(), 0);
    EXPECT_TRUE(EventNames().empty()) << "a saved video sends no analytics of its own";
    manager->UnsetSceneRecorder();
    EXPECT_FALSE(manager->sceneRecorder());
    EXPECT_TRUE(manager->contentCameras().empty());
}

// The limits are read from the recorder itself, which shows that the flag replaces both class
// constants on the way there.
TEST_F(SceneRecordingManagerTest, UnlimitedDurationHandsTheLargestValueForBothLimits) {
    manager->allowUnlimitedVideoDuration = true;
    manager->SetContentCameras({camera});
    manager->StartRecordingIfNeeded({Config::RecordingMode::Realtime, 30});
    test.RunFrames(1);
    ASSERT_TRUE(manager->sceneRecorder());
    EXPECT_EQ(manager->sceneRecorder()->recorder->recorderExpiryTime, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(manager->sceneRecorder()->recorder->recorderSpawnInterval, std::numeric_limits<int64_t>::max());
}

// Bad input: a stop before the first picture, and a session folder that cannot be made. Each is
// logged and reported and lets the next recording start; a recording that has pictures is kept
// and moved once the folder can be made.
TEST_F(SceneRecordingManagerTest, AFailedSaveIsLoggedReportedAndKeepsOnlyARecordingWithPictures) {
    struct Case {
        const char* name;
        int frames;
        bool blockFolder;
    };
    // The first case fails for want of pictures, the second for want of a folder. Both go through
    // the same manager, so the second also proves that a failed save does not block a later start.
    for (const Case& c : {Case{"stop before the first picture", 0, false}, Case{"unwritable folder", 5, true}}) {
        SCOPED_TRACE(c.name);
        // Without this, the failure event of the first case would satisfy the check in the second.
        product->ClearRecords();
        fs::remove_all(root / "sessions");
        if (c.blockFolder) {
            fs::create_directories(root / "sessions" / "Sessions");
            // A regular file named Temp makes it impossible to create a directory of that name,
            // whatever rights the test runs with.
            std::ofstream(root / "sessions" / "Sessions" / "Temp") << "a file where the folder should be";
        }
        manager->SetContentCameras({camera});
        manager->StartRecordingIfNeeded({Config::RecordingMode::FixedTime, 30});
        // Only the frame loop's own frames before the stop: none for the first case.
        if (c.frames == 0) {
            while (!manager->sceneRecorder()) test.RunFrames(1);
            // Taking away the camera input stops further pictures, because the frames that Await
            // runs would otherwise give the recording something to save.
            manager->sceneRecorder()->cameraInput.reset();
        }
        for (int i = 0; i < c.frames; ++i) test.RunFrames(1);
        Await(manager->StopRecordingIfNeeded("local_bad", Location::Temp, false));
        EXPECT_TRUE(manager->recordingFailed());
        const std::vector<std::string> names = EventNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "failed_to_save_recording"), names.end());
        std::vector<fs::path> videos;
        // The search covers the whole root, data and cache folders included, because a recording
        // that was kept does not lie at its session path.
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() == ".mp4") videos.push_back(entry.path());
        }
        const fs::path saved = root / "sessions" / "Sessions" / "Temp" / "local_bad_360p.mp4";
        if (!c.blockFolder) {
            // The message is evaluated only when the check fails, and then the list has a first
            // element.
            EXPECT_TRUE(videos.empty()) << videos.front();
        } else {
            ASSERT_EQ(videos.size(), 1u);
            EXPECT_TRUE(PendingRecordingMoves::IsPendingFileName(videos[0].filename().string())) << videos[0];
            // RetryAll returns how many recordings it moved: none while the blocking file is
            // there, then one after its removal. The last two checks show a move, not a copy.
            EXPECT_EQ(PendingRecordingMoves::RetryAll(), 0) << "the folder still cannot be made";
            fs::remove(root / "sessions" / "Sessions" / "Temp");
            EXPECT_EQ(PendingRecordingMoves::RetryAll(), 1);
            EXPECT_TRUE(fs::exists(saved));
            EXPECT_FALSE(fs::exists(videos[0]));
        }
        // Also needed for the next round, since the first case leaves a recorder without its
        // camera input.
        manager->UnsetSceneRecorder();
    }
}

// The upload scan after a stop: only into the Upload folder with the upload asked for, and after
// a failed save as well. An earlier session's file waiting in the folder shows the scan ran.
TEST_F(SceneRecordingManagerTest, AStopIntoTheUploadFolderScansItAlsoAfterAFailedSave) {
    auto device = std::make_shared<platform::FakeDeviceStatus>();
    // With no network reported, a task found by the scan is not uploaded and gone before the test
    // can look for it.
    device->network = platform::NetworkReachability::NotReachable;
    platform::IDeviceStatus::SetCurrent(device);
    // The upload manager is rebuilt after the device double is installed, and so starts without
    // tasks from earlier tests.
    Utils::Upload::UploadManager::Reinitalize();
    SessionFileManager::Reinitalize("http://127.0.0.1:9");
    struct Case {
        const char* name;
        Location location;
        bool shouldUpload;
        bool failSave;
        // The expected result. In the table it is true exactly where the location is Upload and
        // the upload is asked for; failSave makes no difference.
        bool scans;
    };
    int round = 0;
    for (const Case& c : {Case{"saved into Upload", Location::Upload, true, false, true},
                          Case{"failed save into Upload", Location::Upload, true, true, true},
                          Case{"Temp with the upload asked", Location::Temp, true, false, false},
                          Case{"failed save into Temp", Location::Temp, true, true, false},
                          Case{"Upload without the upload asked", Location::Upload, false, false, false}}) {
        SCOPED_TRACE(c.name);
        // A new name each round, earlier1 to earlier5, so a task left from one round cannot be
        // taken for the next one's.
        const std::string earlier = "earlier" + std::to_string(++round);
        // The waiting file lies in Upload even when the recording goes to Temp, so a scan started
        // by mistake would find it.
        const std::string waiting = SessionFileManager::GetLocalSessionVideoThumbnailPath(earlier, SceneRecorder::Quality::P360,
                                                                                          Location::Upload);
        SessionFileManager::CreateDirectoryIfNeeded(SessionFileManager::GetLocalRootPath(Location::Upload));
        std::ofstream(waiting) << "an earlier session's thumbnail";
        const std::string waitingId = fs::path(waiting).filename().string();
        // Set again in each round because UnsetSceneRecorder clears the cameras.
        manager->SetContentCameras({camera});
        manager->StartRecordingIfNeeded({Config::RecordingMode::FixedTime, 30});
        while (!manager->sceneRecorder()) test.RunFrames(1);
        if (c.failSave) {
            manager->sceneRecorder()->cameraInput.reset();  // nothing recorded: the save fails
        } else {
            for (int i = 0; i < 3; ++i) {
                test.RunFrames(1);
                manager->sceneRecorder()->recorder->WaitUntilEncoded();
            }
        }
        Await(manager->StopRecordingIfNeeded("local_" + std::to_string(round), c.location, c.shouldUpload));
        EXPECT_EQ(manager->recordingFailed(), c.failSave);
        // The scan runs on a worker and hands over at a frame: a loaded machine gets ten seconds for
        // it; where no scan should come, half a second shows none came.
        const auto deadline = std::chrono::steady_clock::now() + (c.scans ? std::chrono::seconds(10) : std::chrono::milliseconds(500));
        // A round that expects the scan leaves as soon as the task appears, while one that expects
        // none runs out its half second. Frames are needed in both, as the scan's result arrives
        // through the loop.
        while (std::chrono::steady_clock::now() < deadline && !Utils::Upload::UploadManager::instance().ContainsTask(waitingId)) {
            test.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(Utils::Upload::UploadManager::instance().ContainsTask(waitingId), c.scans);
        manager->UnsetSceneRecorder();
        // Removed so that scans in later rounds do not pick up this file again.
        fs::remove(waiting);
    }
    // The upload manager and the device status outlive the fixture, so both are put back for the
    // tests that follow.
    Utils::Upload::UploadManager::Reinitalize();
    platform::IDeviceStatus::SetCurrent(nullptr);
}

}  // namespace
}  // namespace Fizzmoor::Common
