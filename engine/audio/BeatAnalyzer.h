#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace engine {

// Finds beats (sudden rises of loudness) in a stream of samples. The mono mix is cut into
// analysis windows of `windowFrames`; a window is a beat when its mean energy is above
// `minimumEnergy`, above `sensitivity` times both the previous window's and the mean of the
// windows of the last `historySeconds`, and it starts at least `minimumInterval` seconds after the
// previous beat. A beat is reported at the start of its window, so it lies within one window of
// the sound that made it; a steady or slowly swelling sound gives no beats. Not thread-safe: one thread feeds it (the audio thread, through AudioBeatListener).
class BeatAnalyzer {
public:
    struct Settings {
        int windowFrames = 1024;
        float historySeconds = 1.0f;
        float sensitivity = 1.6f;
        float minimumEnergy = 1e-5f;
        // 0.2 s: nothing faster than 300 beats per minute counts.
        float minimumInterval = 0.2f;
    };

    explicit BeatAnalyzer(int sampleRate, Settings settings);
    explicit BeatAnalyzer(int sampleRate) : BeatAnalyzer(sampleRate, Settings{}) {}

    // Analyses `frames` interleaved frames whose first one is frame `firstFrame` of the stream
    // (a gap or a jump back restarts the window). Appends the stream time in seconds of each
    // beat found to `beats`.
    void Feed(const float* interleaved, int frames, int channels, uint64_t firstFrame, std::vector<double>& beats);
    // Forgets the history and the current window.
    void Reset();

    int sampleRate() const { return sampleRate_; }
    const Settings& settings() const { return settings_; }
    // One analysis window in seconds: the largest lead of a beat over its sound.
    double windowSeconds() const { return static_cast<double>(settings_.windowFrames) / sampleRate_; }

private:
    void CloseWindow(std::vector<double>& beats);

    int sampleRate_;
    Settings settings_;
    size_t historyLength_;
    std::deque<double> history_;
    double historySum_ = 0.0;
    double windowEnergy_ = 0.0;
    int windowFill_ = 0;
    uint64_t windowStart_ = 0;
    uint64_t nextFrame_ = 0;
    bool started_ = false;
    double lastBeat_ = -1.0;
};

}  // namespace engine
