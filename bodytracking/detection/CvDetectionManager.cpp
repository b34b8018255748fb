/*
 * Connects a frame source to CoreDetector, then shows and re-announces what comes out.
 * StartRunning takes one of two paths: a mock detector that supplies poses by itself, or a real
 * detector fed by the chosen frame provider. On the real path each process frame refills the
 * runtime settings, runs the detector, uploads the debug picture and announces the ball flow.
 * Poses from both paths meet in AnnouncePoseDetection, where post-processing is applied. The
 * provider type has to be chosen before the start, and OnDestroyed detaches every handler because
 * they all capture this object.
 */
#include "bodytracking/detection/CvDetectionManager.h"

#include "bodytracking/detection/PoseRecordingMockDetector.h"
#include "bodytracking/records/SceneObjectUtils.h"
#include "bodytracking/records/GlobalOptions.h"
#include "bodytracking/devtools/InputKeySequence.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <sys/utsname.h>
#include <unistd.h>

#include <fmt/format.h>

#include "bodytracking/detection/RuntimeStatusBar.h"
#include "bodytracking/frames/CameraFrameProvider.h"
#include "bodytracking/frames/FrameViewport.h"
#include "bodytracking/frames/FrameViewportAdjuster.h"
#include "bodytracking/frames/PersistedFrameViewportAdjustment.h"
#include "bodytracking/frames/ProfilerUtil.h"
#include "bodytracking/frames/TransientFrameViewportAdjustment.h"
#include "bodytracking/frames/VideoFrameProvider.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextureIds.h"
#include "engine/time/Time.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "platform/device/DeviceInfo.h"

namespace Lumo {

namespace {

std::string DeviceName() {
    // The buffer is zeroed and one byte is held back, so a host name that is cut off still ends in
    // a terminator.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) return "unknown";
    return name;
}

std::string OperatingSystem() {
    utsname info{};
    if (uname(&info) != 0) return "Linux";
    return fmt::format("{} {} {}", info.sysname, info.release, info.machine);
}

void SetMirroredScale(engine::Transform& transform, bool mirrored) {
    transform.SetLocalScale(SceneObjectUtils::LocalScaleForMirror(transform.localScale(), mirrored));
}

}  // namespace

CvDetectionManager::CvDetectionManager()
    : persistedViewportAdjustment(std::make_shared<PersistedFrameViewportAdjustment>()),
      additionalViewportAdjustment(std::make_shared<TransientFrameViewportAdjustment>()) {}

CvDetectionManager::~CvDetectionManager() = default;

void CvDetectionManager::OnStarted() {
    engine::LogInfo("Device Name: " + DeviceName());
    engine::LogInfo("Device Model: " + platform::DeviceInfo::deviceModel());
    engine::LogInfo("OS: " + OperatingSystem());
    // Stored adjustments are loaded before the start, so the viewport built in
    // InitializeFrameProvider has them from its first frame.
    if (persistedViewportAdjustment) persistedViewportAdjustment->Reload();
    if (autoStart) StartRunning();
}

void CvDetectionManager::SetProviderType(FrameProviderType type) {
    // The provider is picked and subscribed to once, in InitializeFrameProvider. A later change
    // would leave the field out of step with the source in use, so it is refused.
    if (isStarted_) {
        engine::LogError("Setting frame provider should not be called after CVDetection Manager is started");
        return;
    }
    frameProviderType = type;
}

void CvDetectionManager::StartRunning() {
    if (mockDetector) {
        // Together with subscribedMock_ this records what was really started, so OnDestroyed
        // undoes exactly that even if the mockDetector field has changed since.
        isMockDetectorStarted = true;
        subscribedMock_ = mockDetector;
        // The handler is attached before the mock starts, so a pose announced during its start is
        // not lost.
        mockHandle_ = mockDetector->MockPoseAnnounced.Add(
            [this](std::shared_ptr<PoseDetection> detection) { MockDetectorOnMockPoseAnnounced(detection); }, this);
        mockDetector->StartRunning();
    } else {
        // Shows black until the first real picture arrives.
        if (outputImage) DisplayTexture(engine::Texture::Black(), false);
        // The detector comes first because starting the provider may deliver frames, and
        // CaptureProcessFrame discards them while coreDetector is null.
        InitializeDetector();
        InitializeFrameProvider();
    }
    isStarted_ = true;
}

void CvDetectionManager::InitializeDetector() {
    CoreDetectorSettings settings;
    settings.ballDetectionConfig = ballDetectionConfig;
    settings.dribbleDetectionConfig = dribbleDetectionConfig;
    settings.handDetectionConfig = handDetectionConfig;
    settings.poseDetectionConfig = poseDetectionConfig;
    settings.altRuntimeConfig = altRuntimeConfig;
    settings.poseScaleLevelOverride = poseScaleLevelOverride;
    settings.hasOverwritePoseConfigForGPU = hasOverwritePoseConfigForGPU;
    settings.modelPreference = modelPreference;
    coreDetector = std::make_unique<CoreDetector>(std::move(settings));
    // Fitness move, pose, dribble, derived hand, palm, hand pose: the order of subscription.
    coreHandles_ = {
        coreDetector->captureFitnessMoveDetection.Add([this](const FitnessMoveDetection& detection) {
            // The sound needs the switch, a clip and an AudioSource on this object. The detection
            // is passed on whether or not it plays.
            if (debugSoundForFitnessEvent && fitnessEventDebugClip)
                if (auto* source = gameObject().GetComponent<engine::AudioSource>()) source->PlayOneShot(fitnessEventDebugClip);
            captureFitnessMoveDetection.Invoke(detection);
        }),
        coreDetector->capturePoseDetection.Add([this](std::shared_ptr<PoseDetection> detection) { HandlePoseDetection(detection); }),
        coreDetector->captureDribbleDetection.Add([this](const Dribble& dribble) { captureDribbleDetection.Invoke(dribble); }),
        coreDetector->captureDerivedHandPoseDetection.Add(
            [this](const DerivedHandPoseDetection& detection) { HandleDerivedHandPoseDetection(detection); }),
        coreDetector->capturePalmDetection.Add([this](const PalmDetection& detection) { capturePalmDetection.Invoke(detection); }),
        coreDetector->captureHandPoseDetection.Add(
            [this](const HandPoseDetection& detection) { captureHandPoseDetection.Invoke(detection); }),
    };
    // CaptureProcessFrame dereferences this object without a check, so it must exist before the
    // provider can deliver a frame. The values filled in here are replaced on each process frame.
    if (!coreDetectorRuntimeSettings) {
        coreDetectorRuntimeSettings = std::make_unique<CoreDetectorRuntimeSettings>();
        FillRuntimeSettings(*coreDetectorRuntimeSettings);
    }
}

void CvDetectionManager::InitializeFrameProvider() {
    engine::LogInfo("Initializing frame provider");
    if (cameraFrameProvider) {
        // The viewport holds the same adjustment objects as this manager, so later edits to them,
        // such as those made through the adjuster dialog, need no new viewport. It is set up even
        // when a video is the chosen source.
        cameraFrameProvider->viewport = std::make_shared<FrameViewport>(std::vector<std::shared_ptr<FrameViewportAdjustment>>{
            persistedViewportAdjustment, additionalViewportAdjustment});
        cameraFrameProvider->ApplyFrameResConfigToViewport();
    } else {
        engine::LogError("CvDetectionManager: no camera frame provider is set; the scene must provide one");
    }
    FrameProvider* provider = nullptr;
    // A value outside the enumeration throws. A known type whose provider is not assigned just
    // leaves provider null, and the function then returns without subscribing.
    switch (frameProviderType) {
        case FrameProviderType::Camera: provider = cameraFrameProvider; break;
        case FrameProviderType::VideoClip: provider = videoFrameProvider; break;
        case FrameProviderType::VideoUrl: provider = videoUrlFrameProvider; break;
        default: throw std::out_of_range("frameProviderType");
    }
    if (!provider) return;
    // Remembers which source was subscribed to, so OnDestroyed can detach from it without choosing
    // by type again.
    subscribedProvider_ = provider;
    providerHandles_ = {
        provider->captureProcessFrame.Add([this](const cv::Mat& frame) { CaptureProcessFrame(frame); }, this),
        provider->capturePreviewTexture.Add(
            [this](const std::shared_ptr<engine::Texture>& texture, bool shouldMirror) { CapturePreviewTexture(texture, shouldMirror); },
            this),
    };
    // A provider with autoStart set starts by itself, so only the others are started here, and
    // only after the handlers above are attached.
    if (!provider->autoStart) provider->StartRunning();
}

// Copies the manager's fields into the per-frame settings. Since CaptureProcessFrame calls it for
// each frame, a field changed at run time takes effect on the next one. frameArrivalMs is not a
// field of the manager, so the caller sets it separately.
void CvDetectionManager::FillRuntimeSettings(CoreDetectorRuntimeSettings& target) const {
    target.shouldDetectPose = detectPose;
    target.shouldDetectFitnessMove = detectFitnessMove;
    target.shouldDetectBall = detectBall;
    target.shouldDetectDribble = detectDribble;
    target.shouldDetectPalms = detectPalms;
    target.shouldDetectHandPose = detectHandPose;
    target.shouldDetectDerivedLeftHandPose = detectDerivedLeftHandPose;
    target.shouldDetectDerivedRightHandPose = detectDerivedRightHandPose;
    target.shouldDoAsyncInference = asyncInference;
    target.shouldParallelDecode = parallelDecode;
    // A missing showDebugFrame setting counts as off.
    target.shouldRenderDebugFrame = showDebugFrame && showDebugFrame->value;
    target.shouldRenderDebugText = renderDebugText;
    target.shouldRenderBasicDebugInfo = renderBasicDebugInfo;
    target.shouldRenderPoseDebugInfo = renderPoseDebugInfo;
    target.shouldRenderPalmDebugInfo = renderPalmDebugInfo;
    target.shouldRenderHandPoseDebugInfo = renderHandPoseDebugInfo;
    target.shouldRenderDerivedHandPoseDebugInfo = renderDerivedHandPoseDebugInfo;
    target.shouldRenderFitnessDebugInfo = renderFitnessDebugInfo;
    target.shouldRenderBallDebugInfo = renderBallDebugInfo;
    target.shouldRenderDribbleDebugInfo = renderDribbleDebugInfo;
    target.shouldRenderHandIndicator = renderHandIndicator;
    target.shouldRenderShoeIndicator = renderShoeIndicator;
    target.shouldRenderHeadIndicator = renderHeadIndicator;
    target.shouldRenderBodyIndicator = renderBodyIndicator;
    target.shouldRenderRawBox = renderRawBox;
    target.shouldRenderExtBox = renderExtBox;
    target.shouldRenderEstBox = renderEstBox;
    target.trackingConfig = trackingConfig;
    target.fitnessMoveType = fitnessMoveType;
    target.numOfPlayers = numOfPlayers;
    target.playerPositions = playerPositions;
    // These are plain pointers, so each sub-detector must outlive the Process call that draws it.
    // Null entries are skipped there.
    target.subDetectors = subDetectors;
    target.maxPoseDetectionFps = maxPoseDetectionFps;
    target.autoFlipAsFrontFacingPose = autoFlipAsFrontFacingPose;
}

void CvDetectionManager::CapturePreviewTexture(const std::shared_ptr<engine::Texture>& texture, bool shouldMirror) {
    // While the debug frame is on, CaptureProcessFrame displays its own texture, and showing the
    // preview as well would overwrite it.
    if (showDebugFrame && showDebugFrame->value) return;
    DisplayTexture(texture, shouldMirror);
}

// Runs once per process frame, in a fixed sequence: settings, detection, debug picture, ball flow.
// Subscribers of the pose event may be called from inside the Process call, before the debug
// picture is shown.
void CvDetectionManager::CaptureProcessFrame(const cv::Mat& processFrame) {
    if (!coreDetector || processFrame.empty()) return;
    FillRuntimeSettings(*coreDetectorRuntimeSettings);
    FrameProvider* provider = subscribedProvider_.get();
    coreDetectorRuntimeSettings->frameArrivalMs = provider ? provider->processFrameArrivalMs : 0;
    // An empty status leaves the last known text on the bar.
    if (RuntimeStatusBar* bar = RuntimeStatusBar::instance; bar && provider && !provider->sourceStatus.empty())
        bar->cameraDeviceStatus = provider->sourceStatus;
    // The time passes through float before it becomes a double, so it moves in float steps: about
    // 0.00024 s after one hour.
    const double frameTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    const CoreDetectorFrameResult result = coreDetector->Process(processFrame, frameTime, *coreDetectorRuntimeSettings);
    // An engine without a detector means that the pose model could not be used. Before the first
    // engine exists the flag stays false.
    poseModelUnusable = coreDetector->poseEngine && !coreDetector->poseEngine->poseDetector;
    if (showDebugFrame && showDebugFrame->value && !result.outputFrame.empty()) {
        const cv::Mat& frame = result.outputFrame;
        // The texture is reused as long as the size matches, so normally only pixels are uploaded.
        if (!outTexture || outTexture->width() != frame.cols || outTexture->height() != frame.rows) {
            outTexture = std::make_shared<engine::Texture>(frame.cols, frame.rows);
            outTexture->SetName("CvDetectionManager debug frame");
        }
        // Both the image and the engine's textures run top-down, so rows are copied as they are.
        cv::Mat rgba = frame.isContinuous() ? frame : frame.clone();
        // SetPixels gets a bare pointer and no row stride, which is why rows with gaps were cloned
        // into one block above. Only four-channel byte images have the layout passed on here; for
        // others the upload is skipped.
        if (rgba.type() == CV_8UC4) outTexture->SetPixels(0, 0, rgba.cols, rgba.rows, rgba.data);
        DisplayTexture(outTexture, false);
    }
    // Once a ball engine exists a result is announced for every processed frame, including frames
    // without a ball and frames after ball detection was switched off. frameTime is the engine's
    // own, so listeners can tell how old the result is.
    if (coreDetector->HasBallEngine()) {
        const BallDetectionEngineResult ballResult = coreDetector->ballEngine->Result();
        BallFlowDetection detection;
        detection.majorBallFlow = ballResult.majorBallFlow;
        detection.frameTime = ballResult.frameTime;
        detection.frameSize = glm::vec2(static_cast<float>(ballResult.referenceFrameSize.width),
                                        static_cast<float>(ballResult.referenceFrameSize.height));
        captureBallFlowDetection.Invoke(detection);
    }
}

void CvDetectionManager::HandleDerivedHandPoseDetection(const DerivedHandPoseDetection& detection) {
    const cv::Mat& image = detection.debugImage;
    // The index is checked before it selects a texture, and the type check matches what the upload
    // needs. When any test fails only the debug picture is skipped; the detection is still
    // announced at the end.
    if (renderDerivedHandPoseDebugInfo && !image.empty() && image.type() == CV_8UC4 && detection.handIndex >= 0 &&
        detection.handIndex < static_cast<int>(debugTextureByHandIndex.size())) {
        auto& texture = debugTextureByHandIndex[static_cast<std::size_t>(detection.handIndex)];
        if (!texture || texture->width() != image.cols || texture->height() != image.rows) {
            texture = std::make_shared<engine::Texture>(image.cols, image.rows);
            texture->SetName(detection.handIndex == 0 ? "CvDetectionManager left hand" : "CvDetectionManager right hand");
        }
        // Image and texture rows both run top-down.
        const cv::Mat rows = image.isContinuous() ? image : image.clone();
        texture->SetPixels(0, 0, rows.cols, rows.rows, rows.data);
        // Index 0 goes to the left image and any other valid index to the right one. The image may
        // be unassigned, in which case the texture is updated but not shown.
        if (engine::ui::RawImage* target = detection.handIndex == 0 ? leftHandDebugImage : rightHandDebugImage) {
            engine::ui::TextureRef ref;
            ref.id = engine::TextureIds::IdOf(texture);
            ref.width = texture->width();
            ref.height = texture->height();
            ref.name = texture->name();
            target->SetTexture(ref);
        }
    }
    captureDerivedHandPoseDetection.Invoke(detection);
}

// Feeds three independent outputs: the UI image, the mesh renderer and the captureCameraFrame
// event. A null texture leaves the UI image as it was, but is still set on the renderer and
// announced.
void CvDetectionManager::DisplayTexture(const std::shared_ptr<engine::Texture>& texture, bool shouldMirror) {
    if (outputImage && texture) {
        engine::ui::TextureRef ref;
        ref.id = engine::TextureIds::IdOf(texture);
        ref.width = texture->width();
        ref.height = texture->height();
        ref.name = texture->name();
        outputImage->SetTexture(ref);
        if (outputImageFitMode != OutputImageFitMode::None && texture->width() > 0 && texture->height() > 0) {
            engine::ui::RectTransform& rect = outputImage->rectTransform();
            const glm::vec2 parent = rect.parentRectSize();
            const float sx = parent.x / static_cast<float>(texture->width());
            const float sy = parent.y / static_cast<float>(texture->height());
            // Fit takes the smaller scale and the remaining mode the larger. With a 1920x1080
            // parent and a 640x480 texture, sx is 3 and sy is 2.25: fit gives 1440x1080 inside the
            // parent, while the other mode gives 1920x1440 and covers it. The size test above
            // keeps the divisions away from zero.
            const float scale = outputImageFitMode == OutputImageFitMode::AspectFitToParent ? std::min(sx, sy) : std::max(sx, sy);
            rect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, scale * static_cast<float>(texture->width()));
            rect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, scale * static_cast<float>(texture->height()));
        }
        // Mirroring is applied with each texture because the preview may be mirrored, while the
        // debug frame is always shown unmirrored.
        SetMirroredScale(outputImage->transform(), shouldMirror);
    }
    if (renderer) {
        renderer->texture = texture;
        SetMirroredScale(renderer->transform(), shouldMirror);
    }
    captureCameraFrame.Invoke(FrameInformation{texture, shouldMirror});
}

void CvDetectionManager::HandlePoseDetection(const std::shared_ptr<PoseDetection>& detection) {
    AnnouncePoseDetection(detection);
}

void CvDetectionManager::MockDetectorOnMockPoseAnnounced(const std::shared_ptr<PoseDetection>& detection) {
    AnnouncePoseDetection(detection);
}

// Handlers of the unprocessed event run first. The post-processor works on the detection in place,
// so they are given a clone, made only if somebody listens. Without a post-processor both events
// carry the same object. Null detections, which CoreDetector forwards, end here.
void CvDetectionManager::AnnouncePoseDetection(const std::shared_ptr<PoseDetection>& detection) {
    if (!detection) return;
    if (posePostProcessor) {
        if (capturePoseDetectionWithoutPostProcess.HasHandlers()) capturePoseDetectionWithoutPostProcess.Invoke(detection->Clone());
        posePostProcessor->PostProcess(*detection);
    } else {
        capturePoseDetectionWithoutPostProcess.Invoke(detection);
    }
    capturePoseDetection.Invoke(detection);
}

void CvDetectionManager::StopRunning() {
    if (cameraFrameProvider) cameraFrameProvider->StopRunning();
}

void CvDetectionManager::OnFrame() {
    // The key sequences are not even polled unless internal features are enabled.
    if (!GlobalOptions::shared().enableInternalFeatures) return;
    for (const auto& trigger : viewportAdjusterTriggers)
        if (trigger && trigger->OnUpdateDetectSequence()) ShowViewportAdjuster();
}

void CvDetectionManager::ShowViewportAdjuster() {
    // An adjuster that already exists blocks a second one, so repeating the key sequence does not
    // stack dialogs.
    if (!viewportAdjusterTemplate || engine::FindObjectOfType<FrameViewportAdjuster>(true)) return;
    engine::GameObject& dialog = engine::Instantiate(*viewportAdjusterTemplate);
    FrameViewportAdjuster* adjuster = dialog.GetComponentInChildren<FrameViewportAdjuster>(true);
    if (!adjuster) {
        engine::LogError("CvDetectionManager: the viewport adjuster template has no FrameViewportAdjuster");
        return;
    }
    // The dialog is wired by pointers into this manager: it can listen to the displayed frames and
    // edits the persisted adjustment that the camera viewport also holds.
    adjuster->detectionManager = this;
    adjuster->captureCameraFrame = &captureCameraFrame;
    adjuster->adjustment = persistedViewportAdjustment;
}

// Answers true only when the chosen input is known to have nothing to play. For a mock that means
// a pose recording detector that is running without a recording; other mocks give false. For a
// video clip it means no player, no video or a player not yet prepared, so it is also true while a
// clip loads. Camera and URL sources give false.
bool CvDetectionManager::InputUnplayable() const {
    if (!isStarted_) return false;
    if (mockDetector) {
        const auto* recording = dynamic_cast<const PoseRecordingMockDetector*>(mockDetector);
        return recording && recording->isRunning && !recording->recording;
    }
    if (frameProviderType != FrameProviderType::VideoClip || !videoFrameProvider) return false;
    const engine::VideoPlayer* player = videoFrameProvider->videoPlayer.get();
    return !player || !videoFrameProvider->HasVideo() || !player->isPrepared();
}

void CvDetectionManager::OnDestroyed() {
    outTexture.reset();
    // coreDetector is null if the mock path was taken or nothing was started. coreHandles_ is then
    // empty, and at() would throw.
    if (coreDetector) {
        coreDetector->CleanUp();
        // The positions follow the list built in InitializeDetector, from 0 for fitness moves to 5
        // for hand poses. A handler inserted there shifts the numbers here, and a handle would
        // then be removed from the wrong event.
        coreDetector->captureFitnessMoveDetection.Remove(coreHandles_.at(0));
        coreDetector->capturePoseDetection.Remove(coreHandles_.at(1));
        coreDetector->captureDribbleDetection.Remove(coreHandles_.at(2));
        coreDetector->captureDerivedHandPoseDetection.Remove(coreHandles_.at(3));
        coreDetector->capturePalmDetection.Remove(coreHandles_.at(4));
        coreDetector->captureHandPoseDetection.Remove(coreHandles_.at(5));
        coreHandles_.clear();
    }
    if (CvMockDetector* mock = subscribedMock_.get(); mock && isMockDetectorStarted) {
        // Detaching before StopRunning keeps a pose announced during the stop from reaching this
        // object while it is being destroyed.
        mock->MockPoseAnnounced.Remove(mockHandle_);
        mock->StopRunning();
        isMockDetectorStarted = false;
    }
    subscribedMock_.reset();
    // The frame source is not stopped here; only this manager's handlers leave it.
    if (FrameProvider* provider = subscribedProvider_.get()) {
        // Both provider handlers were added with this as their owner, so they can be removed
        // without the stored handles.
        provider->captureProcessFrame.RemoveOwner(this);
        provider->capturePreviewTexture.RemoveOwner(this);
    }
    subscribedProvider_.reset();
}

}  // namespace Lumo
