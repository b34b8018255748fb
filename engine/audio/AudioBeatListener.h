#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/audio/BeatAnalyzer.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// Listens to what the scene plays and raises a beat event on the beats it hears. While active and
// enabled it taps the mixer's final mix (the listener's output, beside the recording tap), so it
// hears the same in a window and headless with the dummy driver. The audio thread only analyses
// (BeatAnalyzer) and queues beat times; OnFrame raises `onBeat` once per queued beat, in order, on
// the main thread. Sound mixed while it is inactive is not heard; a pause of the output is silence.
class AudioBeatListener : public Component {
public:
    ~AudioBeatListener() override;

    // Raised in OnFrame, once per beat heard since the previous frame, with the beat's time on the
    // DSP clock (seconds). Handlers may add or remove handlers and destroy objects.
    Event<double> onBeat;

    // Analysis settings; a change applies from the next activation.
    BeatAnalyzer::Settings settings;
    // The mixer listened to: the engine's when not set (tests may drive one of their own).
    AudioMixer* mixer = nullptr;

    // DSP time of the latest beat raised; negative before the first.
    double lastBeatTime() const { return lastBeatTime_; }
    int beatCount() const { return beatCount_; }
    // One analysis window in seconds at the mixer's rate.
    double windowSeconds() const;

    void OnActivated() override;
    void OnDeactivated() override;
    void OnFrame() override;

private:
    // Shared by the component and its tap on the audio thread.
    struct Shared {
        std::mutex mutex;
        std::unique_ptr<BeatAnalyzer> analyzer;
        BeatAnalyzer::Settings settings;
        std::vector<double> pending;
        std::vector<double> found;
    };

    AudioMixer& Mixer() const { return mixer ? *mixer : AudioMixer::Instance(); }
    void Attach();
    void Detach();

    std::shared_ptr<Shared> shared_;
    AudioMixer* attachedMixer_ = nullptr;
    int tapId_ = 0;
    double lastBeatTime_ = -1.0;
    int beatCount_ = 0;
};

}  // namespace engine
