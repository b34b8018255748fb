/*
 * Turns a recording quality into its text label; a cast value such as 2 passes the switch and
 * throws.
 */
#include "media/fakes/SceneRecorder.h"

#include <stdexcept>

namespace Fizzmoor::Common {

std::string SceneRecorder::QualityDescription(Quality quality) {
    switch (quality) {
        case Quality::P720: return "720p";
        case Quality::P360: return "360p";
    }
    throw std::invalid_argument("quality: unknown value " + std::to_string(static_cast<int32_t>(quality)));
}

}  // namespace Fizzmoor::Common
