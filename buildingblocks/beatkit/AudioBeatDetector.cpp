/*
 * Turns one of two sources into OnBeat: the listener's event, subscribed to at creation and
 * removed at destruction, or a tempo clock checked in OnFrame. beatProviderType is tested at each
 * beat or frame, so it can change at run time without subscribing again.
 */
#include "buildingblocks/beatkit/AudioBeatDetector.h"

#include "engine/base/Log.h"
#include "engine/time/Time.h"

namespace Rhythm {

void AudioBeatDetector::SetMusicInfo(std::shared_ptr<Rhythm::MusicInfo> song) {
    musicInfo = std::move(song);
    if (beatProviderType == BeatProviderType::MusicInfo && musicInfo && musicInfo->musicBpm <= 0) {
        engine::LogWarning(kNoBpmWarning);
    }
}

void AudioBeatDetector::OnCreated() {
    engine::AudioBeatListener* listener = audioEventListener.get();
    if (!listener) return;
    engine::Ref<AudioBeatDetector> self(this);
    listenerHandle_ = listener->onBeat.Add([self](double) {
        if (AudioBeatDetector* detector = self.get()) detector->OnListenerBeat();
    });
}

void AudioBeatDetector::OnListenerBeat() {
    if (beatProviderType == BeatProviderType::AudioAnalysisLib) OnBeat.Invoke();
}

void AudioBeatDetector::OnFrame() {
    if (beatProviderType != BeatProviderType::MusicInfo || !musicInfo) return;
    const double now = engine::Time::fixedTime();
    // The first frame with a song beats at once, since there is no earlier beat to measure from.
    bool beat = !tempoStarted_;
    if (!beat && musicInfo->musicBpm > 0) {
        // A little slack for the fixed step's accumulated rounding (0.02 s steps make 0.49999...).
        const double interval = 60.0f / static_cast<float>(musicInfo->musicBpm);
        // At 120 bpm the interval is 0.5 s, so a beat at 1.0 is followed by one at 1.5.
        beat = now + 1e-6 >= static_cast<double>(lastBeatTime) + interval;
    }
    if (!beat) return;
    tempoStarted_ = true;
    lastBeatTime = static_cast<float>(now);
    OnBeat.Invoke();
}

void AudioBeatDetector::OnDestroyed() {
    if (engine::AudioBeatListener* listener = audioEventListener.get()) listener->onBeat.Remove(listenerHandle_);
    listenerHandle_ = 0;
}

}  // namespace Rhythm
