#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

// Receives mixed samples on the audio thread: `frames` frames of `channels` interleaved floats.
// Called with the mixer locked: it must copy what it needs and return, and must not call the
// audio API.
using AudioTap = std::function<void(const float* interleaved, int frames, int channels)>;
// The same with the block's place on the DSP clock: `firstFrame` is the clock (in frames) of its
// first frame, `sampleRate` the output rate it was mixed at. Same rules as AudioTap.
using AudioClockTap =
    std::function<void(const float* interleaved, int frames, int channels, uint64_t firstFrame, int sampleRate)>;

namespace detail {

struct AudioVoice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0.0;   // clip frames, fractional when pitched or resampled
    float volumeScale = 1.0f;
    uint64_t startFrame = 0; // output frame it starts at (the DSP clock in frames)
    bool main = false;       // the source's own clip (loops); one-shots are not
};

// A source's playing state, shared by its component (main thread) and the mixer (audio thread);
// every field is guarded by the mixer's lock.
struct AudioSourceState {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
    bool loop = false;
    bool paused = false;
    std::vector<AudioVoice> voices;
    AudioTap tap;
    bool tapPlaysOutput = true;
    // Pushed samples, already at the output format (AudioStream); played before the voices.
    bool streaming = false;
    std::deque<float> stream;
};

}  // namespace detail

// Mixes every playing source into the output: resampled to the output rate with linear
// interpolation, pitch as a rate factor, mono clips on every output channel. Mix is called by the
// output device's thread (or by tests, to drive it without real time); everything else from the
// main thread. The DSP clock is the count of frames mixed so far.
class AudioMixer {
public:
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr int kDefaultChannels = 2;

    // The engine's mixer, made on first use.
    static AudioMixer& Instance();

    AudioMixer(int sampleRate = kDefaultSampleRate, int channels = kDefaultChannels);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int sampleRate() const;
    int channels() const;
    // Set by the output device when it opens with another format.
    void SetFormat(int sampleRate, int channels);

    // Seconds of output mixed so far (the DSP clock scheduled play is measured on).
    double dspTime() const;
    uint64_t mixedFrames() const;

    // Writes `frames` frames of interleaved floats (clamped to [-1, 1]) and advances the clock.
    void Mix(float* out, int frames);
    // The same for a buffer of `samples` floats (whole frames at the channel count of the moment;
    // a partial frame at the end is silence): what an output device's callback calls.
    void MixSamples(float* out, size_t samples);

    // The tap on the final mix (the listener's output); empty to remove.
    void SetOutputTap(AudioTap tap);
    // Further taps on the final mix beside the listener's (analysis, meters), called after it in
    // the order added, every block (silent and paused ones too). Returns an id for RemoveOutputTap.
    int AddOutputTap(AudioClockTap tap);
    void RemoveOutputTap(int id);
    // Master volume (0..1) and pause: a paused mixer writes silence, holds every source and keeps
    // its clock running.
    void SetVolume(float volume);
    float volume() const;
    void SetPaused(bool paused);
    bool paused() const;

    std::shared_ptr<detail::AudioSourceState> AddSource();
    void RemoveSource(const std::shared_ptr<detail::AudioSourceState>& source);
    // Runs `f` with the mixer locked, for reading or changing a source's state.
    template <class F>
    auto Locked(F&& f) const {
        std::lock_guard lock(mutex_);
        return f();
    }

private:
    void MixLocked(float* out, int frames);
    void MixSource(detail::AudioSourceState& source, float* out, int frames);

    mutable std::mutex mutex_;
    int sampleRate_;
    int channels_;
    uint64_t mixedFrames_ = 0;
    float volume_ = 1.0f;
    bool paused_ = false;
    AudioTap outputTap_;
    std::vector<std::pair<int, AudioClockTap>> clockTaps_;
    int nextTapId_ = 1;
    std::vector<std::shared_ptr<detail::AudioSourceState>> sources_;
    std::vector<float> scratch_;
};

}  // namespace engine
