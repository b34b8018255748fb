#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <memory>

namespace engine {

// Plays clips through the engine's mixer. Settings apply at once, also to what is playing.
// Main thread; the mixer reads the state on the audio thread under its lock. Sound is not
// positioned: every source plays at full level on every channel, times its volume.
// Deactivating or disabling the component stops it; destroying it ends its sound.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Changing the clip stops the one playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const;
    void SetVolume(float volume);
    // Rate factor: 2 plays twice as fast and an octave up; clamped to [0, 3].
    float pitch() const;
    void SetPitch(float pitch);
    bool loop() const;
    void SetLoop(bool loop);
    // Muted sources keep playing silently.
    bool mute() const;
    void SetMute(bool mute);
    // Play when the component becomes active and enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }

    // Plays the clip from its start (after stopping it), with the next mixed frame.
    void Play();
    // Plays the clip after `seconds` of output time.
    void PlayDelayed(float seconds);
    // Plays the clip from its start exactly when the DSP clock reaches `dspTime` (seconds, as
    // AudioSettings::dspTime()); a time already passed plays at once.
    void PlayScheduled(double dspTime);
    // Plays `clip` once over whatever plays, without affecting it; not looped, not stopped by
    // Play, stopped by Stop.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();
    // Some sound is playing or scheduled, and the source is not paused.
    bool isPlaying() const;
    // Seconds into the main clip.
    float time() const;

    // Hands this source's own samples (after volume and mute, at the output format) to `tap` on
    // the audio thread, every block while the source exists; with `playOutput` false they are not
    // played out loud. Empty to remove.
    void SetTap(AudioTap tap, bool playOutput = false);

    // Plays `clip` once at `position` on a temporary object that destroys itself when done.
    static void PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const glm::vec3& position, float volume = 1.0f);

    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

private:
    void Start(uint64_t startFrame);

    std::shared_ptr<AudioClip> clip_;
    bool playOnAwake_ = false;
    std::shared_ptr<detail::AudioSourceState> state_;
};

}  // namespace engine
