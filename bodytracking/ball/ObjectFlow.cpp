/*
 * Keeps a time window of one object's sightings and derives from it the size and motion measures
 * used to match new detections. Items enter at the front, so index 0 is the newest, and the
 * readers here rely on that order. Tying a player to a sighting changes only the front item, so it
 * has to follow the AddItem of the same frame.
 */
#include "bodytracking/ball/ObjectFlow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bodytracking/records/OpenCVUtils.h"
#include "bodytracking/records/PoseDetection.h"

namespace Lumo {

void ObjectFlow::AddItem(const ObjectFlowItem& item) {
    itemHistory.push_front(item);
    while (!itemHistory.empty() && itemHistory.back().frameTime < item.frameTime - kMaxDurationItemHistoryToCache) itemHistory.pop_back();
}

std::vector<ObjectFlowItem> ObjectFlow::LatestItems(int maxCount) const {
    // A negative maxCount counts as 0 and gives an empty list.
    const std::size_t n = std::min(itemHistory.size(), static_cast<std::size_t>(std::max(0, maxCount)));
    return {itemHistory.begin(), itemHistory.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::optional<ObjectFlowItem> ObjectFlow::LatestItem() const {
    if (itemHistory.empty()) return std::nullopt;
    return itemHistory.front();
}

std::optional<ObjectFlowItem> ObjectFlow::EarliestItem() const {
    if (itemHistory.empty()) return std::nullopt;
    return itemHistory.back();
}

double ObjectFlow::AvgWidth() const {
    const std::size_t n = std::min(itemHistory.size(), static_cast<std::size_t>(kSizeMaxSamplingNumberForFlowMatching));
    if (n == 0) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += itemHistory[i].detection.rect.width;
    return sum / static_cast<double>(n);
}

double ObjectFlow::RecentAvgMoveRate() const {
    if (itemHistory.size() < 2) return 0;
    // With the newest item first, the scan can stop at the first one outside the window. The front
    // item passes, so n is at least 1 for the divisions below.
    const double t0 = itemHistory.front().frameTime;
    std::size_t n = 0;
    while (n < itemHistory.size() && !(itemHistory[n].frameTime < t0 - kFlowMoveRateComputationTimeWindow)) ++n;
    double w = 0;
    cv::Point2d c(0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        w += itemHistory[i].detection.rect.width;
        c += OpenCVUtils::Center(itemHistory[i].detection.rect);
    }
    w /= static_cast<double>(n);
    c /= static_cast<double>(n);
    double sum = 0;
    // Two items 10 px wide with centres 20 px apart each lie 10 px from the mean, which gives a
    // rate of 1.
    for (std::size_t i = 0; i < n; ++i) sum += OpenCVUtils::Norm(OpenCVUtils::Center(itemHistory[i].detection.rect) - c) / w;
    return sum / static_cast<double>(n);
}

void ObjectFlow::AttachPlayerInfoIfPossible(double curFrameTime, const PoseDetection* poseDetection) {
    // The times must be exactly equal, so an object not sighted in this frame keeps the player it
    // had.
    if (!poseDetection || itemHistory.empty() || itemHistory.front().frameTime != curFrameTime) return;
    if (!poseDetection->playerPoseByPlayerIndex || poseDetection->playerPoseByPlayerIndex->empty()) return;
    const cv::Point2d b = OpenCVUtils::Center(itemHistory.front().detection.rect);
    double best = std::numeric_limits<double>::infinity();
    std::shared_ptr<PlayerPose> nearest;
    for (const auto& playerPose : *poseDetection->playerPoseByPlayerIndex) {
        if (!playerPose || !playerPose->pose) continue;
        for (const auto& node : playerPose->pose->nodes) {
            if (!node || !node->isDetected) continue;
            const double d = OpenCVUtils::Norm(node->ToPoint() - b);
            // On equal distances the earlier player in the list wins.
            if (d < best) {
                best = d;
                nearest = playerPose;
            }
        }
    }
    if (nearest) itemHistory.front().playerInfo = ObjectFlowItem::PlayerInfo{nearest};
}

}  // namespace Lumo
