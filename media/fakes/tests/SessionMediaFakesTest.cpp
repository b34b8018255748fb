/*
 * Tests the session path builders and two recording fakes: which path an id, a quality and a
 * location give, how the thumbnail fake holds a pending picture until a save, and how the scene
 * recording fake reacts to start, stop and unset. The root folder of SessionFileManager is
 * process-wide state, so the tests that build paths set it first and put it back to nullopt at the
 * end. The thumbnail fake is driven by publishing to its signals and checked through what it
 * recorded. A stop of the recording fake is a task, so that test runs engine frames until it ends.
 */
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "media/fakes/PartyFileManager.h"
#include "media/fakes/RecordingSceneRecordingManager.h"
#include "media/fakes/RecordingThumbnailCapturer.h"
#include "media/fakes/SessionFileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

using Location = SessionFileManager::Location;
using Quality = SceneRecorder::Quality;

// Fixes the root so that the expected paths can be written out in full, and removes it afterwards
// so that the setting does not leak into other tests of the process.
class SessionFilePaths : public ::testing::Test {
protected:
    void SetUp() override { SessionFileManager::SetRootFolder(std::filesystem::path("/data/sessions")); }
    void TearDown() override { SessionFileManager::SetRootFolder(std::nullopt); }
};

TEST_F(SessionFilePaths, NameTheLocationFolderTheIdAndTheQuality) {
    struct Case {
        Quality quality;
        Location location;
        const char* video;
        const char* thumbnail;
    };
    // Each row uses a different location, and the middle one another quality. Thumbnail and video
    // share folder and name and differ in the extension, so P360 in Cache gives local_abc_360p.mp4
    // and local_abc_360p.jpg.
    const Case cases[] = {
        {Quality::P720, Location::Upload, "/data/sessions/Upload/local_abc_720p.mp4", "/data/sessions/Upload/local_abc_720p.jpg"},
        {Quality::P360, Location::Cache, "/data/sessions/Cache/local_abc_360p.mp4", "/data/sessions/Cache/local_abc_360p.jpg"},
        {Quality::P720, Location::Temp, "/data/sessions/Temp/local_abc_720p.mp4", "/data/sessions/Temp/local_abc_720p.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        EXPECT_EQ(SessionFileManager::GetLocalSessionVideoPath("local_abc", c.quality, c.location), c.video);
        EXPECT_EQ(SessionFileManager::GetLocalSessionVideoThumbnailPath("local_abc", c.quality, c.location), c.thumbnail);
        // The party manager has to agree with the static builder for the same arguments.
        EXPECT_EQ(PartyFileManager::instance().GetLocalSessionVideoThumbnailPath("local_abc", c.quality, c.location),
                  c.thumbnail);
    }
    EXPECT_FALSE(std::filesystem::exists("/data/sessions/Upload")) << "path building touches no disk";
}

TEST_F(SessionFilePaths, AnIdThatIsNotAFileNameIsRefused) {
    // An empty id names no file, and the ones with dots or a slash would lead to another folder,
    // so the builder has to throw instead of returning a path.
    for (const char* id : {"", "..", "../../etc/x", "a/b"}) {
        SCOPED_TRACE(id);
        EXPECT_THROW(SessionFileManager::GetLocalSessionVideoPath(id, Quality::P720, Location::Temp), std::invalid_argument);
    }
    EXPECT_THROW(SceneRecorder::QualityDescription(static_cast<Quality>(7)), std::invalid_argument);
}

TEST(RecordingThumbnailCapturerTest, ALaterCaptureReplacesThePendingPicture) {
    RecordingThumbnailCapturer capturer;
    capturer.doRawThumbnailCaptureWithSize.Publish(SceneCapturer::Size::P720);
    // The game view capture takes the place of the raw P720 one as number 2. Its size is P240
    // although the picture before it was larger, so nothing carries over from the replaced
    // picture.
    capturer.doThumbnailCapture.Publish({});
    ASSERT_TRUE(capturer.pending.has_value());
    EXPECT_EQ(capturer.pending->sequence, 2);
    EXPECT_EQ(capturer.pending->kind, RecordingThumbnailCapturer::CaptureKind::GameView);
    EXPECT_EQ(capturer.pending->size, SceneCapturer::Size::P240);

    // The request names P720, but the pending P240 picture is what gets saved. The capture count
    // staying at 2 shows that no third picture was taken for it.
    capturer.doThumbnailSaveDefaultToRawThumbnail.Publish({"/t/a.jpg", SceneCapturer::Size::P720});
    ASSERT_EQ(capturer.saves.size(), 1u);
    EXPECT_EQ(capturer.saves[0].path, "/t/a.jpg");
    EXPECT_EQ(capturer.saves[0].picture.sequence, 2) << "the pending picture is saved, not a new one";
    EXPECT_FALSE(capturer.saves[0].capturedForSave);
    EXPECT_EQ(capturer.captures.size(), 2u);
}

TEST(RecordingThumbnailCapturerTest, ASaveWithNothingPendingCapturesFirst) {
    struct Case {
        const char* name;
        bool raw;
        RecordingThumbnailCapturer::CaptureKind kind;
        SceneCapturer::Size size;
    };
    const Case cases[] = {
        {"raw default", true, RecordingThumbnailCapturer::CaptureKind::Raw, SceneCapturer::Size::P720},
        {"plain save", false, RecordingThumbnailCapturer::CaptureKind::GameView, SceneCapturer::Size::P240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capturer for each row keeps the precondition of the test, that nothing is pending
        // when the save arrives.
        RecordingThumbnailCapturer capturer;
        if (c.raw) {
            capturer.doThumbnailSaveDefaultToRawThumbnail.Publish({"/t/b.jpg", c.size});
        } else {
            // This signal carries a path and no size, so c.size serves here just as the expected
            // value.
            capturer.doThumbnailSave.Publish("/t/b.jpg");
        }
        ASSERT_EQ(capturer.saves.size(), 1u);
        EXPECT_TRUE(capturer.saves[0].capturedForSave);
        EXPECT_EQ(capturer.saves[0].picture.kind, c.kind);
        EXPECT_EQ(capturer.saves[0].picture.size, c.size);
    }

    RecordingThumbnailCapturer failing;
    failing.capturesFail = true;
    failing.doThumbnailSave.Publish("/t/c.jpg");
    EXPECT_TRUE(failing.saves.empty()) << "no picture, nothing saved";
    EXPECT_EQ(failing.failedCaptures, 1);
}

// Turns the end of a stop into a flag the test can poll. The flag and the manager are held by
// reference across the co_await, so both must outlive the task.
engine::Task<void> StopThenMark(SceneRecordingManager& manager, Location location, bool& done) {
    co_await manager.StopRecordingIfNeeded("local_x", location, true);
    done = true;
}

TEST(RecordingSceneRecordingManagerTest, FollowsStartStopAndUnset) {
    engine::testing::TestEngine test;
    RecordingSceneRecordingManager* manager = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        manager = &scene.CreateGameObject("Recorder").AddComponent<RecordingSceneRecordingManager>();
    });
    SessionFileManager::SetRootFolder(std::filesystem::path("/r"));

    bool idleStopDone = false;
    // No frame is run between this call and the check, so the flag can be true only if the stop
    // never waited.
    StopThenMark(*manager, Location::Temp, idleStopDone).Forget("idle stop");
    EXPECT_TRUE(idleStopDone) << "a stop with nothing recording completes at once";
    EXPECT_TRUE(manager->stops.empty());

    manager->StartRecordingIfNeeded({SceneRecordingManager::RecordingConfig::RecordingMode::Realtime, 30});
    manager->StartRecordingIfNeeded({SceneRecordingManager::RecordingConfig::RecordingMode::FixedTime, 10});
    EXPECT_EQ(manager->starts.size(), 1u) << "a running recording is not started again";
    EXPECT_TRUE(manager->isRecording());

    // With two stop frames the recording flag drops at once, but the awaiting caller resumes on
    // the second frame: after one frame the flag is still false, after two it is true.
    manager->stopFrames = 2;
    bool stopped = false;
    StopThenMark(*manager, Location::Upload, stopped).Forget("stop");
    EXPECT_FALSE(manager->isRecording());
    test.RunFrames(1, 0.1);
    EXPECT_FALSE(stopped);
    test.RunFrames(1, 0.1);
    EXPECT_TRUE(stopped);
    ASSERT_EQ(manager->stops.size(), 1u);
    EXPECT_EQ(manager->stops[0].filePath, "/r/Upload/local_x_720p.mp4");
    EXPECT_TRUE(manager->hasRecorder) << "the recorder survives a stop";
    manager->UnsetSceneRecorder();
    EXPECT_FALSE(manager->hasRecorder);

    // With recording switched off a start is ignored, even though nothing is running that could
    // block it.
    manager->enableScreenRecording = false;
    manager->StartRecordingIfNeeded({});
    EXPECT_FALSE(manager->isRecording());
    SessionFileManager::SetRootFolder(std::nullopt);
}

}  // namespace
}  // namespace Fizzmoor::Common
