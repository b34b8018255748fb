#pragma once

#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// The game-view video recorder's settings shared with its callers.
class SceneRecorder {
public:
    enum class Quality : int32_t { P720 = 0, P360 = 1 };
    enum class AudioInputType : int32_t { Disabled = 0, Microphone = 1, CameraAudioListener = 2, AudioSource = 3 };

    // "720p" or "360p": part of every session file name. Throws std::invalid_argument for a value
    // outside the enumeration.
    static std::string QualityDescription(Quality quality);
};

}  // namespace Fizzmoor::Common
