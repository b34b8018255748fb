#pragma once

#include <memory>
#include <string>

#include "bodytracking/detection/CvDetectionManager.h"

namespace engine {
class GameObject;
}
namespace platform {
class ICameraService;
}

namespace Lumo {

class InputKeySequence;

// The input chosen on the command line: a pose recording (`--poses FILE`), a video file
// (`--video FILE`), or neither (the camera; with no camera, the bundled two-player recording).
struct DetectionInputOptions {
    std::string posesFile;
    std::string videoFile;
    // Default: assets/poses/two-players.json under the streaming-assets folder.
    std::string bundledRecording;
    std::int32_t numOfPlayers = 2;
    // The camera service, for the "is there a camera" check and the camera source; null: the
    // device's own.
    std::shared_ptr<platform::ICameraService> cameraService;
};

// Which input AddDetectionManager builds.
enum class DetectionInputKind { PoseRecording, VideoFile, Camera };

// Adds a CvDetectionManager to `owner`, with a camera frame provider (always, the manager needs
// it for the viewport), plus a video frame source or a recording mock detector as chosen, a
// pose detection configuration, and the viewport adjuster's template with its trigger. Call
// while building the scene; the manager starts itself.
CvDetectionManager& AddDetectionManager(engine::GameObject& owner, const DetectionInputOptions& options);

// The choice alone: a recording when posesFile is set, else a video when videoFile is set, else the
// camera when the service lists one, else the bundled recording.
DetectionInputKind ChooseDetectionInput(const DetectionInputOptions& options);

// The input the program was started with (jollyhop's --poses and --video), which scene builders
// hand to AddDetectionManager. Set once at start-up, before the first scene; main thread.
void SetAppDetectionInput(DetectionInputOptions options);
const DetectionInputOptions& AppDetectionInput();

// The remote-key sequence that opens the viewport adjuster in internal builds: up, up, down,
// down, left, right, left, right, OK (Return or the remote's select button) within 5 seconds.
std::shared_ptr<InputKeySequence> ViewportAdjusterTrigger();

// The bundled two-player recording's path.
std::string BundledTwoPlayerRecordingPath();

}  // namespace Lumo
