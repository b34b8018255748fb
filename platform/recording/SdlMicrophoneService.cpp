/*
 * Captures sound through SDL and hands it to one callback as floats stamped with steady-clock
 * time. Start and Stop share device_, where 0 means not capturing; an open device holds one use of
 * SDL's audio subsystem, which Stop gives back. Deliver runs on SDL's capture thread, so callback_
 * is set before the device opens and cleared only once none is open.
 */
#include "platform/recording/SdlMicrophoneService.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <fmt/format.h>

#include <chrono>

namespace platform {
namespace {

constexpr int kDefaultSampleRate = 48000;
constexpr int kDefaultChannels = 1;
constexpr Uint16 kBufferFrames = 1024;

// Keeps SDL's audio subsystem up for as long as it lives (SDL counts the users).
struct AudioSubsystem {
    bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    ~AudioSubsystem() {
        if (up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

}  // namespace

SdlMicrophoneService::~SdlMicrophoneService() { Stop(); }

std::optional<MicrophoneDeviceInfo> SdlMicrophoneService::CurrentDevice() {
    AudioSubsystem audio;
    if (!audio.up) {
        engine::LogWarning(fmt::format("SdlMicrophoneService: no audio subsystem: {}", SDL_GetError()));
        return std::nullopt;
    }
    // SDL answers -1 when it cannot list the devices; that counts as none here.
    const int count = SDL_GetNumAudioDevices(1);
    if (count <= 0) return std::nullopt;
    MicrophoneDeviceInfo info;
    SDL_AudioSpec spec{};
    char* defaultName = nullptr;
    if (SDL_GetDefaultAudioInfo(&defaultName, &spec, 1) == 0) {
        if (defaultName) info.name = defaultName;
        SDL_free(defaultName);
    } else if (SDL_GetAudioDeviceSpec(0, 1, &spec) == 0) {
        if (const char* name = SDL_GetAudioDeviceName(0, 1)) info.name = name;
    } else {
        // No format is known on this path, so the zeroed spec makes both defaults below apply. An
        // empty name makes Start open SDL's default device.
        const char* name = SDL_GetAudioDeviceName(0, 1);
        info.name = name ? name : "";
        spec = SDL_AudioSpec{};
    }
    info.sampleRate = spec.freq > 0 ? spec.freq : kDefaultSampleRate;
    info.channelCount = spec.channels > 0 ? spec.channels : kDefaultChannels;
    return info;
}

bool SdlMicrophoneService::Start(const MicrophoneDeviceInfo& device, SampleCallback callback) {
    // A running capture must end first, or its device id would be overwritten and never closed.
    Stop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::LogError(fmt::format("SdlMicrophoneService: no audio subsystem: {}", SDL_GetError()));
        return false;
    }
    callback_ = std::move(callback);
    SDL_AudioSpec want{};
    want.freq = device.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(device.channelCount);
    want.samples = kBufferFrames;
    want.callback = [](void* self, Uint8* stream, int bytes) { Deliver(self, stream, bytes); };
    want.userdata = this;
    SDL_AudioSpec have{};
    // The format asked for is the one delivered: SDL converts when the device differs.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(device.name.empty() ? nullptr : device.name.c_str(), 1, &want, &have, 0);
    if (id == 0) {
        engine::LogError(fmt::format("SdlMicrophoneService: cannot open the microphone '{}': {}", device.name, SDL_GetError()));
        callback_ = nullptr;
        // Given back here because device_ is still 0, so a later Stop would return early.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device_ = id;
    // SDL opens devices paused; 0 lets the callbacks begin.
    SDL_PauseAudioDevice(id, 0);
    engine::LogInfo(fmt::format("SdlMicrophoneService: capturing '{}' at {} Hz, {} channels", device.name, have.freq,
                                static_cast<int>(have.channels)));
    return true;
}

void SdlMicrophoneService::Stop() {
    if (device_ == 0) return;
    // Returns once SDL's capture thread is out of the callback.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    callback_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMicrophoneService::Deliver(void* self, uint8_t* stream, int bytes) {
    auto* service = static_cast<SdlMicrophoneService*>(self);
    if (!service->callback_) return;
    // Counted from the steady clock's epoch, not from the start of a recording, and read when the
    // buffer arrives.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The count covers all channels: 1024 stereo frames are 8192 bytes, passed as 2048 samples.
    service->callback_(reinterpret_cast<const float*>(stream), bytes / static_cast<int>(sizeof(float)), now);
}

}  // namespace platform
