/*
 * Runs one frame through detection, tracking and player attachment, and keeps the ball flows from
 * frame to frame. Process stores the frame, its time and the pose first, because the three steps
 * read them from members instead of taking parameters. Result and DrawOnDebugFrame only read what
 * the last Process left behind.
 */
#include "bodytracking/ball/BallDetectionEngine.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "bodytracking/ball/BallDetectionUtils.h"
#include "bodytracking/ball/ObjectTrackingUtils.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "bodytracking/records/PoseDetection.h"

namespace Lumo {

BallDetectionEngine::BallDetectionEngine(const BallDetectionConfig& config)
    : ballDetector(std::make_unique<BallDetector>(config.CurrentProcessorType(), config.modelName)) {}

void BallDetectionEngine::Process(const cv::Mat& frame, double frameTime, std::shared_ptr<PoseDetection> poseDetection) {
    curFrameTime = frameTime;
    // Assigning a cv::Mat shares the pixels, so a caller that reuses the buffer also changes
    // curFrame.
    curFrame = frame;
    lastPoseDetection = std::move(poseDetection);
    // Cleared first so that a throw in DetectBall can't leave the previous frame's region and
    // boxes here.
    curBallDetectionRoi = cv::Rect2d();
    curBallDetectionResult = ObjectDetectionResult{};
    DetectBall();
    TrackBalls();
    AttachPoseInfoToFlows();
}

void BallDetectionEngine::DetectBall() {
    std::shared_ptr<PlayerPose> playerPose;
    // With no player or several, playerPose stays null and the whole frame is searched.
    if (lastPoseDetection && lastPoseDetection->NumOfPlayers() == 1) playerPose = lastPoseDetection->GetPlayerPose(0);
    std::tie(curBallDetectionRoi, curBallDetectionResult) = BallDetectionUtils::DetectBalls(curFrame, *ballDetector, playerPose.get());
}

void BallDetectionEngine::TrackBalls() {
    ObjectTrackingUtils::UpdateObjectFlow(ballFlowById, curBallDetectionResult, totalNumDribbleFlowsCreated, curFrameTime);
}

void BallDetectionEngine::AttachPoseInfoToFlows() {
    for (auto& [id, flow] : ballFlowById) flow.AttachPlayerInfoIfPossible(curFrameTime, lastPoseDetection.get());
}

BallDetectionEngineResult BallDetectionEngine::Result() const {
    BallDetectionEngineResult result;
    const ObjectFlow* major = nullptr;
    // The strict comparison keeps the earlier flow on a tie, and the map runs by ascending id, so
    // the lowest id wins. Without flows majorBallFlow stays empty.
    for (const auto& [id, flow] : ballFlowById)
        if (!major || flow.ItemCount() > major->ItemCount()) major = &flow;
    if (major) result.majorBallFlow = *major;
    result.frameTime = curFrameTime;
    result.referenceFrameSize = curFrame.size();
    return result;
}

void BallDetectionEngine::DrawOnDebugFrame(cv::Mat& debugFrame) const {
    for (const auto& [id, flow] : ballFlowById) {
        const cv::Scalar color = BasicUtils::GetDebugColor(flow.flowId);
        for (const ObjectFlowItem& item : flow.LatestItems(10)) {
            const cv::Rect rect = OpenCVUtils::ToRect2i(item.detection.rect);
            // Exact equality works only for items that carry the very time passed to Process.
            const bool current = item.frameTime == curFrameTime;
            cv::rectangle(debugFrame, rect, color, current ? 2 : 1);
            if (current)
                cv::putText(debugFrame, "c: " + BasicUtils::ToString(item.detection.score, 2), rect.tl(), 1, 1.5, color, 1);
        }
    }
}

}  // namespace Lumo
