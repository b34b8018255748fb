#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <opencv2/core/mat.hpp>

#include "bodytracking/detection/CoreDetector.h"
#include "bodytracking/detection/CoreDetectorRuntimeSettings.h"
#include "bodytracking/detection/CvDetector.h"
#include "bodytracking/detection/CvMockDetector.h"
#include "bodytracking/ball/BallDetectionConfig.h"
#include "bodytracking/ball/BallFlowDetection.h"
#include "bodytracking/fitness/FitnessMoveType.h"
#include "bodytracking/detection/PosePostProcessor.h"
#include "bodytracking/frames/FrameInformation.h"
#include "bodytracking/hands/HandDetectionConfig.h"
#include "bodytracking/hands/PalmDetection.h"
#include "bodytracking/pose/AltRuntimeConfig.h"
#include "bodytracking/pose/PlayerTrackingConfig.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "bodytracking/records/ConfigurableBool.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/render/Texture.h"

namespace engine {
class AudioClip;
class MeshRenderer;
namespace ui {
class RawImage;
}
}  // namespace engine

namespace Lumo {

class CameraFrameProvider;
class VideoFrameProvider;
class FrameProvider;
class PersistedFrameViewportAdjustment;
class TransientFrameViewportAdjustment;
class InputKeySequence;

enum class OutputImageFitMode { None = 0, AspectFitToParent = 1, AspectFillToParent = 2 };

// The one body-tracking component of a scene: owns the frame source selection, the core detector
// and the detector switches, shows the camera picture (or the debug frame) and announces every
// result through its events. Everything runs on the main thread; every event is raised
// synchronously there, subscribers in subscription order. One PoseDetection object is shared by
// all subscribers of a pose event; its frame image is valid until the next detection.
class CvDetectionManager : public engine::Component {
public:
    enum class FrameProviderType { Camera = 0, VideoClip = 1, VideoUrl = 2 };

    // Required: when its value is true the debug frame is shown and announced instead of the preview.
    std::shared_ptr<ConfigurableBool> showDebugFrame;
    bool detectPose = true;
    bool detectFitnessMove = false;
    bool detectBall = false;
    bool detectDribble = false;
    bool detectPalms = false;
    bool detectHandPose = false;
    bool detectDerivedLeftHandPose = false;
    bool detectDerivedRightHandPose = false;
    bool parallelDecode = true;
    bool asyncInference = true;
    bool renderBasicDebugInfo = false;
    bool renderDebugText = false;
    bool renderPoseDebugInfo = true;
    bool renderPalmDebugInfo = false;
    bool renderHandPoseDebugInfo = false;
    bool renderDerivedHandPoseDebugInfo = false;
    bool renderFitnessDebugInfo = false;
    bool renderBallDebugInfo = false;
    bool renderDribbleDebugInfo = false;
    bool renderHandIndicator = false;
    bool renderShoeIndicator = false;
    bool renderHeadIndicator = false;
    bool renderBodyIndicator = false;
    bool renderRawBox = false;
    bool renderExtBox = false;
    bool renderEstBox = false;
    PlayerTrackingConfig trackingConfig;
    bool debugSoundForFitnessEvent = false;
    std::shared_ptr<engine::AudioClip> fitnessEventDebugClip;
    bool autoStart = true;
    std::int32_t numOfPlayers = 1;
    // Optional normalised expected position of each slot.
    std::vector<glm::vec2> playerPositions;
    // Required when pose detection runs; may be replaced before start.
    std::shared_ptr<PoseDetectionConfig> poseDetectionConfig;
    float maxPoseDetectionFps = 30;
    bool autoFlipAsFrontFacingPose = false;
    bool hasOverwritePoseConfigForGPU = false;
    ModelPreference modelPreference = ModelPreference::Accurate;
    std::shared_ptr<HandDetectionConfig> handDetectionConfig;
    // Replaces camera and detectors when set.
    CvMockDetector* mockDetector = nullptr;
    bool isMockDetectorStarted = false;
    PosePostProcessor* posePostProcessor = nullptr;
    FitnessMoveType fitnessMoveType = FitnessMoveType::WalkWithArmSwing;
    // Required: it receives the frame viewport whatever source is selected.
    CameraFrameProvider* cameraFrameProvider = nullptr;
    VideoFrameProvider* videoFrameProvider = nullptr;
    VideoFrameProvider* videoUrlFrameProvider = nullptr;
    FrameProviderType frameProviderType = FrameProviderType::Camera;
    std::shared_ptr<BallDetectionConfig> ballDetectionConfig;
    std::shared_ptr<DribbleDetectionConfig> dribbleDetectionConfig;
    // 0: the pose configuration's level.
    std::int32_t poseScaleLevelOverride = 0;
    OutputImageFitMode outputImageFitMode = OutputImageFitMode::None;
    engine::ui::RawImage* outputImage = nullptr;
    engine::ui::RawImage* leftHandDebugImage = nullptr;
    engine::ui::RawImage* rightHandDebugImage = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    std::vector<CvDetector*> subDetectors;
    std::shared_ptr<AltRuntimeConfig> altRuntimeConfig;
    std::shared_ptr<engine::Prefab> viewportAdjusterTemplate;
    // Remote-key sequences that open the adjuster (internal builds).
    std::vector<std::shared_ptr<InputKeySequence>> viewportAdjusterTriggers;
    std::shared_ptr<PersistedFrameViewportAdjustment> persistedViewportAdjustment;
    std::shared_ptr<TransientFrameViewportAdjustment> additionalViewportAdjustment;
    std::unique_ptr<CoreDetector> coreDetector;
    std::unique_ptr<CoreDetectorRuntimeSettings> coreDetectorRuntimeSettings;
    // Set once the pose engine has started without a usable pose model (every file missing or
    // refused): no player can be tracked, and screens that wait for players say so.
    bool poseModelUnusable = false;
    std::shared_ptr<engine::Texture> outTexture;
    // 0 left, 1 right.
    std::array<std::shared_ptr<engine::Texture>, 2> debugTextureByHandIndex;

    // Each picture displayed: every preview while the debug frame is off, every debug frame while on.
    engine::Event<const FrameInformation&> captureCameraFrame;
    // Before post-processing: the detection itself without a post-processor, a clone with one.
    engine::Event<std::shared_ptr<PoseDetection>> capturePoseDetectionWithoutPostProcess;
    // After post-processing; the same object as above when there is no post-processor.
    engine::Event<std::shared_ptr<PoseDetection>> capturePoseDetection;
    engine::Event<const PalmDetection&> capturePalmDetection;
    engine::Event<const HandPoseDetection&> captureHandPoseDetection;
    engine::Event<const DerivedHandPoseDetection&> captureDerivedHandPoseDetection;
    engine::Event<const FitnessMoveDetection&> captureFitnessMoveDetection;
    engine::Event<const BallFlowDetection&> captureBallFlowDetection;
    engine::Event<const Dribble&> captureDribbleDetection;

    CvDetectionManager();
    ~CvDetectionManager() override;

    bool isStarted() const { return isStarted_; }
    // Started, and its input gives nothing: a video file the player could not open, or a pose
    // recording that could not be read.
    bool InputUnplayable() const;

    // Before start only; afterwards logs an error and changes nothing.
    void SetProviderType(FrameProviderType type);
    // Once per manager. Throws std::out_of_range for a frameProviderType outside the enumeration.
    void StartRunning();
    void StopRunning();
    // Opens the viewport adjuster from its template on the persisted adjustment; nothing when no
    // template is set or an adjuster already exists in the scene.
    void ShowViewportAdjuster();

    // Frame-source handlers: the preview picture and the process frame of one engine frame.
    void CapturePreviewTexture(const std::shared_ptr<engine::Texture>& texture, bool shouldMirror);
    void CaptureProcessFrame(const cv::Mat& processFrame);
    // Announces a pose detection through the post-processor rules.
    void AnnouncePoseDetection(const std::shared_ptr<PoseDetection>& detection);

    void OnStarted() override;
    // With internal features on, feeds the frame's keys to the viewport-adjuster triggers.
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void FillRuntimeSettings(CoreDetectorRuntimeSettings& target) const;
    void HandleDerivedHandPoseDetection(const DerivedHandPoseDetection& detection);
    void DisplayTexture(const std::shared_ptr<engine::Texture>& texture, bool shouldMirror);
    void InitializeDetector();
    void InitializeFrameProvider();
    void HandlePoseDetection(const std::shared_ptr<PoseDetection>& detection);
    void MockDetectorOnMockPoseAnnounced(const std::shared_ptr<PoseDetection>& detection);

    bool isStarted_ = false;
    std::vector<engine::EventHandle> coreHandles_;
    engine::EventHandle mockHandle_ = 0;
    engine::Ref<FrameProvider> subscribedProvider_;
    engine::Ref<CvMockDetector> subscribedMock_;
    std::vector<engine::EventHandle> providerHandles_;
};

}  // namespace Lumo
