#pragma once

#include "buildingblocks/beatkit/MusicInfo.h"
#include "engine/audio/AudioBeatListener.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <cstdint>
#include <memory>

namespace Rhythm {

// Raises OnBeat on the beats of one music source: passed on from the audio beat listener that hears
// what plays (AudioAnalysisLib), or made from the song's tempo on the fixed-step clock (MusicInfo).
// Main thread; beats are raised inside the listener's OnFrame or this component's OnFrame.
class AudioBeatDetector : public engine::Component {
public:
    enum class BeatProviderType : int32_t { AudioAnalysisLib = 0, MusicInfo = 1 };

    static constexpr const char* kNoBpmWarning = "No bpm for this song";

    BeatProviderType beatProviderType = BeatProviderType::AudioAnalysisLib;
    // The listener whose beats are passed on; may be absent. Read when the detector is created.
    engine::Ref<engine::AudioBeatListener> audioEventListener;
    // The current song; may be absent.
    std::shared_ptr<Rhythm::MusicInfo> musicInfo;
    // Fixed-step time of the last tempo beat.
    float lastBeatTime = 0.0f;
    // Handlers may subscribe and unsubscribe while it is raised.
    engine::Event<> OnBeat;

    // A song of tempo 0 (or less) is used all the same after the warning "No bpm for this song": it
    // beats once.
    void SetMusicInfo(std::shared_ptr<Rhythm::MusicInfo> song);
    void SetBeatProviderType(BeatProviderType type) { beatProviderType = type; }

    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void OnListenerBeat();

    engine::EventHandle listenerHandle_ = 0;
    // A tempo beat happened (lastBeatTime 0 may be a beat at time 0).
    bool tempoStarted_ = false;
};

}  // namespace Rhythm
