/*
 * Turns a network's node maps and part-affinity fields into persons in pixels of the target image.
 * Peaks in the node maps become nodes, pairs of nodes become scored limbs, and limbs are joined
 * into poses, while two upscalers compute the enlarged maps on demand. Coordinates stay in
 * process-size pixels up to the limb step and are scaled only after it.
 */
#include "bodytracking/pose/TrovaPoseDecoder.h"

#include <stdexcept>

#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/pose/TrovaPoseDetectionUtils.h"

namespace Lumo {

PoseResult TrovaPoseDecoder::DecodePose(const cv::Mat& nodeMapsMat, const cv::Mat& pafMapsMat, cv::Size2d targetImageSize) {
    PoseResult result;
    // Filled before the early return, so that callers can index the 18 lists even when a map is
    // empty.
    result.rawNodeLists = TrovaPoseDetectionUtils::EmptyPoseNodeLists();
    if (nodeMapsMat.empty() || pafMapsMat.empty()) return result;
    if (nodeMapsMat.depth() != CV_32F || pafMapsMat.depth() != CV_32F)
        throw std::invalid_argument("pose maps must be 32-bit float");
    if (nodeMapsMat.channels() < Pose::nodeNumber) throw std::invalid_argument("node maps need at least 18 channels");
    if (pafMapsMat.channels() < 2 * Pose::limbNumber)
        throw std::invalid_argument("part-affinity fields need at least 34 channels");

    // A 64x48 node map stands for 512x384, which is capped to 320x240.
    const cv::Size2d processSize = TrovaPoseDetectionUtils::ComputePoseProcessSize(
        cv::Size2d(8.0 * nodeMapsMat.cols, 8.0 * nodeMapsMat.rows));
    const cv::Size resized(static_cast<int>(processSize.width), static_cast<int>(processSize.height));
    nodeUpscaler_.Begin(nodeMapsMat, reusableResizeNodeMapsMat, resized, MapUpscaler::Kind::Bicubic);
    pafUpscaler_.Begin(pafMapsMat, reusableResizePafMapsMat, resized, MapUpscaler::Kind::Bilinear);

    std::vector<PoseNodeList> nodeLists = TrovaPoseDetectionUtils::EmptyPoseNodeLists();
    PoseNodeList allNodes;
    TrovaPoseDetectionUtils::ExtractPoseNodesFromHeatMapsUsingCoarseToFineAlgo(nodeMapsMat, reusableResizeNodeMapsMat,
                                                                               nodeLists, allNodes, &nodeUpscaler_);

    auto limbs = TrovaPoseDetectionUtils::EmptyPoseLimbCandidateLists();
    TrovaPoseDetectionUtils::ExtractLimbsFromPafsAndNodes(reusableResizePafMapsMat, nodeLists, limbs, &pafUpscaler_);

    const float sx = static_cast<float>(targetImageSize.width / processSize.width);
    const float sy = static_cast<float>(targetImageSize.height / processSize.height);
    // Scaling waits until the limbs are sampled, because the fields are read at process-size
    // coordinates. allNodes holds copies of the list nodes, so both sets need scaling.
    PoseUtils::ScaleNodes(allNodes, sx, sy);
    for (auto& list : nodeLists) PoseUtils::ScaleNodes(list, sx, sy);

    TrovaPoseDetectionUtils::ExtractPoseFromNodesAndLimbs(allNodes, limbs, result.poses);
    result.rawNodeLists = std::move(nodeLists);
    return result;
}

}  // namespace Lumo
