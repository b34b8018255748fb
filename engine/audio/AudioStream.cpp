/*
 * Registers a streaming source with the shared mixer at construction and removes it at
 * destruction; the methods in between read or change that source's state inside the mixer's
 * Locked. Push appends samples to the queue and queuedFrames counts what is left of them.
 */
#include "engine/audio/AudioStream.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioStream::AudioStream() : state_(AudioMixer::Instance().AddSource()) {
    AudioMixer::Instance().Locked([&] { state_->streaming = true; });
}

AudioStream::~AudioStream() { AudioMixer::Instance().RemoveSource(state_); }

void AudioStream::Push(const float* interleaved, size_t frames) {
    AudioMixer& mixer = AudioMixer::Instance();
    const size_t channels = static_cast<size_t>(mixer.channels());
    const size_t limit = static_cast<size_t>(kMaxSeconds * mixer.sampleRate()) * channels;
    mixer.Locked([&] {
        auto& queue = state_->stream;
        queue.insert(queue.end(), interleaved, interleaved + frames * channels);
        // The limit is a whole number of frames, so cutting the front keeps the channels aligned:
        // at 48 kHz stereo it is 2.0 * 48000 * 2 = 192000 samples.
        if (queue.size() > limit) queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(queue.size() - limit));
    });
}

void AudioStream::Clear() {
    AudioMixer::Instance().Locked([&] { state_->stream.clear(); });
}

size_t AudioStream::queuedFrames() const {
    AudioMixer& mixer = AudioMixer::Instance();
    const size_t channels = static_cast<size_t>(mixer.channels());
    return mixer.Locked([&] { return state_->stream.size() / channels; });
}

void AudioStream::SetPaused(bool paused) {
    AudioMixer::Instance().Locked([&] { state_->paused = paused; });
}

void AudioStream::SetMute(bool mute) {
    AudioMixer::Instance().Locked([&] { state_->mute = mute; });
}

void AudioStream::SetVolume(float volume) {
    // std::clamp would let a NaN through.
    if (!std::isfinite(volume)) return;
    AudioMixer::Instance().Locked([&] { state_->volume = std::clamp(volume, 0.0f, 1.0f); });
}

}  // namespace engine
