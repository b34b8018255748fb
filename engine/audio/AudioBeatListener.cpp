/*
 * Runs every block the mixer puts out through a BeatAnalyzer on the mixing thread and raises the
 * beats found on the main thread. The two sides meet only in Shared: the tap appends to its
 * pending list under the mutex, and OnFrame takes the list and invokes onBeat.
 */
#include "engine/audio/AudioBeatListener.h"

#include <algorithm>

namespace engine {

AudioBeatListener::~AudioBeatListener() { Detach(); }

double AudioBeatListener::windowSeconds() const {
    return static_cast<double>(std::max(1, settings.windowFrames)) / Mixer().sampleRate();
}

void AudioBeatListener::Attach() {
    if (tapId_ != 0) return;
    shared_ = std::make_shared<Shared>();
    shared_->settings = settings;
    // Remembered because `mixer` may be reassigned while attached, and the tap id means something
    // only to the mixer that issued it.
    attachedMixer_ = &Mixer();
    tapId_ = attachedMixer_->AddOutputTap(
        [shared = shared_](const float* samples, int frames, int channels, uint64_t firstFrame, int sampleRate) {
            std::lock_guard lock(shared->mutex);
            if (!shared->analyzer || shared->analyzer->sampleRate() != sampleRate) {
                shared->analyzer = std::make_unique<BeatAnalyzer>(sampleRate, shared->settings);
            }
            shared->found.clear();
            shared->analyzer->Feed(samples, frames, channels, firstFrame, shared->found);
            shared->pending.insert(shared->pending.end(), shared->found.begin(), shared->found.end());
        });
}

void AudioBeatListener::Detach() {
    if (tapId_ == 0) return;
    attachedMixer_->RemoveOutputTap(tapId_);
    tapId_ = 0;
    attachedMixer_ = nullptr;
    shared_.reset();
}

void AudioBeatListener::OnActivated() { Attach(); }

void AudioBeatListener::OnDeactivated() { Detach(); }

void AudioBeatListener::OnFrame() {
    if (!shared_) return;
    std::vector<double> beats;
    {
        std::lock_guard lock(shared_->mutex);
        // Swapping empties the queue and frees the lock before handlers run, so a slow handler
        // cannot stall the mixing.
        beats.swap(shared_->pending);
    }
    for (double time : beats) {
        lastBeatTime_ = time;
        ++beatCount_;
        onBeat.Invoke(time);
    }
}

}  // namespace engine
