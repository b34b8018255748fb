#pragma once

#include <memory>

namespace engine {
class AudioClip;
}

namespace Fizzmoor::Common {

// The mini-games' sounds, synthesised as short mono tones at 44.1 kHz instead of recorded clips.
// Each call makes a new clip; clips are immutable and can be shared.
class SynthTones {
public:
    static constexpr int kFrequency = 44100;

    // A bright ping (about 0.15 s): a hit that leaves its target standing.
    static std::shared_ptr<engine::AudioClip> Hit();
    // A crunch falling in pitch (about 0.4 s): a target destroyed.
    static std::shared_ptr<engine::AudioClip> Break();
    // A rising three-note chime (about 0.9 s): the end of the game.
    static std::shared_ptr<engine::AudioClip> End();
    // A quiet plucked arpeggio of 4 s that loops without a click: the background.
    static std::shared_ptr<engine::AudioClip> Background();
    // A short wooden tick of the last seconds.
    static std::shared_ptr<engine::AudioClip> Tick();
    // A rising fanfare for a winner, and a two-note chime for a tie.
    static std::shared_ptr<engine::AudioClip> Win();
    static std::shared_ptr<engine::AudioClip> Tie();
};

}  // namespace Fizzmoor::Common
