/*
 * Implements bottom-up pose decoding as separate steps: find peaks in the heat maps, score node
 * pairs along the affinity fields, and greedily join limbs into persons. The steps are linked by
 * uniqueId, a node's index in the list of all nodes: limb candidates carry these ids and the
 * assembly looks nodes up by them. Nodes must therefore be numbered before limbs are extracted,
 * and that list must keep its order until the poses are built.
 */
#include "bodytracking/pose/TrovaPoseDetectionUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/records/PoseConfig.h"

namespace Lumo {

namespace {

constexpr float kPeakThreshold = 0.1f;
constexpr int kSampleCount = 10;
// One ninth, so that ten samples run from one node to the other: nine steps add up to about 1.
constexpr float kSampleStep = 0.11111111f;
constexpr float kSampleDotThreshold = 0.05f;
constexpr int kMinSampleHits = 7;  // more than this many samples must agree

inline float At(const cv::Mat& maps, int x, int y, int c) {
    return maps.ptr<float>(y)[x * maps.channels() + c];
}

}  // namespace

cv::Size2d TrovaPoseDetectionUtils::ComputePoseProcessSize(cv::Size2d size) {
    const double w0 = size.width;
    const double h0 = size.height;
    cv::Size2d result = size;
    if (w0 > 320) result = {320, h0 * 320 / w0};
    // Tests the height left by the first cap but rescales from the original size: 512x1024 becomes
    // 320x640, then 160x320.
    if (result.height > 320) result = {w0 * 320 / h0, 320};
    return result;
}

std::vector<PoseNodeList> TrovaPoseDetectionUtils::EmptyPoseNodeLists() {
    return std::vector<PoseNodeList>(Pose::nodeNumber);
}

void TrovaPoseDetectionUtils::SelectivelyExtractPoseNodesFromHeatMaps(const cv::Mat& maps,
    std::vector<PoseNodeList>& outputNodeLists, int minX, int maxX, int minY, int maxY, int channelIndex) {
    const int w = maps.cols;
    const int h = maps.rows;
    minX = std::max(minX, 0);
    minY = std::max(minY, 0);
    maxX = std::min(maxX, w - 1);
    maxY = std::min(maxY, h - 1);
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            const float v = At(maps, x, y, channelIndex);
            // A NaN never passes: comparisons with it are false.
            if (!(v >= kPeakThreshold)) continue;
            // Only a strictly higher neighbour rules a pixel out, so equal pixels of a flat top
            // can all pass; RemoveDuplicatedNode thins them out later. A neighbour outside the
            // search window still counts, as long as it is inside the map.
            if (y + 1 < h && v < At(maps, x, y + 1, channelIndex)) continue;
            if (y > 0 && v < At(maps, x, y - 1, channelIndex)) continue;
            if (x + 1 < w && v < At(maps, x + 1, y, channelIndex)) continue;
            if (x > 0 && v < At(maps, x - 1, y, channelIndex)) continue;
            auto node = std::make_shared<PoseNode>();
            node->x = x;
            node->y = y;
            node->confidence = v;
            node->isDetected = true;
            outputNodeLists[channelIndex].push_back(std::move(node));
        }
    }
}

void TrovaPoseDetectionUtils::NaivelyExtractPoseNodesFromHeatMaps(const cv::Mat& maps,
    std::vector<PoseNodeList>& outputNodeLists) {
    for (int c = 0; c < Pose::nodeNumber; ++c)
        SelectivelyExtractPoseNodesFromHeatMaps(maps, outputNodeLists, 0, maps.cols - 1, 0, maps.rows - 1, c);
}

PoseNodeList TrovaPoseDetectionUtils::RemoveDuplicatedNode(const PoseNodeList& nodeList) {
    PoseNodeList kept;
    for (std::size_t i = 0; i < nodeList.size(); ++i) {
        bool duplicate = false;
        // The comparison includes nodes already dropped, so a run collapses to its first: of
        // (10,10), (11,10), (12,10) the third goes because of the second, though it is 2 away from
        // the first. Diagonal neighbours, at distance 2, both stay.
        for (std::size_t j = 0; j < i && !duplicate; ++j)
            duplicate = std::abs(nodeList[i]->x - nodeList[j]->x) + std::abs(nodeList[i]->y - nodeList[j]->y) < 2;
        if (!duplicate) kept.push_back(nodeList[i]);
    }
    return kept;
}

void TrovaPoseDetectionUtils::ExtractPoseNodesFromHeatMapsUsingCoarseToFineAlgo(const cv::Mat& downsampledNodeMapsMat,
    const cv::Mat& nodeMapsMat, std::vector<PoseNodeList>& outputNodeLists, PoseNodeList& outputAllNodes,
    MapUpscaler* upscaler) {
    std::vector<PoseNodeList> coarse = EmptyPoseNodeLists();
    NaivelyExtractPoseNodesFromHeatMaps(downsampledNodeMapsMat, coarse);

    // The horizontal ratio serves both axes, so the two maps must share an aspect ratio.
    const float e = static_cast<float>(nodeMapsMat.cols) / static_cast<float>(downsampledNodeMapsMat.cols);
    for (int c = 0; c < Pose::nodeNumber; ++c) {
        for (const auto& node : coarse[c]) {
            // The window reaches one and a half coarse pixels either way. With e = 5 and x = 10 it
            // runs from 42 to 57, and the fill covers 41 to 58.
            const int minX = static_cast<int>(e * (node->x - 1.5f));
            const int maxX = static_cast<int>(e * (node->x + 1.5f));
            const int minY = static_cast<int>(e * (node->y - 1.5f));
            const int maxY = static_cast<int>(e * (node->y + 1.5f));
            // The peak test reads one pixel beyond the window.
            if (upscaler) upscaler->Fill(cv::Rect(minX - 1, minY - 1, maxX - minX + 3, maxY - minY + 3), c);
            SelectivelyExtractPoseNodesFromHeatMaps(nodeMapsMat, outputNodeLists, minX, maxX, minY, maxY, c);
        }
    }

    int counter = 0;
    for (int c = 0; c < Pose::nodeNumber; ++c) {
        // Windows of nearby coarse peaks can overlap and yield the same fine peak twice, so
        // duplicates go before ids are given.
        outputNodeLists[c] = RemoveDuplicatedNode(outputNodeLists[c]);
        for (auto& node : outputNodeLists[c]) {
            // Equals the node's position in outputAllNodes, provided that list came in empty.
            node->uniqueId = counter++;
            // A separate object, not the same pointer: DecodePose scales both collections, and a
            // shared node would be scaled twice.
            auto copy = std::make_shared<PoseNode>();
            copy->x = node->x;
            copy->y = node->y;
            copy->confidence = node->confidence;
            copy->uniqueId = node->uniqueId;
            copy->isDetected = node->isDetected;
            outputAllNodes.push_back(std::move(copy));
        }
    }
}

std::vector<std::vector<PoseLimbCandidate>> TrovaPoseDetectionUtils::EmptyPoseLimbCandidateLists() {
    return std::vector<std::vector<PoseLimbCandidate>>(Pose::limbNumber);
}

void TrovaPoseDetectionUtils::ExtractLimbsFromPafsAndNodes(const cv::Mat& pafMaps,
    const std::vector<PoseNodeList>& nodeLists, std::vector<std::vector<PoseLimbCandidate>>& outputLimbCandidateLists,
    MapUpscaler* upscaler) {
    const float h = static_cast<float>(pafMaps.rows);
    for (int k = 0; k < Pose::limbNumber; ++k) {
        const auto [typeA, typeB] = PoseConfig::limbToNodeIndexes[k];
        const PoseNodeList& listA = nodeLists[typeA];
        const PoseNodeList& listB = nodeLists[typeB];
        std::vector<PoseLimbCandidate> candidates;
        for (std::size_t i = 0; i < listA.size(); ++i) {
            const PoseNode& a = *listA[i];
            for (std::size_t j = 0; j < listB.size(); ++j) {
                const PoseNode& b = *listB[j];
                const float dx = static_cast<float>(b.x - a.x);
                const float dy = static_cast<float>(b.y - a.y);
                const float r = std::sqrt(dx * dx + dy * dy);
                // Coinciding nodes have no direction, and dividing by r would give NaN.
                if (r == 0) continue;
                const float ux = dx / r;
                const float uy = dy / r;
                float px = static_cast<float>(a.x);
                float py = static_cast<float>(a.y);
                float sum = 0;
                int hits = 0;
                for (int s = 0; s < kSampleCount; ++s) {
                    // nearbyint rounds ties to even in the default rounding mode.
                    const int sx = std::clamp(static_cast<int>(std::nearbyint(px)), 0, pafMaps.cols - 1);
                    const int sy = std::clamp(static_cast<int>(std::nearbyint(py)), 0, pafMaps.rows - 1);
                    if (upscaler) {
                        upscaler->FillPixel(sx, sy, 2 * k);
                        upscaler->FillPixel(sx, sy, 2 * k + 1);
                    }
                    // Projects the field vector on the limb's direction: a unit vector pointing
                    // from a to b gives 1, a perpendicular one 0, an opposite one -1.
                    const float dot = ux * At(pafMaps, sx, sy, 2 * k) + uy * At(pafMaps, sx, sy, 2 * k + 1);
                    if (dot > kSampleDotThreshold) ++hits;
                    sum += dot;
                    px += dx * kSampleStep;
                    py += dy * kSampleStep;
                }
                // The mean projection, less a penalty for limbs longer than half the map height.
                // With h = 240 and r = 160 the penalty is 120 / 160 - 1 = -0.25; up to r = 120 it
                // is zero.
                const float score = sum / kSampleCount + std::min(0.0f, 0.5f * h / r - 1);
                if (hits > kMinSampleHits && score > 0) {
                    candidates.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(j), score, a.uniqueId,
                                          b.uniqueId, a.confidence, b.confidence});
                }
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const PoseLimbCandidate& l, const PoseLimbCandidate& r) { return l.confidence > r.confidence; });
        std::vector<bool> usedA(listA.size(), false);
        std::vector<bool> usedB(listB.size(), false);
        std::vector<PoseLimbCandidate> accepted;
        // Best score first, with each node used at most once per limb type. If A0-B0 scores 0.9,
        // A0-B1 0.8 and A1-B1 0.5, the second is skipped and the other two are kept.
        for (const auto& candidate : candidates) {
            if (usedA[candidate.nodeIa] || usedB[candidate.nodeIb]) continue;
            usedA[candidate.nodeIa] = true;
            usedB[candidate.nodeIb] = true;
            accepted.push_back(candidate);
        }
        outputLimbCandidateLists[k] = std::move(accepted);
    }
}

void TrovaPoseDetectionUtils::ExtractPoseFromNodesAndLimbs(const PoseNodeList& nodeList,
    const std::vector<std::vector<PoseLimbCandidate>>& limbCandidateLists, std::vector<std::shared_ptr<Pose>>& outputPoses) {
    std::vector<PoseWithConfidence> persons;
    for (int k = 0; k < Pose::limbNumber && k < static_cast<int>(limbCandidateLists.size()); ++k) {
        const auto [slotA, slotB] = PoseConfig::limbToNodeIndexes[k];
        for (const auto& candidate : limbCandidateLists[k]) {
            const int idA = candidate.nodeIdA;
            const int idB = candidate.nodeIdB;
            const float score = candidate.confidence;
            std::vector<std::size_t> found;
            for (std::size_t p = 0; p < persons.size(); ++p) {
                const Pose& pose = *persons[p].pose;
                // Holding either end of the limb is enough to match. The placeholder nodes of a
                // new pose must therefore carry an id that no real node has.
                if (pose.nodes[slotA]->uniqueId == idA || pose.nodes[slotB]->uniqueId == idB) found.push_back(p);
            }
            if (found.empty()) {
                auto pose = PoseUtils::NewPose();
                pose->nodes[slotA] = nodeList[idA];
                pose->nodes[slotB] = nodeList[idB];
                persons.emplace_back(pose, score + candidate.confA + candidate.confB);
            } else if (found.size() == 1) {
                PoseWithConfidence& person = persons[found[0]];
                // Only slot B can change here. A person found through its B node already has idB,
                // so its nodes and total stay as they are.
                if (person.pose->nodes[slotB]->uniqueId != idB) {
                    person.pose->nodes[slotB] = nodeList[idB];
                    person.confidence += score + candidate.confB;
                }
            } else if (found.size() == 2) {
                PoseWithConfidence& p1 = persons[found[0]];
                PoseWithConfidence& p2 = persons[found[1]];
                bool overlap = false;
                for (int n = 0; n < Pose::nodeNumber && !overlap; ++n)
                    overlap = p1.pose->nodes[n]->isDetected && p2.pose->nodes[n]->isDetected;
                // Two persons with the same slot detected cannot be halves of one body, so they
                // stay separate and only the first takes the B node.
                if (overlap) {
                    p1.pose->nodes[slotB] = nodeList[idB];
                    p1.confidence += score + candidate.confB;
                } else {
                    for (int n = 0; n < Pose::nodeNumber; ++n)
                        if (!p1.pose->nodes[n]->isDetected && p2.pose->nodes[n]->isDetected) p1.pose->nodes[n] = p2.pose->nodes[n];
                    // The total of p2 already includes its nodes, so the joining limb adds just
                    // its own score.
                    p1.confidence += score + p2.confidence;
                    // Erased last, because p2 refers to this element. Indexes in found ascend, so
                    // p1 lies before it and stays valid.
                    persons.erase(persons.begin() + static_cast<std::ptrdiff_t>(found[1]));
                }
            }
        }
    }
    for (const auto& person : persons) {
        const int count = person.pose->ValidNodeCount();
        // Drops sparse or weak persons. The total of node and limb scores is divided by the node
        // count: five nodes with 2.1 give 0.42 and pass, with 1.9 they give 0.38 and fail.
        if (count >= 5 && person.confidence / static_cast<float>(count) > 0.4f) outputPoses.push_back(person.pose);
    }
}

}  // namespace Lumo
