/*
 * Runs the camera bridge's free functions with JH_CAMERA_DEVICE set to "pattern" and checks frame
 * size, delivering thread, buffer lifetime and silence after closing. Configure comes before
 * OpenCamera; frames then reach the Receiver on another thread, and WaitFor holds the test until
 * enough have arrived. The tests close the camera before they look at the collected results. A
 * separate test covers the rendering plugin's event function and remembered texture.
 */
#include "platform/camera/RenderingPlugin.h"
#include "platform/camera/TrovaCameraBridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// Collects what the camera thread delivers.
struct Receiver {
    // Guards the fields below while the camera is delivering.
    std::mutex mutex;
    std::condition_variable arrived;
    // Only the addresses are kept, not the pixels; the sum at the same index records what the
    // buffer held on delivery.
    std::vector<const uint8_t*> buffers;
    std::vector<uint64_t> sums;
    std::thread::id thread;
    int width = 0, height = 0;

    static void OnFrame(void* context, const uint8_t* buffer, int32_t width, int32_t height) {
        auto* self = static_cast<Receiver*>(context);
        // Summed during the callback, while the buffer is current, and before taking the lock so
        // that a waiting test is not held up. The 64-bit start value makes accumulate add in 64
        // bits.
        uint64_t sum = std::accumulate(buffer, buffer + static_cast<size_t>(width) * height * 4, uint64_t{0});
        std::lock_guard lock(self->mutex);
        self->buffers.push_back(buffer);
        self->sums.push_back(sum);
        self->thread = std::this_thread::get_id();
        self->width = width;
        self->height = height;
        self->arrived.notify_all();
    }
    // Returns false if the frames have not come within ten seconds, so a silent camera fails the
    // test instead of hanging it.
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return buffers.size() >= count; });
    }
};

class TrovaCameraBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("JH_CAMERA_DEVICE", "pattern", 1); }
    void TearDown() override {
        // The test body has normally closed the camera by now, so the bridge must accept a
        // repeated close.
        CloseCamera();
        unsetenv("JH_CAMERA_DEVICE");
    }
    // Sets everything up from InitBridge on, so a test can call it again after closing to prepare
    // for another open.
    static void Configure(int width, int height, int fps) {
        InitBridge();
        CreateCamera();
        SetPreviewSize(width, height);
        SetIsFrontCamera(1);
        SetTargetFps(fps);
        SetIsHandleOrientation(1);
        SetScreenOrientation(0);
    }
};

TEST_F(TrovaCameraBridgeTest, DeliversFramesOfThePreviewSizeOnItsOwnThread) {
    Configure(64, 36, 120);
    Receiver receiver;
    ASSERT_NE(OpenCamera(&Receiver::OnFrame, &receiver), 0);
    int32_t w = 0, h = 0;
    GetCurrentSize(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 36);
    ASSERT_TRUE(receiver.WaitFor(3));
    CloseCamera();
    EXPECT_EQ(receiver.width, 64);
    EXPECT_EQ(receiver.height, 36);
    EXPECT_NE(receiver.thread, std::this_thread::get_id());
}

TEST_F(TrovaCameraBridgeTest, ADeliveredBufferStaysUnchangedWhileTheNextTwoArrive) {
    Configure(32, 16, 240);
    Receiver receiver;
    ASSERT_NE(OpenCamera(&Receiver::OnFrame, &receiver), 0);
    // Eight deliveries also keep the index arithmetic below from going under zero.
    ASSERT_TRUE(receiver.WaitFor(8));
    CloseCamera();
    std::lock_guard lock(receiver.mutex);
    // After the last delivery, the three buffers before it must still hold what they held.
    const size_t last = receiver.buffers.size() - 1;
    // With exactly eight deliveries last is 7, so buffers 6 and 5 are summed again and compared
    // with their sums on arrival.
    for (size_t back = 1; back <= 2; ++back) {
        const uint8_t* buffer = receiver.buffers[last - back];
        uint64_t sum = std::accumulate(buffer, buffer + 32 * 16 * 4, uint64_t{0});
        EXPECT_EQ(sum, receiver.sums[last - back]) << back << " frame(s) back";
    }
}

TEST_F(TrovaCameraBridgeTest, NoCallbacksAfterCloseAndNoCameraWhenNoneIsThere) {
    Configure(16, 16, 240);
    Receiver receiver;
    ASSERT_NE(OpenCamera(&Receiver::OnFrame, &receiver), 0);
    ASSERT_TRUE(receiver.WaitFor(2));
    CloseCamera();
    size_t count;
    {
        std::lock_guard lock(receiver.mutex);
        count = receiver.buffers.size();
    }
    // At 240 frames per second this is about twelve frame times, enough for a camera that kept
    // running to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard lock(receiver.mutex);
        EXPECT_EQ(receiver.buffers.size(), count);
    }
    // Replaces the pattern, so the next open finds no device and returns 0.
    setenv("JH_CAMERA_DEVICE", "/dev/jollyhop-no-such-camera", 1);
    Configure(16, 16, 30);
    EXPECT_EQ(OpenCamera(&Receiver::OnFrame, &receiver), 0);
    EXPECT_EQ(OpenCamera(nullptr, nullptr), 0);
}

TEST(RenderingPluginTest, RenderEventIsANoOpAndTheTextureIsRemembered) {
    RenderingPlugin_RenderEvent event = GetRenderEventFunc();
    ASSERT_NE(event, nullptr);
    event(2);
    int texture = 0;
    SetTextureFromEngine(&texture, 1280, 720);
    int32_t w = 0, h = 0;
    // The address of a local int serves as an opaque handle; the same pointer must come back.
    EXPECT_EQ(RenderingPlugin_CurrentTexture(&w, &h), &texture);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
}

}  // namespace
