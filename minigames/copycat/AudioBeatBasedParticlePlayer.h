#pragma once

#include "buildingblocks/beatkit/AudioBeatBasedChanger.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
}

namespace Fizzmoor::CopyCat {

// Plays a particle emitter on each beat of the music.
class AudioBeatBasedParticlePlayer : public Rhythm::AudioBeatBasedChanger {
public:
    engine::Ref<engine::ParticleSystem> particleSystemToPlay;

    // Marks the beat and plays the emitter while this component is active and enabled.
    void OnBeat() override;
};

}  // namespace Fizzmoor::CopyCat
