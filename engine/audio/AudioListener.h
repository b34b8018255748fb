#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

// The ear of the scene, usually on the main camera. Its tap receives the engine's final mix
// (interleaved floats at AudioSettings' rate and channel count) on the audio thread while the
// listener is active and enabled. Volume and pause act on the whole output.
class AudioListener : public Component {
public:
    ~AudioListener() override;

    // Empty to remove.
    void SetTap(AudioTap tap);
    bool hasTap() const { return static_cast<bool>(tap_); }

    // Master volume 0..1 and pause of every sound.
    static void SetVolume(float volume);
    static float volume();
    static void SetPause(bool paused);
    static bool pause();

    void OnActivated() override;
    void OnDeactivated() override;

private:
    void Attach();
    void Detach();

    AudioTap tap_;
    bool attached_ = false;
};

}  // namespace engine
