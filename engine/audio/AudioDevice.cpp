/*
 * Opens SDL's default output and lets its callback pull sound from the engine's mixer. The
 * file-level device id is the only state, with 0 meaning closed; Open and Close both return early
 * on it, so repeated calls are harmless.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdlib>

namespace engine {
namespace {

SDL_AudioDeviceID device = 0;

// SDL's audio thread.
void Callback(void*, Uint8* stream, int bytes) {
    // SDL counts bytes, the mixer floats: 1024 stereo frames arrive as 8192 bytes, which is 2048
    // floats.
    AudioMixer::Instance().MixSamples(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
}

}  // namespace

bool AudioDevice::Open() {
    if (device != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogError(fmt::format("AudioDevice: no audio output: {}", SDL_GetError()));
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kDefaultSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kDefaultChannels;
    want.samples = 1024;
    want.callback = Callback;
    SDL_AudioSpec have{};
    // Only the rate may differ from the request; SDL converts the rest, so the callback can rely
    // on float samples.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        LogError(fmt::format("AudioDevice: cannot open the audio output: {}", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused, so the mixer has the granted format before the first callback.
    AudioMixer::Instance().SetFormat(have.freq, have.channels);
    // The device thread must stop before the mixer, a static, is destroyed at exit.
    static const bool closesAtExit = [] { return std::atexit(AudioDevice::Close) == 0; }();
    (void)closesAtExit;
    LogInfo(fmt::format("AudioDevice: output {} Hz, {} channels ({})", have.freq, have.channels,
                        SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "unknown"));
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioDevice::Close() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::isOpen() { return device != 0; }

}  // namespace engine
