/*
 * Turns a stream of pose detections into one steady placement verdict for one player. Each
 * accepted detection is measured against strict and loose bounds, and the result for each issue
 * goes into that issue's time-limited history. The histories then decide which issues switch on or
 * off, and the first active one in priority order is announced. Measuring must come before
 * analysing, because the analysis reads only the histories, and ResetAllStates must have run
 * before either, because it creates them. Debug drawing reads what the last accepted detection
 * left behind.
 */
#include "bodytracking/motion/SetupDetector.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/Colors.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/base/Log.h"
#include "engine/time/Time.h"

namespace Lumo {

void SetupDetector::OnCreated() { ResetAllStates(); }

// Without a manager nothing is subscribed, but HandlePoseDetection can still be called directly.
void SetupDetector::OnStarted() {
    if (cvDetectionManager == nullptr) return;
    subscription_ = cvDetectionManager->capturePoseDetectionWithoutPostProcess.Subscribe(
        [this](std::shared_ptr<PoseDetection> detection) {
            if (detection) HandlePoseDetection(*detection);
        });
    subscription_.AddTo(destroyCancellationToken());
}

void SetupDetector::OnDestroyed() { subscription_.Dispose(); }

// Creates the map entries that later at() calls rely on, which would throw for a missing type. The
// histories are rebuilt with the current window length, so a changed issueEvaluationTimeWindow
// reaches them only through this call. The scale, safe area and distance ratio keep their last
// values.
void SetupDetector::ResetAllStates() {
    for (SetupIssueType type : issueTypesSortedByDisplayPriority) {
        isIssueActivatedByType[type] = false;
        issueInfoByType[type] = SetupIssueInfo{};
        issueInfoHistoryByType.insert_or_assign(type, History<SetupIssueInfo>(issueEvaluationTimeWindow));
    }
    startDetectionTime = -1;
    hasEnoughData = false;
    currentIssue = SetupIssueType::None;
}

bool SetupDetector::HandlePoseDetection(const PoseDetection& poseDetection) {
    if (!ProcessPoseDetection(poseDetection)) return false;
    AnalyzeDetectionHistory();
    AnnounceDetection();
    return true;
}

// Logs once per streak of rejected detections: the flag stays set until a detection is accepted,
// so a bad source cannot flood the log at frame rate.
void SetupDetector::WarnOnce(const std::string& message) {
    if (warned_) return;
    warned_ = true;
    engine::LogWarning(fmt::format("SetupDetector '{}': {}", name(), message));
}

// All rejections come before the first write to the measurements, so a refused detection adds no
// history sample and leaves the last verdict as it was.
bool SetupDetector::ProcessPoseDetection(const PoseDetection& poseDetection) {
    const float w = poseDetection.frameSize.x;
    const float h = poseDetection.frameSize.y;
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) {
        WarnOnce(fmt::format("pose frame of size {}x{} ignored", w, h));
        return false;
    }
    if (playerIndex < 0) {
        WarnOnce(fmt::format("player index {} is not a slot", playerIndex));
        return false;
    }
    std::shared_ptr<PlayerPose> playerPose = poseDetection.GetPlayerPose(playerIndex);
    // An empty slot and a slot without a pose both give null here, which is judged as NoPose and
    // not rejected. The local playerPose keeps the raw pointer valid.
    const Pose* pose = playerPose ? playerPose->pose.get() : nullptr;
    if (pose != nullptr) {
        if (!std::isfinite(pose->pixelsPerInch) || pose->pixelsPerInch < 0) {
            WarnOnce(fmt::format("pose with scale {} ignored", pose->pixelsPerInch));
            return false;
        }
        if (!pose->Chest().isDetected) {
            WarnOnce("pose without a chest ignored");
            return false;
        }
    }
    warned_ = false;

    // Clearing first makes issues that are not measured this time count as absent. While the
    // player is missing, the distance and chest issues thus gather clear samples and can switch
    // off.
    for (auto& [type, info] : issueInfoByType) info = SetupIssueInfo{};
    const float t = float(engine::Time::fixedTime());
    // The value -1 marks that no detection has been accepted since the reset.
    if (startDetectionTime == -1) startDetectionTime = t;
    hasEnoughData = (t - startDetectionTime) > issueEvaluationTimeWindow;
    frameSize_ = cv::Size(int(w), int(h));

    if (pose == nullptr) {
        issueInfoByType[SetupIssueType::NoPose] = SetupIssueInfo{true, true};
    } else {
        ppi = float(pose->pixelsPerInch);
        const cv::Point chest(pose->Chest().x, pose->Chest().y);
        const float m = chestStrictLooseHalfMarginInches * ppi;
        const float k = distanceRatioStrictLooseHalfMarginForDistanceIssue;

        // Picture height in inches at the player's distance. With 650 pixels at 10 per inch it is
        // 65, and the default range of 40 to 90 gives a ratio of 0.5. A scale of zero gives
        // infinity, which reads as too far.
        const float coveredInches = ppi > 0 ? h / ppi : std::numeric_limits<float>::infinity();
        distanceRatio = (coveredInches - frameHeightMinInches) / (frameHeightMaxInches - frameHeightMinInches);
        // With the defaults, TooClose holds strictly below a ratio of -0.03 (38.5 inches) and
        // loosely below 0.03 (41.5 inches). The gap between the bounds keeps a player near the
        // limit from toggling the issue.
        issueInfoByType[SetupIssueType::TooClose] = SetupIssueInfo{distanceRatio < -k, distanceRatio < k};
        issueInfoByType[SetupIssueType::TooFar] = SetupIssueInfo{distanceRatio > 1 + k, distanceRatio > 1 - k};

        const float left = ppi * chestToLeftMinInches;
        const float top = ppi * chestToTopMinInches;
        const float right = w - ppi * chestToRightMinInches;
        const float bottom = h - ppi * chestToBottomMinInches;
        // Large margins can cross in a small picture: at 10 pixels per inch the defaults need more
        // than 240 by 300 pixels. The rectangle is then empty, but the edge tests below still use
        // the raw limits.
        if (right > left && bottom > top) {
            safeAreaRect = cv::Rect(cv::Point(int(left), int(top)), cv::Point(int(right), int(bottom)));
        } else {
            safeAreaRect = cv::Rect(0, 0, 0, 0);
        }
        const float cx = float(chest.x);
        const float cy = float(chest.y);
        // Image y grows downwards. At 10 pixels per inch the top limit is 120 and the half margin
        // 10, so the chest is too high strictly above row 110 and loosely above row 130.
        issueInfoByType[SetupIssueType::ChestTooHigh] = SetupIssueInfo{cy < top - m, cy < top + m};
        issueInfoByType[SetupIssueType::ChestTooLow] = SetupIssueInfo{cy > bottom + m, cy > bottom - m};
        issueInfoByType[SetupIssueType::ChestTooLeft] = SetupIssueInfo{cx < left - m, cx < left + m};
        issueInfoByType[SetupIssueType::ChestTooRight] = SetupIssueInfo{cx > right + m, cx > right - m};

        const float c = std::abs(cx - w / 2);
        // The default of 1000 inches lies far outside a usual picture, which in effect turns this
        // check off until a smaller limit is set.
        const float centerMax = ppi * chestXToCenterMaxInches;
        issueInfoByType[SetupIssueType::NotAtCenter] = SetupIssueInfo{c > centerMax + m, c > centerMax - m};
    }

    // Every type gets a sample, clear or not, because the analysis measures the time between
    // neighbouring samples.
    for (SetupIssueType type : issueTypesSortedByDisplayPriority) {
        History<SetupIssueInfo>& history = issueInfoHistoryByType.at(type);
        history.Add(issueInfoByType[type], t);
        history.UpdateCurrentFrameTime(t);
    }
    return true;
}

// Adds up, from new to old, the time spent in the state opposite to the current one; the stretches
// need not be adjacent. With the default limit of 0.7 s and samples 0.25 s apart, three opposite
// intervals (0.75 s) flip the issue and two (0.5 s) do not.
void SetupDetector::AnalyzeDetectionHistory() {
    const double limit = double(issueEvaluationTimeWindow) * double(issueChangeStateRatio);
    for (SetupIssueType type : issueTypesSortedByDisplayPriority) {
        bool& active = isIssueActivatedByType[type];
        const auto& items = issueInfoHistoryByType.at(type).ItemsFromNewToOld();
        double counted = 0;
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            // An interval belongs to the sample that opened it, so the newest sample has no weight
            // until the next one arrives.
            const SetupIssueInfo& older = items[i + 1].item;
            const bool opposite = active ? !older.hasIssueUnderLooseCondition : older.hasIssueUnderStrictCondition;
            if (!opposite) continue;
            counted += std::abs(items[i + 1].frameTime - items[i].frameTime);
            if (counted > limit) {
                active = !active;
                // Stopping here allows one flip per call; going on would test older samples
                // against the new state with the old sum.
                break;
            }
        }
    }
    currentIssue = SetupIssueType::None;
    for (SetupIssueType type : issueTypesSortedByDisplayPriority) {
        if (isIssueActivatedByType[type]) {
            currentIssue = type;
            break;
        }
    }
}

void SetupDetector::AnnounceDetection() { captureDetection.Invoke(SetupDetection{hasEnoughData, currentIssue}); }

std::string SetupDetector::TextForIssueType(SetupIssueType type) {
    switch (type) {
        case SetupIssueType::None: return "None";
        case SetupIssueType::NoPose: return "No Pose";
        case SetupIssueType::ChestTooHigh: return "Too High";
        case SetupIssueType::ChestTooLow: return "Too Low";
        case SetupIssueType::ChestTooLeft: return "Too Left";
        case SetupIssueType::ChestTooRight: return "Too Right";
        case SetupIssueType::TooFar: return "Too Far";
        case SetupIssueType::TooClose: return "Too Close";
        case SetupIssueType::NotAtCenter: return "Not At Center";
    }
    throw std::out_of_range(fmt::format("type: {} is not a setup issue", int32_t(type)));
}

void SetupDetector::DrawOnDebugFrame(cv::Mat& frame) {
    // A scale of zero means there is nothing measured to draw.
    if (ppi == 0) return;
    const int w = frameSize_.width > 0 ? frameSize_.width : frame.cols;
    const int h = frameSize_.height > 0 ? frameSize_.height : frame.rows;
    const auto text = [&frame](const std::string& label, cv::Point org, const cv::Scalar& color) {
        cv::putText(frame, label, org, cv::FONT_HERSHEY_PLAIN, 1, color, 1);
    };
    cv::rectangle(frame, safeAreaRect, Colors::green2Color);
    text(hasEnoughData ? TextForIssueType(currentIssue) : "Getting Data", cv::Point(w - 80, h - 20), Colors::green2Color);
    const cv::Rect& r = safeAreaRect;
    const bool hasArea = double(r.area()) > 1e-9;
    const cv::Point centre(r.x + r.width / 2, r.y + r.height / 2);
    // These labels show the latest single measurement, red for strict and yellow for loose only,
    // so they can differ from the smoothed verdict in the corner.
    for (SetupIssueType type : issueTypesSortedByDisplayPriority) {
        const SetupIssueInfo& info = issueInfoByType[type];
        if (!info.hasIssueUnderStrictCondition && !info.hasIssueUnderLooseCondition) continue;
        const cv::Scalar& color = info.hasIssueUnderStrictCondition ? Colors::redColor : Colors::yellowColor;
        cv::Point org;
        switch (type) {
            case SetupIssueType::ChestTooHigh: org = {centre.x, r.y}; break;
            case SetupIssueType::ChestTooLow: org = {centre.x, r.y + r.height}; break;
            case SetupIssueType::ChestTooLeft: org = {r.x, centre.y}; break;
            case SetupIssueType::ChestTooRight: org = {r.x + r.width, centre.y}; break;
            default: org = {10, h - 20}; break;
        }
        const bool edgeIssue = type == SetupIssueType::ChestTooHigh || type == SetupIssueType::ChestTooLow ||
                               type == SetupIssueType::ChestTooLeft || type == SetupIssueType::ChestTooRight;
        // An empty safe area has no edges to put the label on.
        if (edgeIssue && !hasArea) continue;
        text(TextForIssueType(type), org, color);
    }
}

}  // namespace Lumo
