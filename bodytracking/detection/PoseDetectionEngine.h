#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <opencv2/core/mat.hpp>

#include "bodytracking/frames/RollingPercentiles.h"
#include "bodytracking/records/AccumulativeNumber.h"
#include "bodytracking/pose/AltRuntimeConfig.h"
#include "bodytracking/pose/MlProcessorUtils.h"
#include "bodytracking/pose/PlayerPoseFlow.h"
#include "bodytracking/pose/PlayerTrackingConfig.h"
#include "bodytracking/pose/Pose3dInfoComputer.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/async/Task.h"
#include "engine/reactive/Event.h"

namespace Lumo {

// What the engine asks of a pose runner; alternative runtime when altRuntimeConfig is set.
struct PoseDetectorRequest {
    cv::Size2d inputSize;
    ProcessorType processorType = ProcessorType::CPU;
    std::string modelName;
    std::shared_ptr<AltRuntimeConfig> altRuntimeConfig;
    // The two-stage runner: modelName is then its body-landmark model.
    bool topDown = false;
    std::int32_t numOfPlayers = 1;
};

// The multi-person pose pipeline behind capturePoseDetection: input-size choice, runner, throttle,
// one detection job in flight (inference on a worker unless in main-thread mode), hand-back to the
// main thread, player tracking, depth and the announced detection.
// Main thread, except inside the detection job, which reads only frameForPoseDetection.
class PoseDetectionEngine {
public:
    enum class DetectionError { PoseInputSizeUndefined = 0, FailedToCreatePoseDetector = 1 };

    // Makes the network runner; throws when it cannot. Default: the RKNN, TensorFlow Lite or
    // alternative-runtime runner. Tests install a fake.
    using PoseDetectorFactory = std::function<std::shared_ptr<TrovaPoseDetectorBase>(const PoseDetectorRequest&)>;
    static PoseDetectorFactory poseDetectorFactory;
    static std::shared_ptr<TrovaPoseDetectorBase> CreateDefaultPoseDetector(const PoseDetectorRequest& request);

    static constexpr float goodPosePixelPerInchToFrameHeightMinRatio = 0.004f;
    // Seconds of history per player slot.
    static constexpr double poseFlowTimeWindow = 3.0;

    double frameWidthHeightRatio;
    std::shared_ptr<PoseDetectionConfig> poseDetectionConfig;
    std::int32_t numOfPlayers;
    // None counts as off.
    std::shared_ptr<AltRuntimeConfig> altRuntimeConfig;
    // Per second; 0 never throttles.
    float maxPoseDetectionFps = 30;
    bool asyncInference = true;
    bool autoFlipAsFrontFacingPose = false;
    PlayerTrackingConfig trackingConfig;
    // Seconds (frame times).
    double lastDetectionFrameTime = 0;
    double timeGapOffsetBalanceForFpsControl = 0;
    double curFrameTime = 0;
    // When the camera delivered curFrame's picture (steady-clock ms); 0 when not known.
    double curFrameArrivalMs = 0;
    // The frame source's image; read on the main thread only.
    cv::Mat curFrame;
    // The detection job in flight, or none.
    engine::Task<> task;
    // Empty for the alternative runtime; the body-landmark model for the top-down back-end.
    std::string modelName;
    // The running back-end: kBottomUpBackend, kTopDownBackend or the alternative runtime's label;
    // empty without a runner.
    std::string backendName;
    static inline const std::string kBottomUpBackend = "bottom-up";
    static inline const std::string kTopDownBackend = "top-down";
    ProcessorType processorType = ProcessorType::CPU;
    std::optional<cv::Size2d> poseInputSize;
    // The engine's own copy of the frame being detected, reused for every detection; written only
    // while no detection job is pending.
    std::shared_ptr<cv::Mat> frameForPoseDetection = std::make_shared<cv::Mat>();
    bool returnFrameInDetection = true;
    std::shared_ptr<TrovaPoseDetectorBase> poseDetector;
    PoseResult lastPoseResult;
    std::shared_ptr<PoseDetection> lastPoseDetection;
    // Raised on the main thread with every finished detection.
    engine::Event<std::shared_ptr<PoseDetection>> capturePoseDetection;
    // Detection running times in seconds.
    AccumulativeNumber accPoseDetectionTime{100};
    std::map<int, PlayerPoseFlow> playerPoseFlowByPlayerIndex;
    bool shouldCompute3dInfo;
    std::map<int, Pose3dInfoComputer> pose3dInfoComputerByPlayerIndex;
    bool parallelDecode = true;
    ModelPreference modelPreference;
    // Camera to pose (from the camera's delivery of a picture to its detection's announcement, in
    // milliseconds) of the recent detections whose frames carried an arrival time.
    RollingPercentiles cameraToPoseMs{300};
    // Frames that came while a detection was in flight, and results that came while the previous
    // one was still being handed back: never queued, dropped. Frames the rate cap skipped are
    // counted apart.
    std::int64_t droppedFrameCount = 0;
    std::int64_t throttledFrameCount = 0;
    std::int64_t announcedDetectionCount = 0;
    // Detections between two camera-to-pose log lines.
    static constexpr std::int64_t kLatencyLogInterval = 300;

    PoseDetectionEngine(double frameWidthHeightRatio, std::shared_ptr<PoseDetectionConfig> poseDetectionConfig,
                        std::shared_ptr<AltRuntimeConfig> altRuntimeConfig, std::int32_t poseScaleLevelOverride,
                        std::int32_t numOfPlayers, const std::optional<std::vector<glm::vec2>>& playerPositions,
                        bool shouldCompute3dInfo, bool hasOverwritePoseConfigForGPU, ModelPreference modelPreference);
    ~PoseDetectionEngine();
    PoseDetectionEngine(const PoseDetectionEngine&) = delete;
    PoseDetectionEngine& operator=(const PoseDetectionEngine&) = delete;

    // Main thread, once per process frame; returns at once. Nothing without a runner. frameTime
    // in seconds; frame is the RGBA process frame.
    // frameArrivalMs: when the camera delivered the frame's picture (steady-clock ms), 0 unknown.
    void Process(const cv::Mat& frame, double frameTime, float maxPoseDetectionFps, bool shouldDoAsyncInference,
                 bool shouldParallelDecode, bool shouldReturnFrameInDetection, bool autoFlipAsFrontFacingPose,
                 double frameArrivalMs = 0);
    // The runtime status bar's latency text: camera-to-pose p50 and p95 and the dropped frames.
    std::string LatencyStatusText() const;

    static std::optional<cv::Size2d> ChoosePoseInputSize(double frameWidthHeightRatio, int scaleLevel);
    void UpdateTrackingConfig(const PlayerTrackingConfig& config) { trackingConfig = config; }
    void DrawOnDebugFrame(cv::Mat& debugFrame, bool includeHandBox, bool includeShoeBoxes, bool includeHeadBox,
                          bool includeBodyBox, bool includeRawBox, bool includeExtBox, bool includeEstBox) const;
    std::vector<std::string> DebugLines() const;
    std::optional<cv::Size2d> GetPoseDetectorInputSize() const;
    void CleanUp();

    // Chooses the back-end as the configuration says: Auto runs the bottom-up network when its
    // model file is in mlModels and the top-down networks otherwise.
    static bool ShouldUseTopDown(const PoseDetectionConfig& config, const std::string& bottomUpModel,
                                 cv::Size2d inputSize, ProcessorType processorType);
    // The model as the status texts name it: "top-down:pose_landmark_full" for the top-down
    // back-end, the plain model name otherwise.
    std::string ModelLabel() const;

    // The runtime status bar's pose-detection text.
    static std::string StatusText(const std::optional<std::string>& modelName, std::optional<ProcessorType> processorType,
                                  const std::optional<cv::Size2d>& inputSize, std::optional<bool> parallelDecode,
                                  std::optional<DetectionError> error);

    // Frame-time throttle; updates the balance and the last time when it lets a detection start.
    bool ShouldSkipCurrentDetectionForThrottling();
    // A hand-back job (parallel mode) is still pending.
    bool IsDecodePending() const;

    // What a detection job shares with the engine. The job touches the engine itself only on the
    // main thread, and only while `alive` (cleared on destruction, main thread).
    struct JobContext {
        PoseDetectionEngine* engine = nullptr;
        bool alive = true;
        std::mutex mutex;
        // The hand-back job in flight (parallel mode), or none; guarded by mutex.
        engine::Task<> decodeTask;
        // Results dropped because a hand-back was pending; guarded by mutex.
        std::int64_t droppedResults = 0;
    };

private:
    void StartDetectionIfNeeded();
    static engine::Task<> DetectPoseAsync(std::shared_ptr<JobContext> context, std::shared_ptr<TrovaPoseDetectorBase> detector,
                                          std::shared_ptr<cv::Mat> frame, bool mainThreadMode, bool parallel, bool autoFlip,
                                          double frameTime, double startTime, double arrivalMs);
    static engine::Task<> HandBackAsync(std::shared_ptr<JobContext> context, PoseResult result, double frameTime,
                                        std::shared_ptr<cv::Mat> frame, double startTime, double arrivalMs);
    void ProcessPoseResult(PoseResult result, double frameTime, const std::shared_ptr<cv::Mat>& frame, double startTime,
                           double arrivalMs = 0);
    void RecordCameraToPose(double arrivalMs);
    std::vector<std::shared_ptr<PlayerPose>> TrackPosesAndUpdateFlows(double frameTime, const PoseResult& result);
    void WriteStatus(std::optional<DetectionError> error) const;

    std::shared_ptr<JobContext> context_ = std::make_shared<JobContext>();
};

}  // namespace Lumo
