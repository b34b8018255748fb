// SDL's audio capture on its dummy driver (the test trees' audio driver), whose one capture device
// delivers silence in real time.
#include "platform/recording/SdlMicrophoneService.h"

#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

// Polls every 5 ms on the steady clock, which changes to the system time cannot disturb. The
// condition is asked once more at the end, so one that came true during the last sleep still
// counts.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

class SdlMicrophoneServiceTest : public ::testing::Test {
protected:
    // Must be set before SDL opens its audio, hence before a test builds the service; the 1
    // overrides a driver chosen in the environment.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlMicrophoneServiceTest, TheCaptureDeviceDeliversFloatSamplesUntilStopped) {
    SdlMicrophoneService service;
    const std::optional<MicrophoneDeviceInfo> device = service.CurrentDevice();
    ASSERT_TRUE(device) << "the dummy driver has one capture device";
    EXPECT_FALSE(device->name.empty());
    EXPECT_GT(device->sampleRate, 0);
    EXPECT_GT(device->channelCount, 0);

    // Atomic because the callback runs on SDL's thread while the test reads.
    std::atomic<int> buffers{0};
    std::atomic<int> samples{0};
    std::atomic<bool> finite{true};
    ASSERT_TRUE(service.Start(*device, [&](const float* data, int count, int64_t) {
        for (int i = 0; i < count; ++i) finite = finite && std::isfinite(data[i]);
        samples += count;
        // Raised last, so three counted buffers mean their samples and finite checks are already
        // in.
        ++buffers;
    }));
    EXPECT_TRUE(WaitFor([&] { return buffers >= 3; }, std::chrono::seconds(10))) << "buffers arrive on SDL's thread";
    EXPECT_EQ(samples % device->channelCount, 0) << "whole frames of interleaved channels";
    EXPECT_TRUE(finite);
    service.Stop();
    const int after = buffers;
    // A device still running would deliver more buffers during this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(buffers, after) << "nothing after Stop returned";
    service.Stop();  // a second stop does nothing
}

TEST_F(SdlMicrophoneServiceTest, ADeviceThatCannotOpenIsRefusedWithAMessage) {
    engine::testing::LogCapture log;
    SdlMicrophoneService service;
    bool called = false;
    // Rate and channel count are ordinary values, which leaves the name as the reason for refusal.
    EXPECT_FALSE(service.Start(MicrophoneDeviceInfo{"No such microphone", 48000, 1},
                               [&](const float*, int, int64_t) { called = true; }));
    EXPECT_TRUE(log.Contains("SdlMicrophoneService: cannot open the microphone 'No such microphone'"));
    // Gives a capture started by mistake time to call back.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace platform
