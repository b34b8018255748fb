#pragma once

#include "engine/audio/AudioMixer.h"

#include <cstddef>
#include <memory>

namespace engine {

// Sound pushed by a producer (a video's audio track, say) into the engine's mixer, which plays
// it as it comes, silent while nothing is queued. Samples are interleaved floats at the mixer's
// rate and channel count (AudioSettings). Push and Clear from any thread, the rest from the
// owner's; the queue keeps at most kMaxSeconds, dropping the oldest.
class AudioStream {
public:
    static constexpr double kMaxSeconds = 2.0;

    AudioStream();
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    void Push(const float* interleaved, size_t frames);
    void Clear();
    // Frames queued, not yet played.
    size_t queuedFrames() const;

    void SetPaused(bool paused);
    void SetMute(bool mute);
    void SetVolume(float volume);

private:
    std::shared_ptr<detail::AudioSourceState> state_;
};

}  // namespace engine
