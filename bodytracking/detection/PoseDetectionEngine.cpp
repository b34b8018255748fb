/*
 * Turns frames into tracked player poses, with one detection in flight at a time. Process stores
 * the frame and settings; a frame that passes the busy check and the rate cap is copied and run
 * through the detector by a coroutine, on a worker or the main thread. The result returns to the
 * main thread, where poses are matched to player slots, timings recorded and listeners told. Jobs
 * reach the engine through a shared JobContext, so they can outlive it. The constructor picks the
 * back-end, and without a detector frames are ignored.
 */
#include "bodytracking/detection/PoseDetectionEngine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/frames/FrameProvider.h"
#include "bodytracking/frames/ProfilerUtil.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "bodytracking/devtools/PoseDrawingUtils.h"
#include "bodytracking/detection/TopDownTrovaPoseDetector.h"
#include "bodytracking/pose/AltRuntimeTrovaPoseDetector.h"
#include "bodytracking/pose/PlayerTrackingUtils.h"
#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/pose/RknnTrovaPoseDetector.h"
#include "bodytracking/pose/TrovaPoseDetector.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/Colors.h"
#include "engine/async/Awaitables.h"
#include "engine/async/Scheduler.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/storage/AppPaths.h"
#include "bodytracking/pose/FileUtils.h"

namespace Lumo {

namespace {

constexpr const char* kAltRuntimeLabel = "AltRuntime";

// The pose job's steps of the camera-to-pose measurement, each a sample "Trova: Camera2Pose
// Change" of the engine profiler. One measurement at a time: a state other than `from` is left alone.
void ChangeFrameState(ProfilerUtil::FrameState from, ProfilerUtil::FrameState to) {
    static engine::ProfilerMarker& change = ProfilerUtil::GetMarker(std::string("Trova: ") + ProfilerUtil::kCamera2Pose + " Change");
    if (ProfilerUtil::state.load() != from) return;
    auto sample = change.Auto();
    ProfilerUtil::FrameState expected = from;
    // The state may have moved on since the load above; the exchange then fails and leaves the
    // newer state in place.
    ProfilerUtil::state.compare_exchange_strong(expected, to);
}

// From a worker: the main loop takes the hand-back at once instead of at its paced next frame.
void AskForEarlyFrame() {
    if (engine::MainThread::IsCurrent()) return;
    if (engine::Scheduler* scheduler = engine::Scheduler::Current()) scheduler->RequestEarlyFrame();
}

std::string ProcessorName(ProcessorType type) {
    return MlProcessorUtils::ProcessorTypeString(type).value_or("");
}

}  // namespace

// Can be replaced before an engine is built; the constructor calls it and treats an exception or a
// null result as a failed detector.
PoseDetectionEngine::PoseDetectorFactory PoseDetectionEngine::poseDetectorFactory = &PoseDetectionEngine::CreateDefaultPoseDetector;

// The first match wins: alternative runtime, top-down, RKNN, then the general detector. A non-null
// altRuntimeConfig is enough to select the alternative runtime, because the constructor passes it
// only when useAltRuntime is set. A top-down request for RKNN runs on the CPU instead.
std::shared_ptr<TrovaPoseDetectorBase> PoseDetectionEngine::CreateDefaultPoseDetector(const PoseDetectorRequest& request) {
    if (request.altRuntimeConfig) {
        if (!request.altRuntimeConfig->model) throw std::runtime_error("the alternative runtime has no model asset");
        return std::make_shared<AltRuntimeTrovaPoseDetector>(request.inputSize, *request.altRuntimeConfig->model);
    }
    if (request.topDown)
        return std::make_shared<TopDownTrovaPoseDetector>(
            request.inputSize, request.processorType == ProcessorType::RKNN ? ProcessorType::CPU : request.processorType,
            request.modelName, request.numOfPlayers);
    if (request.processorType == ProcessorType::RKNN)
        return std::make_shared<RknnTrovaPoseDetector>(request.inputSize, request.modelName);
    return std::make_shared<TrovaPoseDetector>(request.inputSize, request.processorType, request.modelName);
}

// A missing input size or a failed creation does not throw: poseDetector stays null, the status
// bar shows the error if there is a bar, and Process then does nothing. Player flows and the 3D
// computers, one for each slot from 0 to numOfPlayers - 1, are built in either case.
PoseDetectionEngine::PoseDetectionEngine(double frameWidthHeightRatio, std::shared_ptr<PoseDetectionConfig> poseDetectionConfig,
                                         std::shared_ptr<AltRuntimeConfig> altRuntimeConfig, std::int32_t poseScaleLevelOverride,
                                         std::int32_t numOfPlayers, const std::optional<std::vector<glm::vec2>>& playerPositions,
                                         bool shouldCompute3dInfo, bool hasOverwritePoseConfigForGPU, ModelPreference modelPreference)
    : frameWidthHeightRatio(frameWidthHeightRatio),
      poseDetectionConfig(poseDetectionConfig ? std::move(poseDetectionConfig) : std::make_shared<PoseDetectionConfig>()),
      numOfPlayers(numOfPlayers),
      altRuntimeConfig(std::move(altRuntimeConfig)),
      shouldCompute3dInfo(shouldCompute3dInfo),
      modelPreference(modelPreference) {
    context_->engine = this;
    // An override of 0 means the config's own level. The member is read through `this->` because
    // the parameter of the same name has been moved from, and the member holds a default config if
    // null was passed.
    const int scaleLevel = poseScaleLevelOverride != 0 ? poseScaleLevelOverride : this->poseDetectionConfig->poseModelInputScaleLevel;
    poseInputSize = ChoosePoseInputSize(frameWidthHeightRatio, scaleLevel);

    if (!poseInputSize) {
        engine::LogError(fmt::format("Unexpected frame width/height ratio: {0}. No suitable pose model.", frameWidthHeightRatio));
        WriteStatus(DetectionError::PoseInputSizeUndefined);
    } else if (this->altRuntimeConfig && this->altRuntimeConfig->useAltRuntime) {
        try {
            poseDetector = poseDetectorFactory({*poseInputSize, ProcessorType::CPU, "", this->altRuntimeConfig});
        } catch (const std::exception& e) {
            engine::LogError(fmt::format("Failed to create detector with processor:{0} and model:{1}", kAltRuntimeLabel, e.what()));
        }
        backendName = kAltRuntimeLabel;
        if (RuntimeStatusBar::instance) {
            RuntimeStatusBar::instance->poseDetectionStatus = StatusText(
                std::string(kAltRuntimeLabel), std::nullopt, poseInputSize, std::nullopt,
                poseDetector ? std::nullopt : std::optional(DetectionError::FailedToCreatePoseDetector));
            RuntimeStatusBar::instance->poseModelUnusable = !poseDetector;
        }
    } else {
        const auto [selectedProcessor, selectedModel] = this->poseDetectionConfig->AutoSelect(modelPreference, hasOverwritePoseConfigForGPU);
        processorType = selectedProcessor;
        modelName = selectedModel;
        // Decided after the automatic choice, because the Auto back-end looks for the selected
        // bottom-up model's file. If top-down wins, modelName is replaced, so that the request and
        // the status text name the landmark model.
        const bool topDown = ShouldUseTopDown(*this->poseDetectionConfig, selectedModel, *poseInputSize, processorType);
        if (topDown) {
            modelName = this->poseDetectionConfig->CurrentTopDownLandmarkModelName();
            engine::LogInfo(fmt::format("Pose back-end: {} ({} and {})", kTopDownBackend,
                                        TopDownTrovaPoseDetector::kDetectorModelName, modelName));
        }
        backendName = topDown ? kTopDownBackend : kBottomUpBackend;
        try {
            poseDetector = poseDetectorFactory({*poseInputSize, processorType, modelName, nullptr, topDown, numOfPlayers});
            // A factory that returns null joins the path of one that throws, so both are logged
            // and shown in the status bar.
            if (!poseDetector) throw std::runtime_error("no runner");
            WriteStatus(std::nullopt);
        } catch (const std::exception& e) {
            poseDetector.reset();
            engine::LogError(fmt::format("Failed to create detector with processor:{0} and model:{1}", ProcessorName(processorType),
                                         modelName));
            engine::LogError(e.what());
            WriteStatus(DetectionError::FailedToCreatePoseDetector);
        }
    }

    playerPoseFlowByPlayerIndex = PlayerTrackingUtils::CreatePlayerPoseFlows(numOfPlayers, playerPositions);
    for (int slot = 0; slot < numOfPlayers; ++slot)
        pose3dInfoComputerByPlayerIndex.emplace(slot, Pose3dInfoComputer(slot, Pose3dInfoComputer::Algorithm::UseLengthPrior));
}

// A fixed back-end in the config decides at once. Auto prefers bottom-up and takes top-down only
// if no bottom-up model file is found for this input size and processor.
bool PoseDetectionEngine::ShouldUseTopDown(const PoseDetectionConfig& config, const std::string& bottomUpModel,
                                           cv::Size2d inputSize, ProcessorType processorType) {
    switch (config.poseBackend) {
    case PoseBackend::BottomUp: return false;
    case PoseBackend::TopDown: return true;
    case PoseBackend::Auto: break;
    }
    std::string file = TrovaPoseDetector::ModelFileName(bottomUpModel, inputSize);
    // Turns a name such as "pose.tflite" into "pose.rknn"; the name has to end in ".tflite", as
    // the cut goes by length alone.
    if (processorType == ProcessorType::RKNN) file = file.substr(0, file.size() - std::string(".tflite").size()) + ".rknn";
    std::error_code error;
    std::filesystem::path path = FileUtils::ModelPath(file);
    // If the streaming-assets folder cannot be determined, the path stays relative and the check
    // below is made against the working directory.
    try {
        if (!FileUtils::IsPathRooted(path.string())) path = engine::AppPaths::StreamingAssetsPath() / path;
    } catch (const std::exception&) {
    }
    if (std::filesystem::is_regular_file(path, error)) return false;
    engine::LogInfo(fmt::format("No bottom-up pose model at {}; the top-down back-end runs", path.string()));
    return true;
}

std::string PoseDetectionEngine::ModelLabel() const {
    if (backendName == kTopDownBackend) return kTopDownBackend + ":" + modelName;
    return modelName;
}

PoseDetectionEngine::~PoseDetectionEngine() {
    // Jobs in flight hold the context by shared pointer and check this flag before using the
    // engine pointer. That check runs on the main thread, so the engine has to be destroyed there
    // too; otherwise it could vanish between the check and the use.
    context_->alive = false;
}

// Returns the first listed size whose ratio is within 0.01 of the frame's. For a 1280x720 frame
// (1.778) an entry of 256x144 would fit, while 256x192 (1.333) would not. No fit gives an empty
// result, which the constructor reports as PoseInputSizeUndefined.
std::optional<cv::Size2d> PoseDetectionEngine::ChoosePoseInputSize(double frameWidthHeightRatio, int scaleLevel) {
    for (const cv::Size& option : PoseDetectionConfig::GetSizeOptions(scaleLevel)) {
        if (option.height == 0) continue;
        if (std::abs(static_cast<double>(option.width) / option.height - frameWidthHeightRatio) < 0.01)
            return cv::Size2d(option.width, option.height);
    }
    return std::nullopt;
}

void PoseDetectionEngine::Process(const cv::Mat& frame, double frameTime, float maxFps, bool shouldDoAsyncInference,
                                  bool shouldParallelDecode, bool shouldReturnFrameInDetection, bool autoFlip,
                                  double frameArrivalMs) {
    if (!poseDetector) return;
    // Shares the caller's pixels without copying them; the copy is made only when a detection
    // starts. The settings below are taken over even from a frame that is then skipped.
    curFrame = frame;
    curFrameTime = frameTime;
    curFrameArrivalMs = frameArrivalMs;
    maxPoseDetectionFps = maxFps;
    asyncInference = shouldDoAsyncInference;
    parallelDecode = shouldParallelDecode;
    returnFrameInDetection = shouldReturnFrameInDetection;
    autoFlipAsFrontFacingPose = autoFlip;
    StartDetectionIfNeeded();
}

void PoseDetectionEngine::StartDetectionIfNeeded() {
    // A frame that arrives while a detection is pending is skipped without touching the throttle.
    if (task.IsPending()) {
        ++droppedFrameCount;
        return;
    }
    if (ShouldSkipCurrentDetectionForThrottling()) {
        ++throttledFrameCount;
        return;
    }
    const double startTime = BasicUtils::NowMs();
    // The job needs a buffer of its own, since the next Process call replaces curFrame while the
    // detector may still be reading.
    curFrame.copyTo(*frameForPoseDetection);
    // The alternative runtime stays on the main thread even when asynchronous inference is asked
    // for, and the parallel hand-back applies only to jobs on a worker.
    const bool mainThreadMode = (altRuntimeConfig && altRuntimeConfig->useAltRuntime) || !asyncInference;
    task = DetectPoseAsync(context_, poseDetector, frameForPoseDetection, mainThreadMode, !mainThreadMode && parallelDecode,
                           autoFlipAsFrontFacingPose, curFrameTime, startTime, curFrameArrivalMs);
    task.Forget("PoseDetectionEngine detection");
}

// Keeps a balance of how late (positive) or early (negative) detections run against the cap's
// period. With a cap of 20 per second (50 ms), frames every 30 ms and a balance of 0, the first
// two frames run and bring it to -20 and -40 ms. The third would make it -60, below -50, and is
// skipped. A skip changes no state, so the fourth is measured 60 ms after the last detection,
// reaches -30 and runs.
bool PoseDetectionEngine::ShouldSkipCurrentDetectionForThrottling() {
    // No cap: a balance kept at 0 lets a later cap start from a clean state.
    if (!(maxPoseDetectionFps > 0)) {
        timeGapOffsetBalanceForFpsControl = 0;
        lastDetectionFrameTime = curFrameTime;
        return false;
    }
    const double period = 1.0 / maxPoseDetectionFps;
    const double value = timeGapOffsetBalanceForFpsControl + (curFrameTime - lastDetectionFrameTime - period);
    if (value < -period) return true;
    // Credit for lateness ends at one period, so a long pause does not allow a long run of
    // detections above the cap.
    timeGapOffsetBalanceForFpsControl = std::min(period, value);
    lastDetectionFrameTime = curFrameTime;
    return false;
}

// Concerns the parallel mode only: otherwise the hand-back is awaited inside `task`, and
// decodeTask is not set.
bool PoseDetectionEngine::IsDecodePending() const {
    std::lock_guard lock(context_->mutex);
    return context_->decodeTask.IsPending();
}

// Works from its arguments and not from the engine's members, so it can finish after the engine is
// gone. Without `parallel` it awaits the hand-back, which keeps `task` pending, and new frames
// out, until the result is processed. With it, the job ends as soon as the hand-back has been
// started and stored.
engine::Task<> PoseDetectionEngine::DetectPoseAsync(std::shared_ptr<JobContext> context,
                                                    std::shared_ptr<TrovaPoseDetectorBase> detector, std::shared_ptr<cv::Mat> frame,
                                                    bool mainThreadMode, bool parallel, bool autoFlip, double frameTime,
                                                    double startTime, double arrivalMs) {
    if (!mainThreadMode) co_await engine::SwitchToThreadPool();
    ChangeFrameState(ProfilerUtil::FrameState::Received, ProfilerUtil::FrameState::Processing);
    PoseResult result = co_await PoseUtils::PoseDetectionInRoi(frame, detector, autoFlip);
    ChangeFrameState(ProfilerUtil::FrameState::Processing, ProfilerUtil::FrameState::ProcessEnd);
    if (parallel) {
        // The detection job ends here so the next one may start while the hand-back runs; a
        // result arriving while the previous hand-back is pending is dropped.
        {
            std::lock_guard lock(context->mutex);
            if (context->decodeTask.IsPending()) {
                ++context->droppedResults;
                co_return;
            }
        }
        // Started outside the lock: it runs at once when the prediction finished on the main thread.
        engine::Task<> handBack = HandBackAsync(context, std::move(result), frameTime, frame, startTime, arrivalMs);
        handBack.Forget("PoseDetectionEngine hand-back");
        AskForEarlyFrame();
        // Guards decodeTask against IsDecodePending on another thread. No later job can miss this
        // hand-back before it is stored, because `task` stays pending until this coroutine
        // returns.
        std::lock_guard lock(context->mutex);
        context->decodeTask = std::move(handBack);
        co_return;
    }
    engine::Task<> handBack = HandBackAsync(context, std::move(result), frameTime, frame, startTime, arrivalMs);
    AskForEarlyFrame();
    co_await handBack;
}

engine::Task<> PoseDetectionEngine::HandBackAsync(std::shared_ptr<JobContext> context, PoseResult result, double frameTime,
                                                  std::shared_ptr<cv::Mat> frame, double startTime, double arrivalMs) {
    co_await engine::SwitchToMainThread();
    if (!context->alive) co_return;
    context->engine->ProcessPoseResult(std::move(result), frameTime, frame, startTime, arrivalMs);
    // Runs after the listeners, so a time stopped here includes their work, unlike one that
    // RecordCameraToPose takes from the arrival time.
    if (ProfilerUtil::state.load() == ProfilerUtil::FrameState::ProcessEnd) {
        // A frame with its arrival time was measured from that time already.
        if (arrivalMs <= 0) ProfilerUtil::GetProfile(ProfilerUtil::kCamera2Pose).StopTimer();
        ProfilerUtil::FrameState expected = ProfilerUtil::FrameState::ProcessEnd;
        ProfilerUtil::state.compare_exchange_strong(expected, ProfilerUtil::FrameState::Idle);
    }
}

void PoseDetectionEngine::RecordCameraToPose(double arrivalMs) {
    {
        std::lock_guard lock(context_->mutex);
        // Workers count dropped results in the context, under its lock, instead of touching the
        // engine. Clearing the count after adding it makes each drop count once.
        droppedFrameCount += context_->droppedResults;
        context_->droppedResults = 0;
    }
    ++announcedDetectionCount;
    // An arrival time of 0 or less gives no sample. Others must come from the same clock as
    // SteadyNowMs; one later than now counts as 0 ms.
    if (arrivalMs > 0) {
        const double elapsed = std::max(0.0, FrameProvider::SteadyNowMs() - arrivalMs);
        cameraToPoseMs.Add(elapsed);
        ProfilerUtil::GetProfile(ProfilerUtil::kCamera2Pose).UpdateMetric(elapsed);
    }
    if (RuntimeStatusBar* bar = RuntimeStatusBar::instance) bar->latencyStatus = LatencyStatusText();
    if (announcedDetectionCount % kLatencyLogInterval == 0 && cameraToPoseMs.count() > 0)
        engine::LogInfo(fmt::format("PoseDetectionEngine: camera to pose p50 {0:.0f} ms, p95 {1:.0f} ms over the last {2} detections; "
                                    "{3} frames dropped while busy, {4} skipped by the rate cap",
                                    cameraToPoseMs.Percentile(50), cameraToPoseMs.Percentile(95), cameraToPoseMs.count(),
                                    droppedFrameCount, throttledFrameCount));
}

std::string PoseDetectionEngine::LatencyStatusText() const {
    return fmt::format("C2P p50 {0:.0f} p95 {1:.0f} ms, dropped {2}", cameraToPoseMs.Percentile(50), cameraToPoseMs.Percentile(95),
                       droppedFrameCount);
}

// The order matters: the last result, the 3D computers, lastPoseDetection and the latency figures
// are updated before capturePoseDetection is invoked, so a listener that asks the engine finds
// this detection. The running time counts from before the frame copy and includes the wait for the
// main thread and the tracking.
void PoseDetectionEngine::ProcessPoseResult(PoseResult result, double frameTime, const std::shared_ptr<cv::Mat>& frame,
                                            double startTime, double arrivalMs) {
    lastPoseResult = std::move(result);
    std::vector<std::shared_ptr<PlayerPose>> playerPoses = TrackPosesAndUpdateFlows(frameTime, lastPoseResult);
    const double now = BasicUtils::NowMs();
    if (RuntimeStatusBar* bar = RuntimeStatusBar::instance) {
        bar->AddMetricSample("Pose", now - startTime, "ms");
        bar->poseDetectionStatus = StatusText(modelName.empty() ? std::nullopt : std::optional(ModelLabel()),
                                              modelName.empty() ? std::nullopt : std::optional(processorType), poseInputSize,
                                              parallelDecode, std::nullopt);
    }
    auto detection = std::make_shared<PoseDetection>();
    detection->playerPoseByPlayerIndex = std::move(playerPoses);
    detection->frameSize = {static_cast<float>(curFrame.cols), static_cast<float>(curFrame.rows)};
    if (returnFrameInDetection) detection->frame = frame;
    detection->runningTimeInSeconds = (now - startTime) / 1000.0;
    accPoseDetectionTime.Add(detection->runningTimeInSeconds);
    if (shouldCompute3dInfo)
        for (auto& [slot, computer] : pose3dInfoComputerByPlayerIndex) computer.ReceiveNewPoseDetection(*detection);
    lastPoseDetection = detection;
    RecordCameraToPose(arrivalMs);
    capturePoseDetection.Invoke(detection);
}

std::vector<std::shared_ptr<PlayerPose>> PoseDetectionEngine::TrackPosesAndUpdateFlows(double frameTime, const PoseResult& result) {
    const glm::vec2 frameSize{static_cast<float>(curFrame.cols), static_cast<float>(curFrame.rows)};
    // Selection comes first, so rejected poses cannot be matched to a player. The call below then
    // updates the flows in place, so it should run once for each result.
    const auto validPoses = PlayerTrackingUtils::SelectValidPoses(result.poses, frameSize);
    return PlayerTrackingUtils::TrackPosesAndUpdateFlows(playerPoseFlowByPlayerIndex, validPoses, frameSize, frameTime,
                                                         trackingConfig);
}

// Builds its text from modelName, processorType and poseInputSize, so these have to be set first;
// an empty modelName leaves out the processor as well. It also sets or clears poseModelUnusable,
// which the status written for each result leaves alone.
void PoseDetectionEngine::WriteStatus(std::optional<DetectionError> error) const {
    RuntimeStatusBar* bar = RuntimeStatusBar::instance;
    if (!bar) return;
    bar->poseDetectionStatus = StatusText(modelName.empty() ? std::nullopt : std::optional(ModelLabel()),
                                          modelName.empty() ? std::nullopt : std::optional(processorType), poseInputSize,
                                          std::nullopt, error);
    bar->poseModelUnusable = error.has_value();
}

// Adds only the parts that are given, each with a leading space. Model "m" without a processor,
// height 256 and parallelDecode true give " m 256 PL"; with FailedToCreatePoseDetector and no
// parallelDecode the text is " Err(m) 256".
std::string PoseDetectionEngine::StatusText(const std::optional<std::string>& modelName, std::optional<ProcessorType> processorType,
                                            const std::optional<cv::Size2d>& inputSize, std::optional<bool> parallelDecode,
                                            std::optional<DetectionError> error) {
    std::string text;
    if (modelName) {
        std::string model = *modelName;
        if (processorType) model += " " + ProcessorName(*processorType);
        if (error == DetectionError::FailedToCreatePoseDetector)
            text += " Err(" + model + ")";
        else
            text += " " + model;
    }
    if (inputSize) text += fmt::format(" {:.0f}", inputSize->height);
    if (parallelDecode) text += *parallelDecode ? " PL" : " SR";
    if (error == DetectionError::PoseInputSizeUndefined) text += " PoseInputSizeUndefined";
    return text;
}

// The grey layer shows the detector's last poses before selection and tracking, and the tracked
// players are drawn over it. Slots without a pose are skipped; slot 0 is labelled "player 1".
void PoseDetectionEngine::DrawOnDebugFrame(cv::Mat& debugFrame, bool includeHandBox, bool includeShoeBoxes, bool includeHeadBox,
                                           bool includeBodyBox, bool includeRawBox, bool includeExtBox, bool includeEstBox) const {
    PoseDrawingUtils::DrawPoses(debugFrame, lastPoseResult.poses, 2, Colors::grayColor, 1);
    if (!lastPoseDetection) return;
    for (int slot = 0; slot < numOfPlayers; ++slot) {
        const std::shared_ptr<PlayerPose> playerPose = lastPoseDetection->GetPlayerPose(slot);
        if (!playerPose || !playerPose->pose) continue;
        const Pose& pose = *playerPose->pose;
        PoseDrawingUtils::DrawPose(debugFrame, pose, 2, std::nullopt, 1, false);
        if (includeHandBox) PoseDrawingUtils::DrawPoseHands(debugFrame, pose, 2);
        if (includeShoeBoxes) PoseDrawingUtils::DrawPoseShoes(debugFrame, pose, 2);
        if (includeHeadBox) PoseDrawingUtils::DrawPoseHead(debugFrame, pose, 2);
        if (includeBodyBox) PoseDrawingUtils::DrawPoseBody(debugFrame, pose, 2);
        const auto drawBox = [&](const RectRef& box) {
            if (box) cv::rectangle(debugFrame, cv::Rect(*box), Colors::orangeColor, 2);
        };
        if (includeRawBox) drawBox(pose.rawBox);
        if (includeEstBox) drawBox(pose.estBox);
        if (includeExtBox) drawBox(pose.extBox);
        cv::putText(debugFrame, fmt::format("player {0}", slot + 1), cv::Point(pose.Chest().x, pose.Chest().y),
                    cv::FONT_HERSHEY_PLAIN, 1, BasicUtils::GetDebugColor(slot), 1);
    }
}

std::vector<std::string> PoseDetectionEngine::DebugLines() const {
    std::vector<std::string> lines;
    lines.push_back("ml_name: " + poseDetectionConfig->CurrentPoseModelName());
    lines.push_back(std::string("parallel: ") + (parallelDecode ? "True" : "False"));
    // The average is kept in seconds, so 0.025 is shown as 25 ms.
    lines.push_back("pose: " + BasicUtils::ToString(accPoseDetectionTime.Average() * 1000, 1) + "ms");
    const std::shared_ptr<PlayerPose> first = lastPoseDetection ? lastPoseDetection->GetPlayerPose(0) : nullptr;
    const bool hasPose = first && first->pose;
    lines.push_back("ppi: " + BasicUtils::ToString(hasPose ? first->pose->pixelsPerInch : 0, 2));
    lines.push_back("ppic: " + BasicUtils::ToString(hasPose ? first->pose->pixelsPerInchForCore : 0, 2));
    return lines;
}

// Empty if there is no detector; otherwise the size the detector itself reports, not
// poseInputSize.
std::optional<cv::Size2d> PoseDetectionEngine::GetPoseDetectorInputSize() const {
    if (!poseDetector) return std::nullopt;
    return poseDetector->GetMlInputSize();
}

// Does nothing without a detector. The pointer is kept, so Process does not take the engine for
// one without a detector afterwards.
void PoseDetectionEngine::CleanUp() {
    if (poseDetector) poseDetector->CleanUp();
}

}  // namespace Lumo
