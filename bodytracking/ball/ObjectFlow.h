#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "bodytracking/ball/ObjectFlowItem.h"

namespace Lumo {

class PoseDetection;

// The sightings of one tracked object, newest first, at most 4 seconds of them.
class ObjectFlow {
public:
    static constexpr double kFlowMoveRateComputationTimeWindow = 2.0;
    static constexpr double kMaxDurationItemHistoryToCache = 4.0;
    static constexpr double kSizeMaxSamplingNumberForFlowMatching = 4.0;

    std::int32_t flowId = -1;
    std::deque<ObjectFlowItem> itemHistory;

    int ItemCount() const { return static_cast<int>(itemHistory.size()); }
    std::deque<ObjectFlowItem>& GetItemHistory() { return itemHistory; }
    const std::deque<ObjectFlowItem>& GetItemHistory() const { return itemHistory; }
    // Inserts at the front and forgets items older than 4 s before it.
    void AddItem(const ObjectFlowItem& item);
    std::vector<ObjectFlowItem> LatestItems(int maxCount) const;
    std::optional<ObjectFlowItem> LatestItem() const;
    std::optional<ObjectFlowItem> EarliestItem() const;
    // Mean width of the newest four items; 0 when empty.
    double AvgWidth() const;
    // Mean distance, in mean widths, of the last 2 s of centres from their mean.
    double RecentAvgMoveRate() const;
    // Ties the newest item, when seen at curFrameTime, to the player with the nearest detected node.
    void AttachPlayerInfoIfPossible(double curFrameTime, const PoseDetection* poseDetection);
};

}  // namespace Lumo
