#pragma once

#include "bodytracking/frames/FrameProvider.h"
#include "bodytracking/frames/FrameViewport.h"
#include "bodytracking/frames/TrovaCamera.h"
#include "bodytracking/records/ConfigurableBool.h"
#include "bodytracking/records/PreprocessorSymbols.h"
#include "bodytracking/records/ProcessFrameResConfig.h"
#include "engine/async/Task.h"
#include "engine/reactive/Event.h"
#include "platform/camera/CameraService.h"
#include "platform/camera/WebCamera.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace Lumo {

// The camera source of body tracking. Asks for camera permission, opens one of three sources (the
// native camera library, the device camera service, the web camera) and, for every new picture,
// announces on the main thread a preview texture cropped to `viewport` and an RGBA process frame
// cut from the same viewport, reduced to a shorter side of 144 or 360 pixels and turned upright and
// mirrored like the displayed picture.
//
// Pictures of the native library arrive on its own thread; they are parked in a one-buffer slot
// (newest wins, never queued) and copied on the main thread at most once per engine frame.
class CameraFrameProvider : public FrameProvider {
public:
    enum class CameraSelectionStrategy { UseDefault = 0, UseWidest = 1 };

    static constexpr int processFrameShorterEdgeLength = 144;
    static constexpr int processFrameShorterEdgeLengthForHighRes = 360;
    // Requested camera size and frame rate.
    static inline const cv::Size resolution{1280, 720};
    static constexpr int fps = 30;
    // Camera buffers arrive bottom row first.
    static constexpr bool shouldFlipV = true;

    // Scene settings (read, never written, by the provider).
    // Must be set: the process-frame size is computed from it.
    std::shared_ptr<ProcessFrameResConfig> frameResConfig;
    // On: a 360-pixel shorter side, off (or missing): 144.
    std::shared_ptr<ConfigurableBool> useHighResProcessFrame;
    // Used when the screen reports no valid orientation.
    int fallbackOrientation = 3;
    CameraSelectionStrategy cameraSelectionStrategy = CameraSelectionStrategy::UseDefault;
    // The web camera instead of the device camera service (and of the native library, unless the
    // device rule asks for it).
    bool forceCompatibilityMode = false;
    // On asks for the native camera library.
    std::shared_ptr<ConfigurableBool> useTrovaCamera;
    // Seconds; when positive the camera is restarted if no picture came this long after a start.
    float timeout = 0.0f;
    bool shouldUseFrontCamera = true;

    // Platform services; null: the device's own, made at first use.
    std::shared_ptr<platform::ICameraService> cameraService;
    std::shared_ptr<platform::IWebCamSystem> webCamSystem;
    // Build flags consulted by the device-camera start.
    PreprocessorSymbols preprocessorSymbols = PreprocessorSymbols::Build();

    // Run-time state.
    platform::CameraDeviceQuery query;
    std::unique_ptr<TrovaCamera> trovaCamera;
    std::unique_ptr<platform::IWebCamera> webCamera;
    bool hasPermission = false;
    bool isStarted = false;
    bool isFirstFrameReceived = false;
    int latestValidScreenOrientation = 0;
    // The newest whole camera picture (rows top-down, upright as displayed before any mirroring).
    std::shared_ptr<engine::Texture> previewTexture;
    // The viewport part of previewTexture.
    std::shared_ptr<engine::Texture> cropTexture;
    std::vector<uint8_t> rawPixels;
    std::vector<uint8_t> rawFrameBuffer;
    // The whole camera picture as it arrived (bottom row first), over rawFrameBuffer's bytes.
    cv::Mat rawFrame;
    // Handed to the detectors; one image reused for every frame.
    cv::Mat processFrame;
    // Whether the picture is mirrored; decided by the source at start.
    bool shouldFlipH = false;
    // Set by the detection manager before the start; null counts as the whole frame.
    std::shared_ptr<FrameViewport> viewport;

    // The hand-off slot: the newest parked buffer (null when empty) and its in-use flag (0 free,
    // 1 taken), only ever used through atomic operations.
    std::atomic<const uint8_t*> curBuffer{nullptr};
    std::atomic<int64_t> usingResource{0};
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    // The consumer routine runs while set.
    bool consumeStarted = false;

    engine::Event<bool> CameraPermissionInformationReceived;

    CameraFrameProvider();
    ~CameraFrameProvider() override;

    // Starts the asynchronous start sequence and returns at once.
    void StartRunning() override;
    void StopRunning() override;
    // Adds the crop of frameResConfig to the viewport; called once after the viewport was given.
    void ApplyFrameResConfigToViewport();

    const platform::CameraDevice* device() const { return query.currentDevice(); }
    bool ShouldUseTrovaCamera() const;
    bool ShouldUseCameraService() const;
    int CurrentTargetScreenOrientation() const;
    cv::Size ComputeProcessFrameSize(int width, int height) const;
    // The part of a width x height camera picture that display and detection use: the whole
    // picture when it is 16:9 (or 9:16), else its centred 16:9 (9:16 for a portrait picture) part,
    // since the pose engine takes only those. Rows counted bottom-up, as in rawFrame.
    static cv::Rect EngineAspectRect(int width, int height);

    engine::Task<bool> RequestCameraPermission();
    engine::Task<> StartCamera(int orientation);
    engine::Task<> RestartCamera(int orientation);
    void StopCameraIfNeeded();
    void OnCameraRotationChange(int orientation);
    engine::Task<> StartCameraService(int orientation);
    void StartWebCam();
    void StartTrovaCamera(int orientation);
    // The consumer routine: each engine frame, copies the parked buffer when there is one.
    engine::Task<> ConsumeFrame();

    // The two frame updates, after a new picture is in previewTexture / rawFrame.
    void OnUpdatePreviewTexture();
    void OnUpdateRawFrame(cv::Mat& frame);

    void OnFrame() override;
    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

private:
    enum class Source { None, Trova, Service, WebCam };

    engine::Task<> RunStartSequence();
    void DetectCameraRotationChange();
    void OnWebCameraUpdate();
    void OnCameraServiceFrame(const uint8_t* buffer, int32_t width, int32_t height, int64_t timestamp);
    // The native library's callback: camera thread.
    void OnPixelBuffer(uint64_t session, const uint8_t* buffer, int32_t width, int32_t height);
    engine::Task<> ParkBuffer(uint64_t session, const uint8_t* buffer, int32_t width, int32_t height, double arrivalMs);
    // Copies the parked buffer out of the slot and makes its frames; false when none was taken.
    bool ConsumeParkedBuffer();
    engine::Task<> ConsumeAtEndOfFrame(uint64_t session);
    // The viewport's part of the engine's part of a width x height picture (rows bottom-up).
    cv::Rect FrameRect(int width, int height) const;
    // Says once per picture size that the camera's picture is cut to 16:9 (log and status bar).
    void ReportAspectCrop(int width, int height);
    void SetCameraStatus(const std::string& label);
    // Copies the raw frame into previewTexture turned upright (the engine's textures run top-down).
    void UploadPreview(const uint8_t* rgba, int32_t width, int32_t height);
    platform::ICameraService& CameraService();
    platform::IWebCamSystem& WebCamSystem();

    Source openSource_ = Source::None;
    // Bumped by every native start and stop: parks of an older session are dropped, since its
    // buffers belong to a closed camera.
    std::atomic<uint64_t> handOffSession_{0};
    bool zeroSizeLogged_ = false;
    // When the parked buffer arrived (steady-clock ms); main thread.
    double parkedArrivalMs_ = 0;
    // Engine frame in which the consumer last copied a buffer: one copy per engine frame.
    int64_t consumedFrame_ = -1;
    bool endOfFrameConsumeScheduled_ = false;
    std::string cameraStatusLabel_;
    cv::Size reportedCropSize_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Lumo
