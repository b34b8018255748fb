/*
 * Controls one source's share of the mixer. The constructor registers a state block that the mixer
 * reads while mixing, and the methods change it inside Locked, so a block never sees half a
 * change. Play, PlayDelayed and PlayScheduled all go through Start with a start frame, while
 * PlayOneShot adds a voice of its own. Finished voices are removed by the mixer, not here.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
AudioMixer& Mixer() { return AudioMixer::Instance(); }
}  // namespace

AudioSource::AudioSource() : state_(Mixer().AddSource()) {}

AudioSource::~AudioSource() { Mixer().RemoveSource(state_); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // One-shots stay; they hold their own clips.
    Mixer().Locked([&] { std::erase_if(state_->voices, [](const detail::AudioVoice& v) { return v.main; }); });
    clip_ = std::move(clip);
}

float AudioSource::volume() const {
    return Mixer().Locked([&] { return state_->volume; });
}
void AudioSource::SetVolume(float volume) {
    // NaN would pass through clamp, so the old volume is kept instead.
    if (!std::isfinite(volume)) return;
    Mixer().Locked([&] { state_->volume = std::clamp(volume, 0.0f, 1.0f); });
}
float AudioSource::pitch() const {
    return Mixer().Locked([&] { return state_->pitch; });
}
void AudioSource::SetPitch(float pitch) {
    if (!std::isfinite(pitch)) return;
    Mixer().Locked([&] { state_->pitch = std::clamp(pitch, 0.0f, 3.0f); });
}
bool AudioSource::loop() const {
    return Mixer().Locked([&] { return state_->loop; });
}
void AudioSource::SetLoop(bool loop) {
    Mixer().Locked([&] { state_->loop = loop; });
}
bool AudioSource::mute() const {
    return Mixer().Locked([&] { return state_->mute; });
}
void AudioSource::SetMute(bool mute) {
    Mixer().Locked([&] { state_->mute = mute; });
}

// Replaces the main voice, leaves one-shots alone and lifts a pause. Without a clip it changes
// nothing, not even the pause.
void AudioSource::Start(uint64_t startFrame) {
    if (!clip_) return;
    Mixer().Locked([&] {
        std::erase_if(state_->voices, [](const detail::AudioVoice& v) { return v.main; });
        detail::AudioVoice voice;
        voice.clip = clip_;
        voice.startFrame = startFrame;
        voice.main = true;
        state_->voices.push_back(std::move(voice));
        state_->paused = false;
    });
}

// Frame 0 is never ahead of the clock, so the voice enters at the next block.
void AudioSource::Play() { Start(0); }

namespace {
// Far enough to mean "never" without overflowing frame counts.
constexpr double kLatestStart = 1e9;
}  // namespace

void AudioSource::PlayDelayed(float seconds) {
    AudioMixer& mixer = Mixer();
    // The upper bound keeps the product below in range: 1e9 seconds at 48000 Hz is 4.8e13 frames.
    double delay = std::clamp(std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0, 0.0, kLatestStart);
    // Half a second at 48000 Hz with the clock at 96000 gives start frame 120000.
    Start(mixer.mixedFrames() + static_cast<uint64_t>(std::llround(delay * mixer.sampleRate())));
}

void AudioSource::PlayScheduled(double dspTime) {
    dspTime = std::clamp(std::isfinite(dspTime) ? dspTime : 0.0, 0.0, kLatestStart);
    Start(static_cast<uint64_t>(std::llround(dspTime * Mixer().sampleRate())));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    // The voice keeps start frame 0 and is not marked main, so it does not loop. A pause is left
    // in force, and the sound then waits for UnPause.
    Mixer().Locked([&] {
        detail::AudioVoice voice;
        voice.clip = std::move(clip);
        voice.volumeScale = std::clamp(std::isfinite(volumeScale) ? volumeScale : 0.0f, 0.0f, 1.0f);
        state_->voices.push_back(std::move(voice));
    });
}

void AudioSource::Stop() {
    Mixer().Locked([&] {
        state_->voices.clear();
        state_->paused = false;
    });
}

void AudioSource::Pause() {
    Mixer().Locked([&] { state_->paused = true; });
}

void AudioSource::UnPause() {
    Mixer().Locked([&] { state_->paused = false; });
}

bool AudioSource::isPlaying() const {
    // Voices waiting for their start frame count too; pushed stream samples do not.
    return Mixer().Locked([&] { return !state_->paused && !state_->voices.empty(); });
}

float AudioSource::time() const {
    return Mixer().Locked([&] {
        for (const auto& voice : state_->voices) {
            // Position counts clip frames, so this is time within the clip: at pitch 2 it gains
            // two seconds per second of output. It stays 0 until a scheduled start is reached.
            if (voice.main) return static_cast<float>(voice.position / voice.clip->frequency());
        }
        return 0.0f;
    });
}

void AudioSource::SetTap(AudioTap tap, bool playOutput) {
    // Blocks are mixed under the same lock, so the previous tap is no longer in use when this
    // returns.
    Mixer().Locked([&] {
        state_->tap = std::move(tap);
        state_->tapPlaysOutput = playOutput;
    });
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const glm::vec3& position, float volume) {
    if (!clip) return;
    GameObject& object = GameObject::Create("One shot audio");
    object.transform().SetPosition(position);
    auto& source = object.AddComponent<AudioSource>();
    // Read before the clip is moved away below; it sets the delay after which the object is
    // destroyed.
    float length = clip->length();
    source.SetClip(std::move(clip));
    source.SetVolume(volume);
    source.Play();
    Destroy(&object, length);
}

void AudioSource::OnActivated() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDeactivated() { Stop(); }

void AudioSource::OnDestroyed() {
    Stop();
    // The state stays registered until the destructor runs, and a tapped source delivers even
    // silent blocks, so the tap has to be dropped here.
    SetTap({});
}

}  // namespace engine
