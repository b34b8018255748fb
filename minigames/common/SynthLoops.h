#pragma once

#include <memory>

namespace engine {
class AudioClip;
}

namespace Fizzmoor::Common {

// Looping noises of the motion-energy games, synthesised at 44.1 kHz mono; each loop joins
// without a click. Each call makes a new clip.
class SynthLoops {
public:
    // A soft rhythmic rubbing (1 s): something being scrubbed.
    static std::shared_ptr<engine::AudioClip> Scrub();
    // A steady hiss (1 s): water spraying.
    static std::shared_ptr<engine::AudioClip> Spray();
    // A low buzzing hum (0.5 s): a small engine; its pitch follows the source's pitch.
    static std::shared_ptr<engine::AudioClip> Engine();
    // A clock's tick-tock (1 s, two clicks): a burning fuse; it hurries with the source's pitch.
    static std::shared_ptr<engine::AudioClip> Ticking();
};

}  // namespace Fizzmoor::Common
