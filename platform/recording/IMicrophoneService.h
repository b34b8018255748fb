#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// An audio capture device as the service reports it.
struct MicrophoneDeviceInfo {
    std::string name;
    int32_t sampleRate = 0;
    int32_t channelCount = 0;
};

// The device's microphone: its current capture device, and capture of float samples into a
// callback. The callback runs on the service's own thread, with interleaved samples (sampleCount
// counts every channel's) and the device's timestamp in nanoseconds. Query, Start and Stop on the
// main thread.
class IMicrophoneService {
public:
    using SampleCallback = std::function<void(const float* samples, int sampleCount, int64_t deviceTimestamp)>;

    virtual ~IMicrophoneService() = default;

    // The current capture device; none when the device has no microphone.
    virtual std::optional<MicrophoneDeviceInfo> CurrentDevice() = 0;
    // Starts capturing `device` in its own format. False (logged) when it cannot be opened. A
    // running capture is stopped first.
    virtual bool Start(const MicrophoneDeviceInfo& device, SampleCallback callback) = 0;
    // Stops the capture; once it returns the callback is not called again. Nothing without one.
    virtual void Stop() = 0;

    // The app's service: SDL's audio capture unless another was installed (tests).
    static IMicrophoneService& Current();
    // Null puts SDL's back.
    static void Use(std::shared_ptr<IMicrophoneService> service);
};

}  // namespace platform
