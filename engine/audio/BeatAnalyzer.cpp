/*
 * Sums squared mono samples into a running window and, when that is full, weighs its mean energy
 * against the kept history. Feed carries a partial window over from one call to the next, so the
 * block size does not matter, and hands a full one to CloseWindow, which decides on the beat
 * before it adds the energy to the history.
 */
#include "engine/audio/BeatAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace engine {

BeatAnalyzer::BeatAnalyzer(int sampleRate, Settings settings) : sampleRate_(std::max(1, sampleRate)), settings_(settings) {
    settings_.windowFrames = std::max(1, settings_.windowFrames);
    // With the default settings at 48 kHz this is 1.0 * 48000 / 1024 = 46.875, rounded to 47
    // windows.
    const double windows = std::max(0.0f, settings_.historySeconds) * sampleRate_ / settings_.windowFrames;
    historyLength_ = std::max<size_t>(1, static_cast<size_t>(std::lround(windows)));
}

void BeatAnalyzer::Reset() {
    history_.clear();
    historySum_ = 0.0;
    windowEnergy_ = 0.0;
    windowFill_ = 0;
    started_ = false;
    lastBeat_ = -1.0;
}

void BeatAnalyzer::Feed(const float* interleaved, int frames, int channels, uint64_t firstFrame,
                        std::vector<double>& beats) {
    if (frames <= 0 || channels <= 0 || interleaved == nullptr) return;
    if (!started_ || firstFrame != nextFrame_) {
        // After a jump back lastBeat_ would lie in the future and hold back new beats; a gap
        // forward keeps the history.
        if (started_ && firstFrame < nextFrame_) Reset();
        windowEnergy_ = 0.0;
        windowFill_ = 0;
        windowStart_ = firstFrame;
        started_ = true;
    }
    for (int i = 0; i < frames; ++i) {
        double mono = 0.0;
        for (int c = 0; c < channels; ++c) mono += interleaved[static_cast<size_t>(i) * channels + c];
        mono /= channels;
        if (!std::isfinite(mono)) mono = 0.0;
        windowEnergy_ += mono * mono;
        if (++windowFill_ == settings_.windowFrames) {
            // CloseWindow reads windowStart_, so the start moves on only afterwards.
            CloseWindow(beats);
            windowStart_ = firstFrame + static_cast<uint64_t>(i) + 1;
        }
    }
    nextFrame_ = firstFrame + static_cast<uint64_t>(frames);
}

void BeatAnalyzer::CloseWindow(std::vector<double>& beats) {
    const double energy = windowEnergy_ / settings_.windowFrames;
    // With no history both references are 0, so minimumEnergy alone decides on the level.
    const double mean = history_.empty() ? 0.0 : historySum_ / static_cast<double>(history_.size());
    const double previous = history_.empty() ? 0.0 : history_.back();
    const double start = static_cast<double>(windowStart_) / sampleRate_;
    const bool spaced = lastBeat_ < 0.0 || start - lastBeat_ >= settings_.minimumInterval - 1e-9;
    const bool rises = energy > settings_.sensitivity * mean && energy > settings_.sensitivity * previous;
    if (energy > settings_.minimumEnergy && rises && spaced) {
        beats.push_back(start);
        lastBeat_ = start;
    }
    history_.push_back(energy);
    historySum_ += energy;
    if (history_.size() > historyLength_) {
        historySum_ -= history_.front();
        history_.pop_front();
    }
    windowEnergy_ = 0.0;
    windowFill_ = 0;
}

}  // namespace engine
