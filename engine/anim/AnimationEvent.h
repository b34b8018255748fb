#pragma once

#include <string>

namespace engine {

// A named event at a time of a clip: when playback passes `time`, the animator calls the handler
// registered under `functionName` on its object's components, with the event itself.
struct AnimationEvent {
    std::string functionName;
    // Seconds into the clip.
    float time = 0.0f;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

}  // namespace engine
