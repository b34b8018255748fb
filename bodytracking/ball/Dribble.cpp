/*
 * Works out the facts of a dribble from its collected items. The player is chosen when the dribble
 * opens, while Summarize runs once it ends, when all items are in.
 */
#include "bodytracking/ball/Dribble.h"

#include <map>

#include "bodytracking/ball/DribbleDetectionUtils.h"

namespace Lumo {

void Dribble::ComputeInfoInDroppingPhase() {
    std::map<int, int> countBySlot;
    std::vector<int> order;
    for (const ObjectFlowItem& item : items) {
        const int slot = item.playerInfo && item.playerInfo->playerPose ? item.playerInfo->playerPose->playerIndex : 0;
        if (countBySlot[slot]++ == 0) order.push_back(slot);
    }
    int best = 0;
    int bestCount = 0;
    // Walking in order of first appearance with a strict comparison settles ties: players 2, 1, 1,
    // 2 give 2. No items give 0.
    for (int slot : order)
        if (countBySlot[slot] > bestCount) {
            best = slot;
            bestCount = countBySlot[slot];
        }
    playerIndex = best;
}

void Dribble::Summarize(bool reverseLeftRight) {
    avgBallSize = DribbleDetectionUtils::ComputeAverageBallSize(items);
    ballMoveRatioSpeed = DribbleDetectionUtils::ComputeBallRatioSpeed(items, avgBallSize);
    auto [pD, pU] = DribbleDetectionUtils::ComputeLeftProbs(items, avgBallSize, startGoingUpTime);
    if (reverseLeftRight) {
        // Only a known share is mirrored, 0.8 to 0.2; flipping the -1 marker would give 2.
        if (pD != -1) pD = 1 - pD;
        if (pU != -1) pU = 1 - pU;
    }
    leftDroppingProb = pD;
    leftGoingUpProb = pU;
    type = DribbleDetectionUtils::ComputeDribbleType(pD, pU, ballMoveRatioSpeed);
}

}  // namespace Lumo
