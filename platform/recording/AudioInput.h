#pragma once

#include "engine/core/Ref.h"
#include "platform/recording/IClock.h"
#include "platform/recording/MediaWriter.h"

#include <atomic>
#include <memory>

namespace engine {
class AudioListener;
class AudioSource;
}  // namespace engine

namespace platform {

// Records sound: the mix an audio listener hears, or one audio source's own sound (muted: it is
// recorded, not played out loud). Samples are committed on the audio thread stamped with the
// clock. A commit that fails is logged once and ends this input's commits. Made and destroyed on
// the main thread; after destruction no more samples reach the writer.
class AudioInput {
public:
    AudioInput(std::shared_ptr<MediaWriter> writer, std::shared_ptr<IClock> clock, engine::AudioListener& listener);
    AudioInput(std::shared_ptr<MediaWriter> writer, std::shared_ptr<IClock> clock, engine::AudioSource& source);
    ~AudioInput();
    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

private:
    struct Sink;

    std::shared_ptr<Sink> sink_;
    engine::Ref<engine::AudioListener> listener_;
    engine::Ref<engine::AudioSource> source_;
};

}  // namespace platform
