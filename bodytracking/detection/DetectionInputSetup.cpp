/*
 * Decides where body tracking gets its input and assembles the components for it on one game
 * object. An explicit pose recording wins over a video file, then comes a connected camera, and a
 * recording is the fallback. The matching source is created and configured first, then handed to a
 * new detection manager, which is returned to the caller. A separate process-wide set of options
 * can be stored and read back, but the assembly uses only the options passed to it.
 */
#include "bodytracking/detection/DetectionInputSetup.h"

#include <fmt/format.h>

#include "bodytracking/detection/PipelineStatusReporter.h"
#include "bodytracking/detection/PoseRecordingMockDetector.h"
#include "bodytracking/devtools/InputKeySequence.h"
#include "bodytracking/frames/CameraFrameProvider.h"
#include "bodytracking/frames/FrameViewportAdjuster.h"
#include "bodytracking/frames/VideoFrameProvider.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/storage/AppPaths.h"
#include "engine/video/VideoPlayer.h"
#include "platform/camera/CameraService.h"

namespace Lumo {

namespace {

// A default service made here is not written back to the options, so each call without a
// configured service creates its own request for one.
std::shared_ptr<platform::ICameraService> CameraServiceOf(const DetectionInputOptions& options) {
    return options.cameraService ? options.cameraService : platform::ICameraService::CreateDefault();
}

// Function-local static: the options are built on first use and shared by the setter and getter
// below.
DetectionInputOptions& AppInput() {
    static DetectionInputOptions options;
    return options;
}

}  // namespace

std::shared_ptr<InputKeySequence> ViewportAdjusterTrigger() {
    using engine::KeyCode;
    auto trigger = std::make_shared<InputKeySequence>();
    trigger->timeout = 5.0f;
    trigger->keySequence = {KeyCode::UpArrow,   KeyCode::UpArrow,    KeyCode::DownArrow, KeyCode::DownArrow, KeyCode::LeftArrow,
                            KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::Return};
    // Called by hand because this sequence is built in code, and last so that it sees the fields
    // set above.
    trigger->OnAfterDeserialize();
    return trigger;
}

void SetAppDetectionInput(DetectionInputOptions options) { AppInput() = std::move(options); }

// Returns a reference to the shared object, so a later SetAppDetectionInput shows through it.
const DetectionInputOptions& AppDetectionInput() { return AppInput(); }

// Does not check that the file exists. If the assets folder lookup throws, the result is a
// relative path, which depends on the process's working folder.
std::string BundledTwoPlayerRecordingPath() {
    try {
        return (engine::AppPaths::StreamingAssetsPath() / "poses" / "two-players.json").string();
    } catch (const std::exception& e) {
        engine::LogWarning(fmt::format("No streaming-assets folder ({}); looking for assets/poses in the working folder", e.what()));
        return "assets/poses/two-players.json";
    }
}

// With both a poses file and a video file set, the recording is chosen. Cameras are queried only
// when both paths are empty, and a missing service counts the same as an empty device list.
DetectionInputKind ChooseDetectionInput(const DetectionInputOptions& options) {
    if (!options.posesFile.empty()) return DetectionInputKind::PoseRecording;
    if (!options.videoFile.empty()) return DetectionInputKind::VideoFile;
    const auto service = CameraServiceOf(options);
    if (service && !service->Query(platform::CameraCriterion::Any).devices.empty()) return DetectionInputKind::Camera;
    return DetectionInputKind::PoseRecording;
}

CvDetectionManager& AddDetectionManager(engine::GameObject& owner, const DetectionInputOptions& options) {
    const DetectionInputKind kind = ChooseDetectionInput(options);

    // The manager always gives the camera source the viewport; it opens only when it is the input.
    auto& camera = owner.AddComponent<CameraFrameProvider>();
    camera.autoStart = false;
    camera.frameResConfig = std::make_shared<ProcessFrameResConfig>();
    camera.useHighResProcessFrame = std::make_shared<ConfigurableBool>();
    camera.useTrovaCamera = std::make_shared<ConfigurableBool>();
    // Passed on as given, so it stays null when the options name no service, even if the choice
    // above queried a default one.
    camera.cameraService = options.cameraService;

    VideoFrameProvider* video = nullptr;
    PoseRecordingMockDetector* mock = nullptr;
    if (kind == DetectionInputKind::VideoFile) {
        auto& player = owner.AddComponent<engine::VideoPlayer>();
        player.SetUrl(options.videoFile);
        player.SetLooping(true);
        player.SetMute(true);
        video = &owner.AddComponent<VideoFrameProvider>();
        video->autoStart = false;
        video->videoPlayer = &player;
    } else if (kind == DetectionInputKind::PoseRecording) {
        mock = &owner.AddComponent<PoseRecordingMockDetector>();
        // Path priority: the requested poses file, then the bundled recording named in the
        // options, then the standard two-player path. The last two also serve the case where no
        // camera was found.
        mock->recordingPath = options.posesFile.empty()
                                  ? (options.bundledRecording.empty() ? BundledTwoPlayerRecordingPath() : options.bundledRecording)
                                  : options.posesFile;
    }

    auto& manager = owner.AddComponent<CvDetectionManager>();
    manager.showDebugFrame = std::make_shared<ConfigurableBool>();
    manager.viewportAdjusterTemplate = std::make_shared<engine::Prefab>(FrameViewportAdjuster::Template());
    manager.viewportAdjusterTriggers.push_back(ViewportAdjusterTrigger());
    manager.poseDetectionConfig = std::make_shared<PoseDetectionConfig>();
    manager.numOfPlayers = options.numOfPlayers;
    manager.cameraFrameProvider = &camera;
    manager.videoFrameProvider = video;
    // Must happen before the manager starts, since the provider type cannot be changed afterwards.
    // Without a video the manager keeps its Camera default.
    if (video) manager.SetProviderType(CvDetectionManager::FrameProviderType::VideoClip);
    if (mock) {
        // Copied once, so changing the manager's limit later does not reach the mock.
        mock->maxPoseDetectionFps = manager.maxPoseDetectionFps;
        manager.mockDetector = mock;
    }
    // Camera-to-pose and pose-to-frame times for the runtime status bar.
    if (kind != DetectionInputKind::PoseRecording) owner.AddComponent<PipelineStatusReporter>().detectionManager = &manager;
    switch (kind) {
        // The mock is non-null here because it is created for exactly this kind.
        case DetectionInputKind::PoseRecording: engine::LogInfo("Body tracking input: pose recording " + mock->recordingPath); break;
        case DetectionInputKind::VideoFile: engine::LogInfo("Body tracking input: video " + options.videoFile); break;
        case DetectionInputKind::Camera: engine::LogInfo("Body tracking input: camera"); break;
    }
    return manager;
}

}  // namespace Lumo
