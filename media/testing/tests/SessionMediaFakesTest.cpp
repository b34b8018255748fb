/*
 * Checks that the recording fakes keep the same state rules that callers rely on. The capturer
 * tests publish on its channels instead of calling its methods, so they cover the bindings as well
 * as the recorded captures and saves. The manager test walks one component through an idle stop, a
 * start, a delayed stop, an unset and a disabled start, and each step depends on the state left by
 * the one before.
 */
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "media/testing/RecordingSceneRecordingManager.h"
#include "media/testing/RecordingThumbnailCapturer.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

using Location = SessionFileManager::Location;

// A started capturer in a scene of its own (the channels are bound when it starts).
class CapturerRig {
public:
    CapturerRig() {
        test.LoadScene([&](engine::Scene& scene) {
            capturer_ = &scene.CreateGameObject("Capturer").AddComponent<RecordingThumbnailCapturer>();
        });
        // One frame lets the component start; until then nothing listens on its channels and a
        // publish would record nothing.
        test.RunFrames(1);
    }
    RecordingThumbnailCapturer& capturer() { return *capturer_; }

private:
    engine::testing::TestEngine test;
    // Points into the scene held by `test`, so it is valid only as long as the rig lives.
    RecordingThumbnailCapturer* capturer_ = nullptr;
};

TEST(RecordingThumbnailCapturerTest, ALaterCaptureReplacesThePendingPicture) {
    CapturerRig rig;
    RecordingThumbnailCapturer& capturer = rig.capturer();
    capturer.doRawThumbnailCaptureWithSize.Publish(SceneCapturer::Size::P720);
    // The empty message ends up as a P240 capture, which ThumbnailCapture records as GameView. It
    // is the second capture, hence sequence 2 below.
    capturer.doThumbnailCapture.Publish({});
    ASSERT_TRUE(capturer.pending.has_value());
    EXPECT_EQ(capturer.pending->sequence, 2);
    EXPECT_EQ(capturer.pending->kind, RecordingThumbnailCapturer::CaptureKind::GameView);
    EXPECT_EQ(capturer.pending->size, SceneCapturer::Size::P240);

    // Asks for P720, but size and fallback kind matter only when nothing is pending, so the P240
    // picture is what gets saved.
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
    // The raw save falls back to the size in its message; the plain save carries only a path and
    // has a fixed fallback of GameView at P240.
    const Case cases[] = {
        {"raw default", true, RecordingThumbnailCapturer::CaptureKind::Raw, SceneCapturer::Size::P720},
        {"plain save", false, RecordingThumbnailCapturer::CaptureKind::GameView, SceneCapturer::Size::P240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so no pending picture or earlier save carries over.
        CapturerRig rig;
        RecordingThumbnailCapturer& capturer = rig.capturer();
        if (c.raw) {
            capturer.doThumbnailSaveDefaultToRawThumbnail.Publish({"/t/b.jpg", c.size});
        } else {
            capturer.doThumbnailSave.Publish("/t/b.jpg");
        }
        ASSERT_EQ(capturer.saves.size(), 1u);
        EXPECT_TRUE(capturer.saves[0].capturedForSave);
        EXPECT_EQ(capturer.saves[0].picture.kind, c.kind);
        EXPECT_EQ(capturer.saves[0].picture.size, c.size);
    }

    CapturerRig failingRig;
    RecordingThumbnailCapturer& failing = failingRig.capturer();
    // With captures failing, the save's own attempt leaves the slot empty, which is counted once
    // and ends the save.
    failing.capturesFail = true;
    failing.doThumbnailSave.Publish("/t/c.jpg");
    EXPECT_TRUE(failing.saves.empty()) << "no picture, nothing saved";
    EXPECT_EQ(failing.failedCaptures, 1);
}

// Sets `done` only after the stop has completed; if the stop throws, it stays false. `done` is
// held by reference and must outlive the coroutine.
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
    // Nothing has been started, so the stop returns at its guard without waiting, and the flag is
    // set before Forget returns.
    StopThenMark(*manager, Location::Temp, idleStopDone).Forget("idle stop");
    EXPECT_TRUE(idleStopDone) << "a stop with nothing recording completes at once";
    EXPECT_TRUE(manager->stops.empty());

    manager->StartRecordingIfNeeded({SceneRecordingManager::RecordingConfig::RecordingMode::Realtime, 30});
    // Differs from the first config, but the guard ignores it while a recording runs, so only the
    // Realtime start is kept.
    manager->StartRecordingIfNeeded({SceneRecordingManager::RecordingConfig::RecordingMode::FixedTime, 10});
    EXPECT_EQ(manager->starts.size(), 1u) << "a running recording is not started again";
    EXPECT_TRUE(manager->isRecording());

    // The stop now waits for two frames: after the first it is still pending, after the second it
    // completes and is listed.
    manager->stopFrames = 2;
    bool stopped = false;
    StopThenMark(*manager, Location::Upload, stopped).Forget("stop");
    // Already false before any frame has run, because the flag is cleared ahead of the waits.
    EXPECT_FALSE(manager->isRecording());
    test.RunFrames(1, 0.1);
    EXPECT_FALSE(stopped);
    test.RunFrames(1, 0.1);
    EXPECT_TRUE(stopped);
    ASSERT_EQ(manager->stops.size(), 1u);
    EXPECT_EQ(manager->stops[0].filePath, "/r/Sessions/local_x_720p.mp4");
    EXPECT_TRUE(manager->hasRecorder) << "the recorder survives a stop";
    manager->UnsetSceneRecorder();
    EXPECT_FALSE(manager->hasRecorder);

    // The earlier stop left nothing recording, so only the disabled setting can hold back this
    // start.
    manager->enableScreenRecording = false;
    manager->StartRecordingIfNeeded({});
    EXPECT_FALSE(manager->isRecording());
    // The root folder is static state, so it is cleared for whatever runs next in this process.
    SessionFileManager::SetRootFolder(std::nullopt);
}

}  // namespace
}  // namespace Fizzmoor::Common
