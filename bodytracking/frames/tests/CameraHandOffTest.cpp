/*
 * Checks how buffers pass from the native camera's callbacks to the engine's frames, with
 * SyntheticCamera in place of a device. MakeProvider(true) selects that camera, Deliver makes the
 * callbacks, and the frames run afterwards let the provider park the latest buffer, copy it once
 * and announce the preview and process frame. The camera's state is static and its buffers are
 * freed when it closes, so many tests look at what happens when a restart, stop or destruction
 * falls between a callback and the copy.
 */
#include "bodytracking/frames/ProfilerUtil.h"
#include "bodytracking/frames/TransientFrameViewportAdjustment.h"
#include "bodytracking/frames/tests/CameraTestSupport.h"

#include <opencv2/core.hpp>

#include <cstdlib>

namespace Lumo::testing {
namespace {

using platform::SyntheticCamera;

// Channel c of the process-frame pixel (x, y).
int Channel(const cv::Mat& frame, int x, int y, int c) { return frame.at<cv::Vec4b>(y, x)[c]; }

class CameraHandOffTest : public CameraProviderFixture {};

TEST_F(CameraHandOffTest, ThreeCallbacksBetweenTwoFramesCopyOnlyTheThird) {
    MakeProvider(true);
    test->RunFrames(1);
    ASSERT_TRUE(SyntheticCamera::isOpen());
    // Deliver returns the number of callbacks made, and marks count from 0, so the third buffer
    // carries mark 2. The first two are overwritten before any engine frame can copy them.
    ASSERT_EQ(SyntheticCamera::Deliver(3), 3);
    test->RunFrames(2);
    ASSERT_EQ(announced.frames.size(), 1u);
    EXPECT_EQ(Channel(announced.frames[0], 10, 10, 0), SyntheticCamera::FrameMark(2)) << "the third buffer";
    EXPECT_EQ(announced.previews.size(), 1u);
    EXPECT_TRUE(provider->isFirstFrameReceived);

    test->RunFrames(3);
    EXPECT_EQ(announced.frames.size(), 1u) << "a buffer is copied once; no callback, no frame";
    // Once the copy is done the provider must hold no pointer into the camera's memory and must
    // have released its use count, since the camera may free that memory at any time.
    EXPECT_EQ(provider->curBuffer.load(), nullptr);
    EXPECT_EQ(provider->usingResource.load(), 0);

    ASSERT_EQ(SyntheticCamera::Deliver(1), 1);
    test->RunFrames(2);
    ASSERT_EQ(announced.frames.size(), 2u);
    EXPECT_EQ(Channel(announced.frames[1], 0, 0, 0), SyntheticCamera::FrameMark(3));
}

TEST_F(CameraHandOffTest, AParkedBufferIsCopiedAtTheEndOfTheFrameThatParkedIt) {
    MakeProvider(true);
    test->RunFrames(1);
    std::vector<double> arrivals;
    // The arrival time is read while the frame is being announced, so each entry belongs to its
    // own frame.
    provider->captureProcessFrame.Add([&](const cv::Mat&) { arrivals.push_back(provider->processFrameArrivalMs); });
    // The two clock readings enclose the callback alone. A stamp taken later, when the buffer is
    // copied, would fall after the second reading and fail the upper limit.
    const double before = FrameProvider::SteadyNowMs();
    ASSERT_EQ(SyntheticCamera::Deliver(1), 1);
    const double after = FrameProvider::SteadyNowMs();
    test->RunFrames(1);
    ASSERT_EQ(announced.frames.size(), 1u) << "not one engine frame later";
    EXPECT_EQ(Channel(announced.frames[0], 10, 10, 0), SyntheticCamera::FrameMark(0));
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_GE(arrivals[0], before) << "stamped on the camera thread at the callback";
    EXPECT_LE(arrivals[0], after);
    test->RunFrames(2);
    EXPECT_EQ(announced.frames.size(), 1u) << "copied once";
}

TEST_F(CameraHandOffTest, TheHandOffStartsTheCameraToPoseMeasurementWhenIdle) {
    MakeProvider(true);
    test->RunFrames(1);
    EXPECT_EQ(ProfilerUtil::state.load(), ProfilerUtil::FrameState::Idle) << "the camera start sets Idle";
    SyntheticCamera::Deliver(1);
    test->RunFrames(1);
    EXPECT_EQ(ProfilerUtil::state.load(), ProfilerUtil::FrameState::Received);
    EXPECT_TRUE(ProfilerUtil::GetProfile("Camera2Pose").isRunning());
    // The state is static, so it is set back for the tests that follow.
    ProfilerUtil::state = ProfilerUtil::FrameState::Idle;
}

struct OrientationCase {
    const char* name;
    bool front;
    bool mirrored;
    int leftGreen;  // G at the process frame's left edge: 0 upright, 255 mirrored
};

TEST_F(CameraHandOffTest, TheProcessFrameIsUprightAndMirroredLikeThePicture) {
    for (const OrientationCase& c : {OrientationCase{"front camera", true, true, 255},
                                     OrientationCase{"rear camera", false, false, 0}}) {
        // Drops what the previous camera announced; otherwise the count of one frame would fail on
        // the second pass.
        announced = {};
        MakeProvider(true, c.front);
        test->RunFrames(1);
        EXPECT_EQ(provider->shouldFlipH, c.mirrored) << c.name;
        EXPECT_EQ(SyntheticCamera::lastIsFrontCamera(), c.front) << c.name;
        SyntheticCamera::Deliver(1);
        test->RunFrames(2);
        ASSERT_EQ(announced.frames.size(), 1u) << c.name;
        const cv::Mat& frame = announced.frames[0];
        EXPECT_EQ(frame.size(), cv::Size(256, 144)) << c.name;
        EXPECT_EQ(frame.type(), CV_8UC4);
        // Green grows from left to right and blue from top to bottom. A process pixel covers 5x5
        // picture pixels, over which green changes by about 1 and blue by about 1.8, so a
        // tolerance of 3 allows for scaling but not for a flipped picture.
        EXPECT_NEAR(Channel(frame, 0, 0, 1), c.leftGreen, 3) << c.name;
        EXPECT_NEAR(Channel(frame, 255, 0, 1), 255 - c.leftGreen, 3) << c.name;
        EXPECT_NEAR(Channel(frame, 0, 0, 2), 0, 3) << c.name << ": top row is the picture's top";
        EXPECT_NEAR(Channel(frame, 0, 143, 2), 255, 3) << c.name;

        // The preview is the whole picture, upright in the texture (rows top-down), not mirrored
        // in its pixels: the mirror flag travels with it.
        ASSERT_EQ(announced.previews.size(), 1u);
        const auto& preview = announced.previews[0];
        EXPECT_EQ(preview.texture, provider->previewTexture) << "identity viewport: the preview texture itself";
        EXPECT_EQ(preview.mirrored, c.mirrored);
        // The preview is not scaled, so the corner value can be compared exactly.
        EXPECT_EQ(preview.texture->GetPixel(0, 0).b, 0.0f) << c.name;
        EXPECT_NEAR(preview.texture->GetPixel(1279, 719).g, 1.0f, 1e-6) << c.name;
        EXPECT_NEAR(preview.texture->GetPixel(1279, 719).b, 1.0f, 1e-6) << c.name;
    }
}

TEST_F(CameraHandOffTest, AViewportCropGivesTheCropTextureAndACroppedProcessFrame) {
    highRes->value = true;
    // The rear camera is used because it is not mirrored, so left in the process frame is left in
    // the picture.
    MakeProvider(true, false);
    auto zoom = std::make_shared<TransientFrameViewportAdjustment>();
    // Zoom 2 shows half of each side, and the offsets move the centre from 0.5 to 0.75. The
    // visible part therefore runs from 0.5 to 1, which is x from 640 and y from 360 in a 1280x720
    // picture.
    zoom->SetValue({0.25f, 0.25f, 2});  // the bottom-right quarter of the picture
    provider->viewport->AddAdjustment(zoom);
    test->RunFrames(1);
    SyntheticCamera::Deliver(1);
    test->RunFrames(2);
    ASSERT_EQ(announced.previews.size(), 1u);
    const auto& preview = announced.previews[0];
    EXPECT_EQ(preview.texture, provider->cropTexture);
    EXPECT_EQ(preview.width, 640);
    EXPECT_EQ(preview.height, 360);
    // Its top-left is the picture's pixel (640, 360).
    EXPECT_NEAR(preview.texture->GetPixel(0, 0).g * 255, 640 * 255 / 1279, 1);
    EXPECT_NEAR(preview.texture->GetPixel(0, 0).b * 255, 360 * 255 / 719, 1);

    ASSERT_EQ(announced.frames.size(), 1u);
    const cv::Mat& frame = announced.frames[0];
    EXPECT_EQ(frame.size(), cv::Size(640, 360)) << "sized from the whole frame, high resolution";
    EXPECT_NEAR(Channel(frame, 0, 0, 1), 640 * 255 / 1279, 2);
    EXPECT_NEAR(Channel(frame, 0, 0, 2), 360 * 255 / 719, 2);
    EXPECT_NEAR(Channel(frame, 639, 359, 1), 255, 2);
}

TEST_F(CameraHandOffTest, ZeroSizeBuffersAreLoggedAndNeverCopied) {
    MakeProvider(true);
    test->RunFrames(1);
    // One zero edge is enough to reject a buffer. Three bad callbacks over four frames still give
    // one warning, and none of them counts as the first picture.
    SyntheticCamera::SetFrameSize(1280, 0);
    SyntheticCamera::Deliver(2);
    SyntheticCamera::SetFrameSize(0, 0);
    SyntheticCamera::Deliver(1);
    test->RunFrames(4);
    EXPECT_TRUE(announced.frames.empty());
    EXPECT_TRUE(announced.previews.empty());
    EXPECT_EQ(test->log().Count(engine::LogLevel::Warning, "zero size"), 1) << "said once, not every frame";
    EXPECT_FALSE(provider->isFirstFrameReceived);

    SyntheticCamera::ClearFrameSize();
    SyntheticCamera::Deliver(1);
    test->RunFrames(2);
    EXPECT_EQ(announced.frames.size(), 1u) << "the next good buffer goes through";
    EXPECT_EQ(test->unobservedFailures(), 0);
}

TEST_F(CameraHandOffTest, ACameraThatDisconnectsIsLoggedAndRestartedUntilItIsBack) {
    MakeProvider(true);
    test->RunFrames(1);
    SyntheticCamera::Deliver(1);
    test->RunFrames(2);
    ASSERT_EQ(announced.frames.size(), 1u);

    SyntheticCamera::Disconnect();
    // A disconnected camera makes no callbacks, so the provider gets no signal other than silence
    // and has to keep running without pictures.
    EXPECT_EQ(SyntheticCamera::Deliver(2), 0);
    test->RunFrames(5);
    EXPECT_EQ(announced.frames.size(), 1u) << "no picture, no process frame; the game goes on";
    EXPECT_TRUE(test->log().Contains("camera disconnected"));

    // A restart (here: the screen turns) finds the camera gone; the first-picture timeout keeps
    // restarting it until it is back.
    provider->timeout = 1.0f;
    OrientationUtil::SetScreenOrientation(4);
    test->RunFrames(1);
    EXPECT_FALSE(SyntheticCamera::isOpen());
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "could not be opened"), 1);
    // 61 frames of 1/60 s last just over the 1 s timeout, enough for one retry. The camera is
    // still gone then, so the same span has to pass again after Reconnect before it opens.
    test->RunFrames(61, 1.0 / 60.0);
    EXPECT_GE(test->log().Count("camera timeout reach. Restarting camera"), 1);
    SyntheticCamera::Reconnect();
    test->RunFrames(61, 1.0 / 60.0);
    ASSERT_TRUE(SyntheticCamera::isOpen());
    SyntheticCamera::Deliver(1);
    test->RunFrames(2);
    EXPECT_EQ(announced.frames.size(), 2u);
    EXPECT_EQ(SyntheticCamera::lastScreenOrientation(), 90) << "landscape right";
    EXPECT_EQ(test->unobservedFailures(), 0);
}

TEST_F(CameraHandOffTest, ARestartClosesTheOldSessionFirstAndDropsItsParkedBuffers) {
    MakeProvider(true);
    test->RunFrames(1);
    EXPECT_EQ(SyntheticCamera::lastScreenOrientation(), 270) << "landscape left";
    // Later checks compare with this value because the count covers earlier opens as well.
    const int opens = SyntheticCamera::openCount();
    // A callback, then the screen turns before the buffer is parked: the restart closes the
    // camera (its buffers are freed) and the pending park must not keep a pointer into them.
    SyntheticCamera::Deliver(1);
    OrientationUtil::SetScreenOrientation(4);
    test->RunFrames(3);
    EXPECT_EQ(SyntheticCamera::openCount(), opens + 1);
    EXPECT_TRUE(SyntheticCamera::isOpen());
    EXPECT_EQ(SyntheticCamera::lastScreenOrientation(), 90);
    EXPECT_TRUE(announced.frames.empty()) << "the closed session's buffer is never copied";
    EXPECT_TRUE(provider->consumeStarted);

    SyntheticCamera::Deliver(1);
    test->RunFrames(2);
    ASSERT_EQ(announced.frames.size(), 1u) << "one consumer: one copy";
    // Marks run on across sessions: buffer 0 was dropped with the old session, so the first copy
    // of the new one is buffer 1.
    EXPECT_EQ(Channel(announced.frames[0], 0, 0, 0), SyntheticCamera::FrameMark(1));
}

TEST_F(CameraHandOffTest, StopEndsTheConsumerAndDeactivationClosesTheCamera) {
    MakeProvider(true);
    test->RunFrames(1);
    provider->StopRunning();
    // The consumer, the session and the camera object must all be gone as soon as StopRunning
    // returns, with no engine frame in between.
    EXPECT_FALSE(provider->consumeStarted);
    EXPECT_FALSE(SyntheticCamera::isOpen());
    EXPECT_EQ(provider->trovaCamera, nullptr);
    EXPECT_EQ(SyntheticCamera::Deliver(1), 0);
    test->RunFrames(3);
    EXPECT_TRUE(announced.frames.empty());

    provider->gameObject().SetActive(true);
    // StopRunning does not deactivate the object, so it has to be switched off and on again to
    // count as a re-activation.
    provider->gameObject().SetActive(false);
    provider->gameObject().SetActive(true);
    EXPECT_TRUE(SyntheticCamera::isOpen()) << "re-activation restarts a started provider";
    provider->gameObject().SetActive(false);
    EXPECT_FALSE(SyntheticCamera::isOpen());
}

TEST_F(CameraHandOffTest, DestroyingTheProviderClosesTheCamera) {
    MakeProvider(true);
    test->RunFrames(1);
    SyntheticCamera::Deliver(2);
    // The callbacks have been made but no frame has run, so the provider goes away with a buffer
    // still pending. The frames that follow must not touch it.
    engine::Destroy(&provider->gameObject());
    test->RunFrames(3);
    EXPECT_FALSE(SyntheticCamera::isOpen());
    EXPECT_EQ(SyntheticCamera::Deliver(1), 0);
    EXPECT_EQ(test->unobservedFailures(), 0);
}

}  // namespace
}  // namespace Lumo::testing
