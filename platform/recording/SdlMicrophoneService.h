#pragma once

#include "platform/recording/IMicrophoneService.h"

#include <cstdint>

namespace platform {

// The microphone through SDL's audio capture: the default capture device (the first one when SDL
// names no default), captured as 32-bit float samples in the device's own rate and channel count.
class SdlMicrophoneService : public IMicrophoneService {
public:
    SdlMicrophoneService() = default;
    ~SdlMicrophoneService() override;
    SdlMicrophoneService(const SdlMicrophoneService&) = delete;
    SdlMicrophoneService& operator=(const SdlMicrophoneService&) = delete;

    std::optional<MicrophoneDeviceInfo> CurrentDevice() override;
    bool Start(const MicrophoneDeviceInfo& device, SampleCallback callback) override;
    void Stop() override;

private:
    static void Deliver(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    SampleCallback callback_;
};

}  // namespace platform
