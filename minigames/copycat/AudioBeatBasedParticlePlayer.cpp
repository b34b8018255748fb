/*
 * Records the beat before checking anything, so isOnBeat is set even when the component is
 * inactive or has no emitter.
 */
#include "minigames/copycat/AudioBeatBasedParticlePlayer.h"

#include "engine/anim/ParticleSystem.h"

namespace Fizzmoor::CopyCat {

void AudioBeatBasedParticlePlayer::OnBeat() {
    isOnBeat = true;
    if (!isActiveAndEnabled()) return;
    if (engine::ParticleSystem* particles = particleSystemToPlay.get()) particles->Play();
}

}  // namespace Fizzmoor::CopyCat
