/*
 * Counts one move's repetitions for one player by driving an analyzer and passing its detections
 * on. Process sets the time, offers the pose and then runs the analysis, in that order, so a new
 * pose is judged in the frame that brings it. Detections leave through captureDetection after
 * being stamped with the player's index. The debug methods only read state.
 */
#include "bodytracking/fitness/FitnessMoveEngine.h"

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/fitness/FitnessMoveTypeUtils.h"
#include "bodytracking/records/Colors.h"
#include "bodytracking/records/PlayerPose.h"

namespace Lumo {

const std::array<cv::Scalar, 4> FitnessMoveEngine::colorBank = {Colors::orangeColor, Colors::yellowColor, Colors::purpleColor,
                                                               Colors::pinkColor};

FitnessMoveEngine::FitnessMoveEngine(FitnessMoveType type, std::int32_t playerIndex)
    : targetType(type), playerIndex(playerIndex), analyzer(type) {
    // The handler captures this, so the engine must stay at one address; the deleted copy
    // operations keep it there.
    analyzer.captureDetection.Add([this](const FitnessMoveDetection& detection) {
        FitnessMoveDetection withPlayer = detection;
        withPlayer.playerIndex = this->playerIndex;
        captureDetection.Invoke(withPlayer);
    });
}

void FitnessMoveEngine::Process(double frameTime, const PlayerPose* lastPlayerPose) {
    curFrameTime = frameTime;
    analyzer.UpdateCurrentFrameTime(frameTime);
    // The tolerance lets a pose with the same time through again, while an older one is dropped.
    // The initial -1 admits a first pose at time 0.
    if (lastPlayerPose && lastPlayerPose->pose && lastPlayerPose->frameTime > lastAnalyzedPoseFrameTime - 1e-9) {
        analyzer.UpdatePose(*lastPlayerPose->pose, lastPlayerPose->frameTime);
        lastAnalyzedPoseFrameTime = lastPlayerPose->frameTime;
    }
    analyzer.UpdateAnalysis();
}

void FitnessMoveEngine::DrawOnDebugFrame(cv::Mat& debugFrame) const {
    const int w = debugFrame.cols;
    const int h = debugFrame.rows;
    for (std::size_t i = 0; i < analyzer.eventEmitters.size(); ++i) {
        const SignalHistory& history = analyzer.eventEmitters[i]->signalHistory;
        // On a 144-pixel-high frame each strip is 10 high with a pitch of 13, so the strips start
        // at y 60, 73, 86.
        const cv::Rect rect(0, 60 + static_cast<int>(i) * (h / 14 + 3), w / 3, h / 14);
        history.DrawOnImage(debugFrame, rect, 0.3 * h, history.AvgValue(-1), colorBank[i % colorBank.size()]);
    }
    cv::putText(debugFrame, fmt::format("{}: {}", FitnessMoveTypeUtils::FitnessMoveTypeToString(targetType), analyzer.moveCount),
                cv::Point(10, h - 30), cv::FONT_HERSHEY_PLAIN, 0.7, Colors::pinkColor, 1);
}

std::vector<std::string> FitnessMoveEngine::DebugLines() const {
    std::vector<std::string> lines{"Events"};
    for (const FitnessMoveEvent& evt : analyzer.analyzingEventsForDebugging) lines.push_back(evt.Description());
    return lines;
}

}  // namespace Lumo
