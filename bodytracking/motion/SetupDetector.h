#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <opencv2/core/types.hpp>

#include "bodytracking/detection/CvDetector.h"
#include "bodytracking/motion/SetupDetection.h"
#include "bodytracking/motion/SetupIssueInfo.h"
#include "bodytracking/motion/SetupIssueType.h"
#include "bodytracking/records/History.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"

namespace Lumo {

class CvDetectionManager;
class PoseDetection;

// Judges whether one player stands well in the camera picture: not too close or too far, chest
// away from the edges, optionally near the centre, and present at all. Each issue switches on when
// its strict condition held for more than issueChangeStateRatio of the last evaluation window, and
// off when its loose condition was absent that long; the highest-priority active issue is raised
// after every pose detection of the manager (before post-processing). Times are the engine's
// fixed-step clock. Main thread.
class SetupDetector : public CvDetector {
public:
    static constexpr std::array<SetupIssueType, 8> issueTypesSortedByDisplayPriority{
        SetupIssueType::TooClose,     SetupIssueType::TooFar,        SetupIssueType::ChestTooHigh,
        SetupIssueType::ChestTooLow,  SetupIssueType::ChestTooLeft,  SetupIssueType::ChestTooRight,
        SetupIssueType::NoPose,       SetupIssueType::NotAtCenter};

    CvDetectionManager* cvDetectionManager = nullptr;
    int32_t playerIndex = 0;
    float chestStrictLooseHalfMarginInches = 1;
    float chestToTopMinInches = 12;
    float chestToBottomMinInches = 18;
    float chestToLeftMinInches = 12;
    float chestToRightMinInches = 12;
    float chestXToCenterMaxInches = 1000;
    float issueEvaluationTimeWindow = 1;
    float issueChangeStateRatio = 0.7f;
    float distanceRatioStrictLooseHalfMarginForDistanceIssue = 0.03f;
    float frameHeightMinInches = 40;
    float frameHeightMaxInches = 90;

    float ppi = 0;
    cv::Rect safeAreaRect;
    float distanceRatio = 0;
    SetupIssueType currentIssue = SetupIssueType::None;
    bool hasEnoughData = false;
    float startDetectionTime = -1;
    std::map<SetupIssueType, bool> isIssueActivatedByType;
    std::map<SetupIssueType, SetupIssueInfo> issueInfoByType;
    std::map<SetupIssueType, History<SetupIssueInfo>> issueInfoHistoryByType;

    engine::Event<const SetupDetection&> captureDetection;

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;
    void DrawOnDebugFrame(cv::Mat& frame) override;

    void ResetAllStates();
    // The three steps of one detection; false (with a logged warning, nothing raised) for a
    // detection that cannot be judged: a frame without a size or a pose without a usable chest
    // or scale.
    bool HandlePoseDetection(const PoseDetection& poseDetection);
    bool ProcessPoseDetection(const PoseDetection& poseDetection);
    void AnalyzeDetectionHistory();
    void AnnounceDetection();

    // The debug label of an issue; throws std::out_of_range for a value outside the enumeration.
    static std::string TextForIssueType(SetupIssueType type);

private:
    void WarnOnce(const std::string& message);

    cv::Size frameSize_;
    engine::Subscription subscription_;
    bool warned_ = false;
};

}  // namespace Lumo
