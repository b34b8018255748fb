#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Rhythm {

// A pool of audio sources for clips scheduled on the audio (DSP) clock. Main thread.
class AudioSourceCollection : public engine::Component {
public:
    static constexpr const char* kOutOfSourcesError = "We are running out of audio source.";

    // The pool appends the sources it creates, one child object each.
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    int32_t numOfAudioSources = 10;

    // The first idle source among the first numOfAudioSources entries, or null when all play.
    engine::AudioSource* FindAvailableAudioSource() const;
    // Starts `clip` at `time` seconds of the DSP clock on an idle source; logs an error and drops
    // the request when none is idle.
    void PlayScheduled(std::shared_ptr<engine::AudioClip> clip, double time);

    void OnCreated() override;
};

}  // namespace Rhythm
