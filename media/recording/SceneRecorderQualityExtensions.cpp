/*
 * Turns a recording quality into its label and its collage size, each through a switch without a
 * default; a value that matches no case leaves the switch and ends in one shared throw.
 */
#include "media/recording/SceneRecorderQualityExtensions.h"

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

[[noreturn]] void NotImplemented(SceneRecorder::Quality quality) {
    throw std::logic_error("SceneRecorderQualityExtensions: quality " + std::to_string(static_cast<int32_t>(quality)) +
                           " is not implemented");
}

}  // namespace

std::string SceneRecorderQualityExtensions::Description(SceneRecorder::Quality quality) {
    switch (quality) {
        case SceneRecorder::Quality::P720: return "720p";
        case SceneRecorder::Quality::P360: return "360p";
    }
    // Reached only by a value cast from outside the enumeration; NotImplemented never returns, so
    // no return statement is needed here.
    NotImplemented(quality);
}

std::pair<int, int> SceneRecorderQualityExtensions::Dimensions(SceneRecorder::Quality quality) {
    switch (quality) {
        case SceneRecorder::Quality::P720: return {1080, 720};
        case SceneRecorder::Quality::P360: return {540, 360};
    }
    NotImplemented(quality);
}

}  // namespace Fizzmoor::Common
