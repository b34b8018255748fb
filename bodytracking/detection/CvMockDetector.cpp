/*
 * Passes a prepared pose detection on to subscribers, doing nothing without any.
 */
#include "bodytracking/detection/CvMockDetector.h"

namespace Lumo {

void CvMockDetector::AnnouncePoseDetection(std::shared_ptr<PoseDetection> detection) {
    if (MockPoseAnnounced.HasHandlers()) MockPoseAnnounced.Invoke(std::move(detection));
}

}  // namespace Lumo
