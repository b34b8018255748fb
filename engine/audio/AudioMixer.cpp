/*
 * Sums the sources into one output block and keeps the DSP clock. Mix and MixSamples take the lock
 * and enter MixLocked, which runs MixSource for each source, applies the master volume, calls the
 * taps and then advances the clock. One mutex guards the format, clock, taps and source states, so
 * setters wait for a running block and take effect with the next.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

AudioMixer::AudioMixer(int sampleRate, int channels)
    : sampleRate_(std::max(1, sampleRate)), channels_(std::clamp(channels, 1, 8)) {}

int AudioMixer::sampleRate() const {
    std::lock_guard lock(mutex_);
    return sampleRate_;
}

int AudioMixer::channels() const {
    std::lock_guard lock(mutex_);
    return channels_;
}

void AudioMixer::SetFormat(int sampleRate, int channels) {
    std::lock_guard lock(mutex_);
    if (sampleRate > 0 && sampleRate != sampleRate_) {
        // Keep the clock's seconds, and pending starts at their times.
        double seconds = static_cast<double>(mixedFrames_) / sampleRate_;
        // Going from 48000 to 44100 Hz, a clock of 96000 frames becomes 88200, still 2 seconds,
        // and a start at 144000 becomes 132300, still 3 seconds.
        double factor = static_cast<double>(sampleRate) / sampleRate_;
        for (auto& source : sources_) {
            for (auto& voice : source->voices) {
                voice.startFrame = static_cast<uint64_t>(std::llround(static_cast<double>(voice.startFrame) * factor));
            }
        }
        mixedFrames_ = static_cast<uint64_t>(std::llround(seconds * sampleRate));
        sampleRate_ = sampleRate;
    }
    if (channels > 0) channels_ = std::clamp(channels, 1, 8);
}

double AudioMixer::dspTime() const {
    std::lock_guard lock(mutex_);
    return static_cast<double>(mixedFrames_) / sampleRate_;
}

uint64_t AudioMixer::mixedFrames() const {
    std::lock_guard lock(mutex_);
    return mixedFrames_;
}

void AudioMixer::SetOutputTap(AudioTap tap) {
    std::lock_guard lock(mutex_);
    outputTap_ = std::move(tap);
}

int AudioMixer::AddOutputTap(AudioClockTap tap) {
    std::lock_guard lock(mutex_);
    const int id = nextTapId_++;
    clockTaps_.emplace_back(id, std::move(tap));
    return id;
}

void AudioMixer::RemoveOutputTap(int id) {
    // Taps run under this same lock, so once this returns the removed tap is not running and will
    // not be called again.
    std::lock_guard lock(mutex_);
    std::erase_if(clockTaps_, [id](const auto& entry) { return entry.first == id; });
}

void AudioMixer::SetVolume(float volume) {
    std::lock_guard lock(mutex_);
    // The finite test is needed because clamp lets NaN through, which would spoil every output
    // sample.
    volume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
}

float AudioMixer::volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

void AudioMixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool AudioMixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

std::shared_ptr<detail::AudioSourceState> AudioMixer::AddSource() {
    auto source = std::make_shared<detail::AudioSourceState>();
    std::lock_guard lock(mutex_);
    sources_.push_back(source);
    return source;
}

void AudioMixer::RemoveSource(const std::shared_ptr<detail::AudioSourceState>& source) {
    std::lock_guard lock(mutex_);
    std::erase(sources_, source);
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    MixLocked(out, frames);
}

void AudioMixer::MixSamples(float* out, size_t samples) {
    std::lock_guard lock(mutex_);
    // The channel count is read under the lock that covers the mix, so SetFormat cannot change it
    // in between. Seven samples at two channels give three frames, and the seventh is zeroed
    // below.
    const size_t frames = samples / static_cast<size_t>(channels_);
    if (frames > 0) MixLocked(out, static_cast<int>(frames));
    std::fill(out + frames * channels_, out + samples, 0.0f);
}

void AudioMixer::MixLocked(float* out, int frames) {
    const size_t count = static_cast<size_t>(frames) * channels_;
    std::fill(out, out + count, 0.0f);
    // Voices keep their positions during a pause while the clock runs on, so one whose start frame
    // passes meanwhile begins with the first block after it.
    if (!paused_) {
        for (auto& source : sources_) MixSource(*source, out, frames);
        for (size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i] * volume_, -1.0f, 1.0f);
    }
    if (outputTap_) outputTap_(out, frames, channels_);
    for (const auto& [id, tap] : clockTaps_) {
        if (tap) tap(out, frames, channels_, mixedFrames_, sampleRate_);
    }
    // Advanced after the taps, which are given the clock of the block's first frame.
    mixedFrames_ += static_cast<uint64_t>(frames);
}

void AudioMixer::MixSource(detail::AudioSourceState& source, float* out, int frames) {
    // A tapped source delivers every block, silent ones too, so a recording stays continuous.
    if ((source.paused || (source.voices.empty() && source.stream.empty())) && !source.tap) return;
    const size_t count = static_cast<size_t>(frames) * channels_;
    scratch_.assign(count, 0.0f);
    const float pitch = std::clamp(std::isfinite(source.pitch) ? source.pitch : 1.0f, 0.0f, 3.0f);
    const float gain = source.mute ? 0.0f : std::clamp(source.volume, 0.0f, 1.0f);

    if (!source.paused && !source.stream.empty()) {
        // Takes whole frames only; a trailing partial frame stays queued until the rest is pushed,
        // which keeps the channels aligned. Pitch does not affect pushed samples.
        const size_t take = std::min(count, source.stream.size() - source.stream.size() % channels_);
        for (size_t i = 0; i < take; ++i) scratch_[i] = source.stream[i] * gain;
        source.stream.erase(source.stream.begin(), source.stream.begin() + static_cast<std::ptrdiff_t>(take));
    }
    for (auto& voice : source.voices) {
        if (source.paused) break;
        const AudioClip& clip = *voice.clip;
        // Clip frames to move per output frame: a 44100 Hz clip at 48000 Hz output and pitch 2
        // gives 1.8375. Pitch 0 holds the voice in place.
        const double step = static_cast<double>(clip.frequency()) / sampleRate_ * pitch;
        const int clipFrames = clip.samples();
        const int clipChannels = clip.channels();
        const float voiceGain = gain * voice.volumeScale;
        for (int i = 0; i < frames; ++i) {
            // Skipping without moving the position makes starts exact to the frame: with the clock
            // at 1024 and a start at 1500, the voice enters at i = 476 of the block.
            if (mixedFrames_ + static_cast<uint64_t>(i) < voice.startFrame) continue;
            if (voice.position >= clipFrames) break;
            const int index = static_cast<int>(voice.position);
            const float frac = static_cast<float>(voice.position - index);
            int next = index + 1;
            // The neighbour of the last frame is the first one when looping, which blends across
            // the seam; otherwise it is the last frame itself, so nothing past the end is read.
            if (next >= clipFrames) next = (voice.main && source.loop) ? 0 : index;
            for (int c = 0; c < channels_; ++c) {
                // Output channels beyond the clip's reuse its channels in turn: stereo into four
                // gives 0, 1, 0, 1.
                int channel = clipChannels == 1 ? 0 : c % clipChannels;
                float a = clip.Sample(index, channel);
                float b = clip.Sample(next, channel);
                // Position 2.25 blends three quarters of frame 2 with one quarter of frame 3.
                scratch_[static_cast<size_t>(i) * channels_ + c] += (a + (b - a) * frac) * voiceGain;
            }
            voice.position += step;
            if (voice.position >= clipFrames && voice.main && source.loop) {
                // Keeps the overshoot so the loop does not drift: in a clip of 100 frames, 101.5
                // becomes 1.5. The remainder also copes with a step longer than the clip.
                voice.position = std::fmod(voice.position, static_cast<double>(clipFrames));
            }
        }
    }
    // Looping voices were wrapped below the end above, so only finished ones go.
    std::erase_if(source.voices, [](const detail::AudioVoice& v) { return v.position >= v.clip->samples(); });

    if (source.tap) source.tap(scratch_.data(), frames, channels_);
    if (!source.tap || source.tapPlaysOutput) {
        for (size_t i = 0; i < count; ++i) out[i] += scratch_[i];
    }
}

}  // namespace engine
