/*
 * Passes each picture through a chain of engines held as members, where later stages read what
 * earlier ones left behind: ball and fitness read latestPoseDetection, and dribbles read the ball
 * engine's flows. Process stores the frame, time and switches first, because the helpers and
 * engine callbacks take them from members rather than arguments. Pose results come back through
 * HandlePoseDetection, which feeds the derived hands, stores the pose and forwards it. The ball,
 * palm and two hand engines each have a failure flag, so a constructor that throws is not tried
 * again on every frame.
 */
#include "bodytracking/detection/CoreDetector.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/CvDetector.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/Colors.h"
#include "engine/base/Log.h"

namespace Lumo {

CoreDetector::CoreDetector(CoreDetectorSettings settings) : settings(std::move(settings)) {}

CoreDetector::~CoreDetector() = default;

CoreDetectorFrameResult CoreDetector::Process(const cv::Mat& frame, double frameTime, const CoreDetectorRuntimeSettings& settingsOfFrame) {
    // Assigning a cv::Mat shares the pixels instead of copying them, so the caller's buffer is
    // what the engines see during this call.
    processFrame = frame;
    curFrameTime = frameTime;
    // The switches are copied because HandlePoseDetection may run after this call when inference
    // is asynchronous; it then goes by the switches of the latest frame, not those of the frame
    // the pose was found in.
    runtimeSettings = settingsOfFrame;
    // A replaced pose engine is released only when both its inference task and its decode step are
    // idle. Testing one alone could drop an engine that still has work in flight.
    std::erase_if(retiredPoseEngines_, [](const std::shared_ptr<PoseDetectionEngine>& engine) {
        return !engine->task.IsPending() && !engine->IsDecodePending();
    });

    // Pose.
    if (runtimeSettings.shouldDetectPose) {
        FitPoseEngineToFrame(processFrame.cols, processFrame.rows);
        // For a frame with a zero side FitPoseEngineToFrame builds nothing, so the pointer is
        // still null here if no usable frame came before.
        if (!poseEngine) {
            engine::LogError("Pose Engine is not initialized.");
        } else {
            // Tracking values are pushed on every frame, so a change takes effect without a
            // rebuild. The slot count and frame ratio are constructor arguments and need a new
            // engine.
            poseEngine->UpdateTrackingConfig(runtimeSettings.trackingConfig);
            poseEngine->Process(processFrame, curFrameTime, runtimeSettings.maxPoseDetectionFps, runtimeSettings.shouldDoAsyncInference,
                                runtimeSettings.shouldParallelDecode, true, runtimeSettings.autoFlipAsFrontFacingPose,
                                runtimeSettings.frameArrivalMs);
        }
    }

    // Ball flow.
    if (runtimeSettings.shouldDetectBall) {
        // The flag stops a failed creation from being repeated, and logged, on every frame. It is
        // not reset in this class, so a failure lasts for the life of the detector.
        if (!ballEngine && !ballEngineFailed_) {
            engine::LogInfo("create ballEngine");
            try {
                ballEngine = std::make_unique<BallDetectionEngine>(settings.ballDetectionConfig ? *settings.ballDetectionConfig
                                                                                                : BallDetectionConfig{});
            } catch (const std::exception& e) {
                engine::LogError(fmt::format("Failed to create ballEngine: {}", e.what()));
                ballEngineFailed_ = true;
            }
        }
        // A ball model that is not installed is logged once by the detector; the flows then only age.
        if (ballEngine && ballEngine->ballDetector->interpreter) ballEngine->Process(processFrame, curFrameTime, latestPoseDetection);
    }

    // Dribbles.
    if (runtimeSettings.shouldDetectDribble) {
        // The dribble engine gets a raw pointer to its configuration, which may be null. The
        // shared pointer in settings keeps the object alive for as long as this detector exists.
        if (!dribbleEngine) {
            engine::LogInfo("create dribbleEngine");
            dribbleEngine = std::make_unique<DribbleDetectionEngine>(settings.dribbleDetectionConfig.get());
            dribbleEngine->captureDribble.Add([this](const Dribble& dribble) { captureDribbleDetection.Invoke(dribble); });
        }
        // Dribbles are derived from ball flows, so nothing runs until a ball engine exists. Time
        // and flows are handed over through fields and must be set before DetectDribble. The ball
        // engine stays after ball detection is switched off, and this step then works on the flows
        // it still holds.
        if (ballEngine) {
            dribbleEngine->curFrameTime = curFrameTime;
            dribbleEngine->curBallFlowById = &ballEngine->GetBallFlows();
            dribbleEngine->DetectDribble();
        }
    }

    // Fitness moves.
    if (runtimeSettings.shouldDetectFitnessMove) RunFitnessEngines();

    // Palms.
    if (runtimeSettings.shouldDetectPalms) {
        if (!palmEngine && !palmEngineFailed_) {
            engine::LogInfo("create palmEngine");
            try {
                palmEngine = std::make_unique<PalmDetectionEngine>(settings.handDetectionConfig ? *settings.handDetectionConfig
                                                                                                : HandDetectionConfig{});
                // The engine's event is relayed through this class's own event, so subscribers can
                // attach before the engine exists.
                palmEngine->capturePalmDetection.Add([this](const PalmDetection& detection) { capturePalmDetection.Invoke(detection); });
            } catch (const std::exception& e) {
                engine::LogError(fmt::format("Failed to create palmEngine: {}", e.what()));
                palmEngineFailed_ = true;
            }
        }
        // A palm model that is not installed leaves the detector without an interpreter (logged once by it).
        if (palmEngine && palmEngine->palmDetector && palmEngine->palmDetector->interpreter)
            palmEngine->Process(processFrame, runtimeSettings.shouldDoAsyncInference);
    }

    // Hand landmarks.
    if (runtimeSettings.shouldDetectHandPose) {
        if (!handPoseEngine && !handPoseEngineFailed_) {
            engine::LogInfo("create handPoseEngine");
            try {
                handPoseEngine = std::make_unique<HandPoseDetectionEngine>(settings.handDetectionConfig ? *settings.handDetectionConfig
                                                                                                        : HandDetectionConfig{});
                handPoseEngine->captureHandPoseDetection.Add(
                    [this](const HandPoseDetection& detection) { captureHandPoseDetection.Invoke(detection); });
            } catch (const std::exception& e) {
                engine::LogError(fmt::format("Failed to create handPoseEngine: {}", e.what()));
                handPoseEngineFailed_ = true;
            }
        }
        // Missing model files are logged once by the detectors; without them no job could succeed.
        if (handPoseEngine && handPoseEngine->palmDetector->interpreter && handPoseEngine->handLandmarkDetector->interpreter)
            handPoseEngine->Process(processFrame, runtimeSettings.shouldDoAsyncInference);
    }

    // Derived hands run on each pose detection; here the engine is only created.
    if ((runtimeSettings.shouldDetectDerivedLeftHandPose || runtimeSettings.shouldDetectDerivedRightHandPose) && !derivedHandPoseEngine &&
        !derivedHandPoseEngineFailed_) {
        engine::LogInfo("create handPoseEngine");
        try {
            derivedHandPoseEngine = std::make_unique<DerivedHandPoseDetectionEngine>();
            derivedHandPoseEngine->captureHandPoseDetection.Add(
                [this](const DerivedHandPoseDetection& detection) { captureDerivedHandPoseDetection.Invoke(detection); });
        } catch (const std::exception& e) {
            engine::LogError(fmt::format("Failed to create derivedHandPoseEngine: {}", e.what()));
            derivedHandPoseEngineFailed_ = true;
        }
    }

    if (RuntimeStatusBar::instance) RuntimeStatusBar::instance->IncrementDetection();

    if (runtimeSettings.shouldRenderDebugFrame) {
        // copyTo makes a deep copy, so the overlays below do not mark processFrame, which shares
        // its pixels with the caller's frame. Drawing comes after detection so that the overlays
        // can show this frame's results.
        processFrame.copyTo(debugFrame);
        if (runtimeSettings.shouldRenderPoseDebugInfo && poseEngine)
            poseEngine->DrawOnDebugFrame(debugFrame, runtimeSettings.shouldRenderHandIndicator, runtimeSettings.shouldRenderShoeIndicator,
                                         runtimeSettings.shouldRenderHeadIndicator, runtimeSettings.shouldRenderBodyIndicator,
                                         runtimeSettings.shouldRenderRawBox, runtimeSettings.shouldRenderExtBox,
                                         runtimeSettings.shouldRenderEstBox);
        if (runtimeSettings.shouldRenderBallDebugInfo && ballEngine) ballEngine->DrawOnDebugFrame(debugFrame);
        if (runtimeSettings.shouldRenderDribbleDebugInfo && dribbleEngine) dribbleEngine->DrawOnDebugFrame(debugFrame);
        // Only the engine of slot 0 is drawn; the other slots still run but have no overlay.
        if (runtimeSettings.shouldRenderFitnessDebugInfo && !fitnessEngineByPlayerIndex.empty() && fitnessEngineByPlayerIndex[0])
            fitnessEngineByPlayerIndex[0]->DrawOnDebugFrame(debugFrame);
        if (runtimeSettings.shouldRenderDerivedHandPoseDebugInfo && derivedHandPoseEngine)
            derivedHandPoseEngine->DrawOnDebugFrame(debugFrame);
        if (runtimeSettings.shouldRenderPalmDebugInfo && palmEngine) palmEngine->DrawOnDebugFrame(debugFrame);
        if (runtimeSettings.shouldRenderHandPoseDebugInfo && handPoseEngine) handPoseEngine->DrawOnDebugFrame(debugFrame);
        for (CvDetector* subDetector : runtimeSettings.subDetectors)
            if (subDetector) subDetector->DrawOnDebugFrame(debugFrame);
    }
    // The text is written onto debugFrame, so it has to come after the copy above, which would
    // otherwise erase it.
    if (runtimeSettings.shouldRenderDebugText) DrawDebugText();
    // The result shares its pixels with debugFrame, so a caller that wants to keep the picture
    // past the next rendered frame must clone it.
    return CoreDetectorFrameResult{debugFrame};
}

// Keeps the current pose engine if it suits the frame and the slot count, otherwise replaces it.
// Work that the old engine has pending decides whether it is parked in retiredPoseEngines_ or
// simply released.
void CoreDetector::FitPoseEngineToFrame(int width, int height) {
    // A zero side would make the ratio zero or a division by zero. Returning early leaves an
    // existing engine in place, so one empty frame does not cost a rebuild.
    if (width * height == 0) {
        engine::LogError(fmt::format("Unexpected frame size during pose engine initialization: {0}x{1}", width, height));
        return;
    }
    const double ratio = static_cast<double>(width) / height;
    if (poseEngine) {
        // Only the shape counts, not the resolution. Going from 1280x720 to 640x360 keeps the
        // engine, as both ratios are 1.7778, while 640x480 gives 1.3333 and forces a new one. The
        // small tolerance absorbs floating-point rounding.
        if (std::abs(poseEngine->frameWidthHeightRatio - ratio) >= 1e-9) {
            engine::LogInfo(fmt::format("Create pose engine because width-height ratio is not matched. old={0} new={1}",
                                        poseEngine->frameWidthHeightRatio, ratio));
        } else if (poseEngine->numOfPlayers != runtimeSettings.numOfPlayers) {
            engine::LogInfo(fmt::format("Create pose engine because numOfPlayers changes from {0} to {1}", poseEngine->numOfPlayers,
                                        runtimeSettings.numOfPlayers));
        } else {
            return;
        }
        // Not cleaned up: a detection it still has in flight is delivered like any other.
        if (poseEngine->task.IsPending() || poseEngine->IsDecodePending()) retiredPoseEngines_.push_back(poseEngine);
    } else {
        engine::LogInfo("Create pose engine because it's null");
    }
    engine::LogInfo(fmt::format("Initializing new poseEngine with WHRatio: {0}", ratio));
    poseEngine = std::make_shared<PoseDetectionEngine>(ratio, settings.poseDetectionConfig, settings.altRuntimeConfig,
                                                       settings.poseScaleLevelOverride, runtimeSettings.numOfPlayers,
                                                       runtimeSettings.playerPositions, true, settings.hasOverwritePoseConfigForGPU,
                                                       settings.modelPreference);
    // The handler captures this and stays attached when the engine is retired, which is how a late
    // result still reaches HandlePoseDetection.
    poseEngine->capturePoseDetection.Add([this](std::shared_ptr<PoseDetection> detection) { HandlePoseDetection(detection); });
}

// Derived hands are started before the pose is forwarded, so they are handed the pose before any
// subscriber has had a chance to change it. Subscribers receive the same object that
// latestPoseDetection holds, so their edits are seen by the ball and fitness engines later on. A
// null detection skips the hands but is still stored and forwarded.
void CoreDetector::HandlePoseDetection(const std::shared_ptr<PoseDetection>& detection) {
    if (derivedHandPoseEngine && derivedHandPoseEngine->handLandmarkDetector->interpreter && detection) {
        // Index 0 is the left hand and 1 the right. With only the right hand enabled the list is
        // {1}.
        std::vector<int> handIndexes;
        if (runtimeSettings.shouldDetectDerivedLeftHandPose) handIndexes.push_back(0);
        if (runtimeSettings.shouldDetectDerivedRightHandPose) handIndexes.push_back(1);
        derivedHandPoseEngine->Process(*detection, handIndexes, runtimeSettings.shouldDoAsyncInference,
                                       runtimeSettings.shouldRenderDerivedHandPoseDebugInfo);
    }
    latestPoseDetection = detection;
    capturePoseDetection.Invoke(detection);
}

void CoreDetector::DrawDebugText() {
    std::vector<std::string> lines;
    if (runtimeSettings.shouldRenderBasicDebugInfo) {
        lines.push_back("time: " + BasicUtils::ToString(curFrameTime, 3));
        lines.push_back(fmt::format("process res: {0}x{1}", processFrame.cols, processFrame.rows));
        if (poseEngine)
            if (const auto size = poseEngine->GetPoseDetectorInputSize())
                lines.push_back(fmt::format("pose res: {0}x{1}", size->width, size->height));
    }
    if (runtimeSettings.shouldRenderPoseDebugInfo && poseEngine)
        for (const std::string& line : poseEngine->DebugLines()) lines.push_back(line);
    if (runtimeSettings.shouldRenderFitnessDebugInfo && !fitnessEngineByPlayerIndex.empty() && fitnessEngineByPlayerIndex[0])
        for (const std::string& line : fitnessEngineByPlayerIndex[0]->DebugLines()) lines.push_back(line);
    if (runtimeSettings.shouldRenderBallDebugInfo && ballEngine)
        for (const std::string& line : ballEngine->DebugLines()) lines.push_back(line);
    if (runtimeSettings.shouldRenderDribbleDebugInfo && dribbleEngine)
        for (const std::string& line : dribbleEngine->DebugLines()) lines.push_back(line);
    if (runtimeSettings.shouldRenderPalmDebugInfo && palmEngine)
        for (const std::string& line : palmEngine->DebugLines()) lines.push_back(line);
    if (runtimeSettings.shouldRenderHandPoseDebugInfo && handPoseEngine)
        for (const std::string& line : handPoseEngine->DebugLines()) lines.push_back(line);
    // debugFrame is empty until a frame has been rendered. Returning here leaves debugLines_ with
    // the lines that were last really drawn.
    if (debugFrame.empty()) return;
    // Lines are stacked downwards near the right edge. On a frame 640 pixels wide the text starts
    // at x = 420, and the third line (i = 2) has its baseline at y = 35.
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        cv::putText(debugFrame, lines[i], cv::Point(debugFrame.cols - 220, 15 + 10 * i), cv::FONT_HERSHEY_PLAIN, 0.7,
                    Colors::pink3Color, 1);
    debugLines_ = std::move(lines);
}

void CoreDetector::RunFitnessEngines() {
    // A negative player count is treated as zero, which empties the list and skips the loop.
    const int slots = std::max(0, runtimeSettings.numOfPlayers);
    if (static_cast<int>(fitnessEngineByPlayerIndex.size()) != slots) {
        // A changed slot count drops every engine, not just the surplus, so going from 1 to 2
        // players also restarts the progress of slot 0. The resized entries are null and are
        // filled in the loop below.
        fitnessEngineByPlayerIndex.clear();
        fitnessEngineByPlayerIndex.resize(static_cast<std::size_t>(slots));
    }
    for (int slot = 0; slot < slots; ++slot) {
        auto& fitnessEngine = fitnessEngineByPlayerIndex[static_cast<std::size_t>(slot)];
        // The move type is fixed when an engine is built, so choosing another move replaces the
        // engine along with whatever it had tracked.
        if (!fitnessEngine || fitnessEngine->targetType != runtimeSettings.fitnessMoveType) {
            engine::LogInfo("create fitnessEngine");
            fitnessEngine = std::make_unique<FitnessMoveEngine>(runtimeSettings.fitnessMoveType, slot);
            fitnessEngine->captureDetection.Add(
                [this](const FitnessMoveDetection& detection) { captureFitnessMoveDetection.Invoke(detection); });
        }
        // The pose may stem from an earlier frame when inference is asynchronous. With no pose for
        // the slot the engine is still called, with the current time and a null pose. The local
        // shared pointer keeps the pose alive during the call.
        const std::shared_ptr<PlayerPose> playerPose = latestPoseDetection ? latestPoseDetection->GetPlayerPose(slot) : nullptr;
        fitnessEngine->Process(curFrameTime, playerPose.get());
    }
}

void CoreDetector::CleanUp() {
    // Only the current pose engine needs an explicit call here; the other engines are owned by
    // members and go when this object is destroyed.
    if (poseEngine) poseEngine->CleanUp();
}

}  // namespace Lumo
