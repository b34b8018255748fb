#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Rhythm {

// The scene's two audio sources, set by the scene: game cores stop the background at the end of a
// game and play the end sound on the effect source; games play their one-shots on soundEffect and
// may change the background's pitch. No behaviour of its own.
class AudioSourceManager : public engine::Component {
public:
    engine::Ref<engine::AudioSource> backgroundAudio;
    engine::Ref<engine::AudioSource> soundEffect;
};

}  // namespace Rhythm
