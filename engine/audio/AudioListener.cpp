/*
 * Puts the active listener's tap on the mixer and takes it off on deactivation or destruction. The
 * mixer has a single slot for it, so the listener attached last wins.
 */
#include "engine/audio/AudioListener.h"

namespace engine {
namespace {
// The listener whose tap is on the mixer; main thread.
AudioListener* tapped = nullptr;
}  // namespace

AudioListener::~AudioListener() { Detach(); }

void AudioListener::SetTap(AudioTap tap) {
    tap_ = std::move(tap);
    if (isActiveAndEnabled()) Attach();
}

void AudioListener::Attach() {
    if (!tap_) {
        Detach();
        return;
    }
    AudioMixer::Instance().SetOutputTap(tap_);
    tapped = this;
    attached_ = true;
}

void AudioListener::Detach() {
    if (!attached_) return;
    attached_ = false;
    // Another listener may have replaced this one's tap since; clearing the slot then would cut
    // off that listener.
    if (tapped == this) {
        AudioMixer::Instance().SetOutputTap({});
        tapped = nullptr;
    }
}

void AudioListener::OnActivated() {
    if (tap_) Attach();
}

void AudioListener::OnDeactivated() { Detach(); }

void AudioListener::SetVolume(float volume) { AudioMixer::Instance().SetVolume(volume); }
float AudioListener::volume() { return AudioMixer::Instance().volume(); }
void AudioListener::SetPause(bool paused) { AudioMixer::Instance().SetPaused(paused); }
bool AudioListener::pause() { return AudioMixer::Instance().paused(); }

}  // namespace engine
