#pragma once

namespace Fizzmoor::Common {

// The recording experiment scene "RecordingExperiment": two cameras that each see their own
// coloured shape, a tone heard by the first camera's audio listener, a scene-recording component
// and the RecordingController with automatic start, camera switch and stop.
class RecordingExperimentScene {
public:
    static constexpr const char* kSceneName = "RecordingExperiment";
    static void Register();
};

}  // namespace Fizzmoor::Common
