/*
 * Decides from a ball flow's history when a dribble starts and ends, and measures hands, speed and
 * type. TryToGetDribbleFromBallFlow is the entry point: without an open dribble it looks back for
 * a fall followed by a rise, and with one it adds items until the rise ends. Dribble::Summarize
 * then calls the size, speed, probability and type functions. Item lists and flow history are both
 * newest first, and the time differences and insertions depend on that.
 */
#include "bodytracking/ball/DribbleDetectionUtils.h"

#include <cmath>

#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "bodytracking/records/Pose.h"

namespace Lumo {

namespace {

// Limits both how long a rise may stay open and how far back the search for the fall goes.
constexpr double kMaxRiseSeconds = 0.5;
constexpr double kStrongProb = 0.7;

// Gives null if any link to the pose is missing. The pointer is borrowed from the item, so it must
// not outlive the item's pose.
const Pose* PoseOf(const ObjectFlowItem& item) {
    if (!item.playerInfo || !item.playerInfo->playerPose || !item.playerInfo->playerPose->pose) return nullptr;
    return item.playerInfo->playerPose->pose.get();
}

}  // namespace

int DribbleDetectionUtils::RatioToDirection(double r) {
    // Small changes count as no direction, so jitter neither starts nor ends a dribble: 0.04 gives
    // 0, -0.2 gives -1.
    if (std::abs(r) < 0.05) return 0;
    return r > 0 ? 1 : -1;
}

double DribbleDetectionUtils::ComputeAverageBallSize(const std::vector<ObjectFlowItem>& items) {
    std::vector<double> heights;
    for (const ObjectFlowItem& item : items) heights.push_back(item.detection.rect.height);
    return BasicUtils::Average(heights);
}

double DribbleDetectionUtils::ComputeBallRatioSpeed(const std::vector<ObjectFlowItem>& items, double avgBallSize) {
    if (items.empty()) return 0;
    const ObjectFlowItem& f = items.front();
    const ObjectFlowItem& l = items.back();
    // Newest minus oldest: a 30 pixel ball moving from x = 100 to 160 in 0.2 s gives 60 / 30 / 0.2
    // = 10. The small terms prevent division by zero, and a single item gives 0.
    return (OpenCVUtils::Center(f.detection.rect).x - OpenCVUtils::Center(l.detection.rect).x) / (avgBallSize + 1e-9) /
           (f.frameTime - l.frameTime + 1e-9);
}

std::pair<double, double> DribbleDetectionUtils::ComputeLeftProbs(const std::vector<ObjectFlowItem>& items, double size, double start) {
    double left[2] = {0, 0};
    double right[2] = {0, 0};
    for (const ObjectFlowItem& item : items) {
        const Pose* pose = PoseOf(item);
        if (!pose) continue;
        // Phase 0 is the drop and phase 1 the rise. The tolerance puts an item exactly at the
        // start time in the rise.
        const int phase = item.frameTime >= start - 1e-9 ? 1 : 0;
        const PoseNode* l = nullptr;
        const PoseNode* r = nullptr;
        // Both joints of a pair are needed, since one side alone would take the whole share.
        // Elbows stand in when a wrist is missing.
        if (pose->LeftWrist().isDetected && pose->RightWrist().isDetected) {
            l = &pose->LeftWrist();
            r = &pose->RightWrist();
        } else if (pose->LeftElbow().isDetected && pose->RightElbow().isDetected) {
            l = &pose->LeftElbow();
            r = &pose->RightElbow();
        } else {
            continue;
        }
        const cv::Point2d b = OpenCVUtils::Center(item.detection.rect);
        left[phase] += BasicUtils::Gaussian(OpenCVUtils::Norm(l->ToPoint() - b), size);
        right[phase] += BasicUtils::Gaussian(OpenCVUtils::Norm(r->ToPoint() - b), size);
    }
    // Weights of 0.6 left and 0.2 right give 0.75. With next to no weight on either side the
    // result is -1, for unknown.
    auto share = [&](int phase) { return left[phase] + right[phase] > 1e-9 ? left[phase] / (left[phase] + right[phase]) : -1.0; };
    return {share(0), share(1)};
}

double DribbleDetectionUtils::ComputeEstKneeY(const std::vector<ObjectFlowItem>& items) {
    std::vector<double> ys;
    for (const ObjectFlowItem& item : items) {
        const Pose* pose = PoseOf(item);
        if (!pose) continue;
        // Each detected knee counts separately, so an item with both weighs twice as much as an
        // item with one.
        if (pose->LeftKnee().isDetected) ys.push_back(pose->LeftKnee().y);
        if (pose->RightKnee().isDetected) ys.push_back(pose->RightKnee().y);
    }
    return BasicUtils::Average(ys);
}

bool DribbleDetectionUtils::ComputeDribbleValid(const std::vector<ObjectFlowItem>& items, double kneeY, bool ignore) {
    if (ignore) return true;
    for (const ObjectFlowItem& item : items)
        if (item.detection.rect.y + item.detection.rect.height >= kneeY) return true;
    return false;
}

DribbleType DribbleDetectionUtils::ComputeDribbleType(double pD, double pU, double speed) {
    const double weak = 1 - kStrongProb;
    // The -1 marker fails this test, which leaves only the speed to decide the type.
    const bool bothKnown = pD > 1e-9 && pU > 1e-9;
    if (bothKnown) {
        if (pD >= kStrongProb && pU >= kStrongProb) return DribbleType::Left;
        if (pD >= kStrongProb && pU <= weak) return DribbleType::LeftToRightCrossover;
        if (pD <= weak && pU >= kStrongProb) return DribbleType::RightToLeftCrossover;
        if (pD <= weak && pU <= weak) return DribbleType::Right;
    }
    // Reached when the hands are unclear. Shares of 0.5 and 0.6 become a crossover above 2.5 ball
    // sizes per second; slower, their sum of 1.1 gives Left.
    if (std::abs(speed) > 2.5) return speed < 0 ? DribbleType::LeftToRightCrossover : DribbleType::RightToLeftCrossover;
    if (!bothKnown) return DribbleType::Unknown;
    return pD + pU > 1 ? DribbleType::Left : DribbleType::Right;
}

std::optional<Dribble> DribbleDetectionUtils::TryToGetDribbleFromBallFlow(const ObjectFlow& flow, Dribble* open, double t,
                                                                          std::int32_t& nextId, bool reverse, bool ignoreKnee) {
    const auto& history = flow.GetItemHistory();
    if (history.empty()) return std::nullopt;
    const ObjectFlowItem& n = history.front();
    const int dir = RatioToDirection(n.yChangeRatio);

    if (open) {
        // The rise ends when the ball falls again or after half a second. The ending item goes to
        // nextItem, not items, so it doesn't affect the averages.
        if (dir < 0 || std::abs(t - open->startGoingUpTime) > kMaxRiseSeconds) {
            open->state = DribbleDetectionState::Done;
            open->flowMoveRate = flow.RecentAvgMoveRate();
            open->nextItem = n;
            open->Summarize(reverse);
            return *open;
        }
        // A flow without a new detection still shows its old front item; the time check keeps it
        // from being added twice.
        if (!open->items.empty() && n.frameTime > open->items.front().frameTime) open->items.insert(open->items.begin(), n);
        return std::nullopt;
    }
    if (dir <= 0) return std::nullopt;

    Dribble dribble;
    // The id is taken before the checks below, so rejected candidates use up numbers: ids are
    // unique but may have gaps.
    dribble.id = nextId++;
    dribble.state = DribbleDetectionState::GoingUp;
    // With history at 1.00, 0.97 and 0.94 the rise starts at 0.97, the item before the first
    // rising one.
    dribble.startGoingUpTime = history.size() >= 3 ? history[1].frameTime : t;
    dribble.items = {n};
    bool sawFalling = false;
    for (std::size_t i = 1; i < history.size(); ++i) {
        const ObjectFlowItem& item = history[i];
        // Checked before the item is added, so nothing older than the limit gets in.
        if (item.frameTime < t - kMaxRiseSeconds) break;
        dribble.items.push_back(item);
        const int itemDir = RatioToDirection(item.yChangeRatio);
        if (itemDir < 0) sawFalling = true;
        // An earlier rise marks the end of the previous bounce. Directions +, 0, -, + (newest
        // first) open a dribble with all four items, while +, +, - stops at the second item
        // without a fall and is rejected.
        if (itemDir > 0) {
            dribble.prevItem = i + 1 < history.size() ? history[i + 1] : item;
            break;
        }
    }
    dribble.estKneeY = ComputeEstKneeY(dribble.items);
    const bool valid = ComputeDribbleValid(dribble.items, dribble.estKneeY, ignoreKnee);
    if (!sawFalling || !valid) return std::nullopt;
    dribble.flowId = flow.flowId;
    dribble.flowMoveRate = flow.RecentAvgMoveRate();
    // Counts only the items gathered up to here; those added during the rise don't change the
    // player.
    dribble.ComputeInfoInDroppingPhase();
    return dribble;
}

}  // namespace Lumo
