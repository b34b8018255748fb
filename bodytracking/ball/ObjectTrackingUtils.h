#pragma once

#include <cstdint>
#include <map>

#include "bodytracking/ball/ObjectDetectionResult.h"
#include "bodytracking/ball/ObjectFlow.h"
#include "bodytracking/pose/TrackingUtils.h"

namespace Lumo {

// Frame-to-frame matching of detected objects to flows.
struct ObjectTrackingUtils {
    static constexpr double kFlowExpirySeconds = 0.5;

    // Matches the result's detections to flowById one to one, starts flows (ids from the counter)
    // for the rest and drops flows unseen for more than 0.5 s.
    static void UpdateObjectFlow(std::map<int, ObjectFlow>& flowById, const ObjectDetectionResult& newDetectionResult,
                                 std::int32_t& totalNumDribbleFlowsCreated, double frameTime);
    static MatchResult MatchFlowAndNewDetection(const ObjectFlow& flow, const ObjectDetection& newDetection, double frameTime);
    static void AddNewItemIntoFlow(const ObjectDetection& detection, ObjectFlow& flow, double frameTime);
    // Upward move in current widths; 0 when the items are more than 0.35 s apart.
    static double ComputeYChangeRatio(const ObjectFlowItem& curItem, const ObjectFlowItem& prevItem);
};

}  // namespace Lumo
