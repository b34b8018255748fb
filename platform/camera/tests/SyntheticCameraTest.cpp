/*
 * Drives the synthetic camera through its function table and checks what the frame callback
 * receives. The camera's state is static, so the fixture resets it around each test, then sets an
 * 8x4 preview before the test opens the camera with the receiver as context. In the stepped tests
 * Deliver returns after the callbacks have run, so the frames can be read without a lock. In the
 * free-running test they arrive on their own, and the receiver's mutex and condition variable are
 * needed.
 */
#include "platform/camera/SyntheticCamera.h"

#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Keeps both the delivered pointer and a copy of the bytes, so a test can check the picture as it
// arrived and later look at whether the camera's own buffer still holds it.
struct Frame {
    const uint8_t* buffer;
    int32_t width, height;
    std::vector<uint8_t> bytes;
    std::thread::id thread;
};

struct Receiver {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Frame> frames;

    // Plain function with a context pointer, as the bridge takes no object; the context must be
    // the Receiver given to OpenCamera.
    static void OnFrame(void* context, const uint8_t* buffer, int32_t width, int32_t height) {
        auto* self = static_cast<Receiver*>(context);
        Frame frame{buffer, width, height, {}, std::this_thread::get_id()};
        // A null buffer or a zero side leaves the bytes empty, while the frame is still recorded.
        // An 8x4 frame copies 8 * 4 * 4 = 128 bytes.
        if (buffer && width > 0 && height > 0) frame.bytes.assign(buffer, buffer + static_cast<size_t>(width) * height * 4);
        std::lock_guard lock(self->mutex);
        self->frames.push_back(std::move(frame));
        self->arrived.notify_all();
    }
};

class SyntheticCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears settings an earlier test may have left, such as a failing open or another mode.
        SyntheticCamera::Reset();
        bridge = &SyntheticCamera::Api();
        bridge->InitBridge();
        bridge->CreateCamera();
        bridge->SetPreviewSize(8, 4);
        bridge->SetIsFrontCamera(0);
        bridge->SetScreenOrientation(270);
    }
    // Runs before the fixture's members are destroyed, so the receiver still exists while the
    // camera is reset.
    void TearDown() override { SyntheticCamera::Reset(); }

    const TrovaCameraBridgeApi* bridge = nullptr;
    Receiver receiver;
    engine::testing::LogCapture log;
};

TEST_F(SyntheticCameraTest, SteppedBurstsArriveOnTheCameraThreadBottomRowFirst) {
    ASSERT_EQ(bridge->OpenCamera(&Receiver::OnFrame, &receiver), 1);
    EXPECT_EQ(SyntheticCamera::Deliver(3), 3);
    ASSERT_EQ(receiver.frames.size(), 3u) << "Deliver returns once every callback has returned";
    for (int k = 0; k < 3; ++k) {
        const Frame& frame = receiver.frames[k];
        EXPECT_NE(frame.thread, std::this_thread::get_id());
        EXPECT_EQ(frame.width, 8);
        EXPECT_EQ(frame.height, 4);
        EXPECT_EQ(frame.bytes[0], SyntheticCamera::FrameMark(k));
        // First buffer row is the bottom of the picture; last pixel of a row is the right edge.
        EXPECT_EQ(frame.bytes[2], 255) << "bottom row first";
        // Row 3 is the last of four: (3 * 8) * 4 + 2 = 98 is the blue byte of its first pixel.
        // Blue 255 in row 0 and 0 here tells the two row orders apart.
        EXPECT_EQ(frame.bytes[(3 * 8) * 4 + 2], 0) << "top row last";
        // Pixel 7 ends the first row, so byte 29 is green at the right edge.
        EXPECT_EQ(frame.bytes[7 * 4 + 1], 255);
        EXPECT_EQ(frame.bytes[3], 255);
    }
    // The last delivered buffers are still intact.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(receiver.frames[k].buffer[0], SyntheticCamera::FrameMark(k)) << "buffer " << k << " kept";
    EXPECT_EQ(SyntheticCamera::lastScreenOrientation(), 270);
    EXPECT_FALSE(SyntheticCamera::lastIsFrontCamera());
    int32_t w = 0, h = 0;
    bridge->GetCurrentSize(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
}

TEST_F(SyntheticCameraTest, ZeroSizeFramesCarryNoPixels) {
    ASSERT_EQ(bridge->OpenCamera(&Receiver::OnFrame, &receiver), 1);
    SyntheticCamera::SetFrameSize(0, 0);
    SyntheticCamera::Deliver(1);
    // One zero side is enough for a frame without pixels, yet the width of 16 is still reported.
    SyntheticCamera::SetFrameSize(16, 0);
    SyntheticCamera::Deliver(1);
    ASSERT_EQ(receiver.frames.size(), 2u);
    EXPECT_EQ(receiver.frames[0].buffer, nullptr);
    EXPECT_EQ(receiver.frames[0].width, 0);
    EXPECT_EQ(receiver.frames[1].width, 16);
    EXPECT_EQ(receiver.frames[1].height, 0);
}

TEST_F(SyntheticCameraTest, DisconnectStopsTheFramesAndRefusesOpensUntilReconnected) {
    ASSERT_EQ(bridge->OpenCamera(&Receiver::OnFrame, &receiver), 1);
    EXPECT_EQ(SyntheticCamera::Deliver(1), 1);
    SyntheticCamera::Disconnect();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "camera disconnected"), 1);
    EXPECT_EQ(SyntheticCamera::Deliver(2), 0);
    // Closing and creating the camera again does not lift the disconnect: the open below still
    // returns 0 until Reconnect.
    bridge->CloseCamera();
    bridge->CreateCamera();
    EXPECT_EQ(bridge->OpenCamera(&Receiver::OnFrame, &receiver), 0);
    SyntheticCamera::Reconnect();
    EXPECT_EQ(bridge->OpenCamera(&Receiver::OnFrame, &receiver), 1);
    EXPECT_EQ(SyntheticCamera::Deliver(1), 1);
    // One frame from before the disconnect and one from after the reconnect; the two requested in
    // between added nothing.
    EXPECT_EQ(receiver.frames.size(), 2u);
}

TEST_F(SyntheticCameraTest, OpenFailureAndClose) {
    SyntheticCamera::SetOpenFails(true);
    EXPECT_EQ(bridge->OpenCamera(&Receiver::OnFrame, &receiver), 0);
    EXPECT_EQ(SyntheticCamera::Deliver(1), 0);
    // Cleared first, so that the next refusal can only come from the missing callback.
    SyntheticCamera::SetOpenFails(false);
    EXPECT_EQ(bridge->OpenCamera(nullptr, nullptr), 0) << "no callback, no camera";
    ASSERT_EQ(bridge->OpenCamera(&Receiver::OnFrame, &receiver), 1);
    EXPECT_TRUE(SyntheticCamera::isOpen());
    bridge->CloseCamera();
    EXPECT_FALSE(SyntheticCamera::isOpen());
    EXPECT_EQ(SyntheticCamera::Deliver(1), 0);
    EXPECT_TRUE(receiver.frames.empty());
}

TEST_F(SyntheticCameraTest, FreeRunningDeliversBurstsUntilClosed) {
    SyntheticCamera::SetMode(SyntheticCamera::Mode::FreeRunning);
    SyntheticCamera::SetRate(200, 3);
    ASSERT_EQ(bridge->OpenCamera(&Receiver::OnFrame, &receiver), 1);
    {
        // The block releases the mutex before CloseCamera, so a callback still in progress can
        // take it and finish.
        std::unique_lock lock(receiver.mutex);
        ASSERT_TRUE(receiver.arrived.wait_for(lock, std::chrono::seconds(10), [&] { return receiver.frames.size() >= 6; }));
    }
    bridge->CloseCamera();
    std::lock_guard lock(receiver.mutex);
    const size_t count = receiver.frames.size();
    // Equal counts mean that each frame the camera counted reached the receiver.
    EXPECT_EQ(SyntheticCamera::deliveredCount(), static_cast<int64_t>(count)) << "nothing after close";
}

}  // namespace
}  // namespace platform
