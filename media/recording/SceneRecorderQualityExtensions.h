#pragma once

#include "media/recording/SceneRecorder.h"

#include <string>
#include <utility>

namespace Fizzmoor::Common {

// The recording quality's description and collage size.
class SceneRecorderQualityExtensions {
public:
    // "720p" or "360p": part of every session file name. Another value throws std::logic_error.
    static std::string Description(SceneRecorder::Quality quality);
    // (1080, 720) or (540, 360): the collage layout's image size. Another value throws
    // std::logic_error.
    static std::pair<int, int> Dimensions(SceneRecorder::Quality quality);
};

}  // namespace Fizzmoor::Common
