#pragma once

#include <memory>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/pose/MapUpscaler.h"
#include "bodytracking/pose/PoseLimbCandidate.h"
#include "bodytracking/records/PoseDetection.h"

namespace Lumo {

using PoseNodeList = std::vector<std::shared_ptr<PoseNode>>;

// The stateless steps of bottom-up pose decoding. Maps are CV_32F matrices with interleaved
// channels: node heat maps (at least 18 channels) and part-affinity fields (at least 34).
struct TrovaPoseDetectionUtils {
    // Eight times the node map's size in, the longer side capped at 320 (aspect kept, never
    // enlarged); real-valued.
    static cv::Size2d ComputePoseProcessSize(cv::Size2d size);
    static std::vector<PoseNodeList> EmptyPoseNodeLists();
    // Coarse peaks on the network-resolution maps, refined in small windows of the upscaled maps;
    // duplicates removed; uniqueIds numbered in type then list order, as indexes of outputAllNodes.
    // With an upscaler (bound to nodeMapsMat), each window and its border are upscaled just
    // before they are searched.
    static void ExtractPoseNodesFromHeatMapsUsingCoarseToFineAlgo(const cv::Mat& downsampledNodeMapsMat,
        const cv::Mat& nodeMapsMat, std::vector<PoseNodeList>& outputNodeLists, PoseNodeList& outputAllNodes,
        MapUpscaler* upscaler = nullptr);
    static void NaivelyExtractPoseNodesFromHeatMaps(const cv::Mat& maps, std::vector<PoseNodeList>& outputNodeLists);
    // Window bounds are inclusive and clamped to the map.
    static void SelectivelyExtractPoseNodesFromHeatMaps(const cv::Mat& maps, std::vector<PoseNodeList>& outputNodeLists,
        int minX, int maxX, int minY, int maxY, int channelIndex);
    // Keeps a node only when no earlier node of the list lies at Manhattan distance below 2.
    static PoseNodeList RemoveDuplicatedNode(const PoseNodeList& nodeList);
    static std::vector<std::vector<PoseLimbCandidate>> EmptyPoseLimbCandidateLists();
    // With an upscaler (bound to pafMaps), each sample pixel is upscaled before it is read.
    static void ExtractLimbsFromPafsAndNodes(const cv::Mat& pafMaps, const std::vector<PoseNodeList>& nodeLists,
        std::vector<std::vector<PoseLimbCandidate>>& outputLimbCandidateLists, MapUpscaler* upscaler = nullptr);
    // nodeList: all nodes, indexed by uniqueId.
    static void ExtractPoseFromNodesAndLimbs(const PoseNodeList& nodeList,
        const std::vector<std::vector<PoseLimbCandidate>>& limbCandidateLists, std::vector<std::shared_ptr<Pose>>& outputPoses);
};

}  // namespace Lumo
