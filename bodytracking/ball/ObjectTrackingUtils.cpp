/*
 * Carries flows from frame to frame: pairs of flow and detection are scored by size and position,
 * matched one to one, and the flows are then extended, created or expired. Matching finishes
 * before any flow changes, so the scores rest on earlier frames only.
 */
#include "bodytracking/ball/ObjectTrackingUtils.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/OpenCVUtils.h"

namespace Lumo {

void ObjectTrackingUtils::UpdateObjectFlow(std::map<int, ObjectFlow>& flowById, const ObjectDetectionResult& result,
                                           std::int32_t& counter, double t) {
    const std::map<int, ObjectDetection> detections = BasicUtils::ToDictionary(result.detections);
    const std::map<int, int> matches = TrackingUtils::GetMatch<ObjectFlow, ObjectDetection>(
        flowById, detections,
        [t](const ObjectFlow& flow, const ObjectDetection& detection) { return MatchFlowAndNewDetection(flow, detection, t); });
    std::set<int> matched;
    for (const auto& [flowId, detectionIndex] : matches) {
        AddNewItemIntoFlow(detections.at(detectionIndex), flowById.at(flowId), t);
        matched.insert(detectionIndex);
    }
    for (const auto& [index, detection] : detections) {
        if (matched.count(index)) continue;
        ObjectFlow flow;
        flow.flowId = counter++;
        AddNewItemIntoFlow(detection, flow, t);
        flowById[flow.flowId] = std::move(flow);
    }
    // Runs after the new items are in, so a flow sighted in this frame stays.
    std::erase_if(flowById, [t](const auto& entry) {
        const auto latest = entry.second.LatestItem();
        return !latest || latest->frameTime < t - kFlowExpirySeconds;
    });
}

MatchResult ObjectTrackingUtils::MatchFlowAndNewDetection(const ObjectFlow& flow, const ObjectDetection& d, double t) {
    const auto last = flow.LatestItem();
    if (!last) return {};
    const double w1 = flow.AvgWidth();
    const double w2 = d.rect.width;
    // Symmetric in the two widths: 10 and 16 px give 1.6 in either order and are rejected. The
    // small term prevents a division by zero.
    const double ratio = std::max(w1, w2) / (std::min(w1, w2) + 1e-9);
    if (ratio > 1.5) return {};
    const double meanW = (w1 + w2) / 2;
    const double widthScore = BasicUtils::Gaussian(ratio - 1, 0.3);
    const cv::Point2d lastCentre = OpenCVUtils::Center(last->detection.rect);
    const cv::Point2d centre = OpenCVUtils::Center(d.rect);
    double score = 0;
    // A moving object is scored by time gap and sideways distance, so a vertical jump costs
    // nothing. A nearly still one is scored by its full distance with a tighter spread: for a mean
    // width of 20 px, 5 px instead of 40.
    if (flow.RecentAvgMoveRate() > 0.3) {
        score = BasicUtils::Gaussian(std::abs(t - last->frameTime), 0.15) * widthScore *
                BasicUtils::Gaussian(std::abs(lastCentre.x - centre.x), 2 * meanW);
    } else {
        score = 2 * widthScore * BasicUtils::Gaussian(OpenCVUtils::Norm(lastCentre - centre), 0.25 * meanW);
    }
    return {true, score};
}

void ObjectTrackingUtils::AddNewItemIntoFlow(const ObjectDetection& detection, ObjectFlow& flow, double t) {
    ObjectFlowItem item;
    item.frameTime = t;
    item.detection = detection;
    // Must precede AddItem, while the previous sighting is still the newest; the first item of a
    // flow keeps 0.
    if (const auto latest = flow.LatestItem()) item.yChangeRatio = ComputeYChangeRatio(item, *latest);
    flow.AddItem(item);
}

double ObjectTrackingUtils::ComputeYChangeRatio(const ObjectFlowItem& cur, const ObjectFlowItem& prev) {
    if (cur.frameTime - prev.frameTime > 0.35) return 0;
    const double dy = OpenCVUtils::Center(cur.detection.rect).y - OpenCVUtils::Center(prev.detection.rect).y;
    // Image y grows downwards, hence the minus: a centre going from y 60 to 54 at width 12 gives
    // 0.5.
    return -dy / (cur.detection.rect.width + 1e-9);
}

}  // namespace Lumo
