/*
 * Turns process frames into hand landmarks: it cuts a square region per hand, turns it upright,
 * runs the landmark network on it and maps the result back into frame pixels. Each stored result
 * decides whether the next job starts from palms or from the hands already known. A job takes
 * copies of its inputs first, works only on those while it may be on a worker, and returns to the
 * main thread before it touches members again. CutRegion and MapBack belong together: the angle,
 * region size and offset of the cut must be the ones used to map back.
 */
#include "bodytracking/hands/HandPoseDetectionEngine.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "bodytracking/hands/HandPoseDrawingUtils.h"
#include "bodytracking/hands/PalmDetectionEngine.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "engine/async/Awaitables.h"

namespace Lumo {

namespace {

// Scales to length 1, so (3, 4) becomes (0.6, 0.8). The negated comparison also catches NaN, which
// would pass a plain norm <= 0 test; such directions and (0, 0) fall back to up, which means no
// turn.
cv::Point2d UnitOrUp(cv::Point2d direction) {
    const double norm = OpenCVUtils::Norm(direction);
    if (!(norm > 0) || !std::isfinite(norm)) return {0, -1};
    return direction / norm;
}

}  // namespace

// The clamp bounds the batch of one network run, not the number of hands: a setting of 10 gives 4
// and 0 gives 1, and further regions go into later runs.
HandPoseDetectionEngine::HandPoseDetectionEngine(const HandDetectionConfig& settings)
    : confidenceThreshold(settings.handPoseConfidenceThreshold),
      desiredMinHands(settings.desiredMinHandPosesToDetect),
      handLandmarkDetector(std::make_shared<MediaPipeHandLandmarkDetector>(
          settings.handPoseModel, settings.processorType, std::clamp(settings.maxHandPosesToDetect, 1, kMaxRegionsPerRun))),
      handPoseModel(settings.handPoseModel),
      palmDetector(std::make_shared<MediaPipePalmDetector>(settings, true)),
      palmModel(settings.palmModel),
      usePadding(settings.usePadding) {}

// The flag outlives the engine because a running job holds its own shared pointer to it.
HandPoseDetectionEngine::~HandPoseDetectionEngine() {
    *alive_ = false;
}

// Assigning a cv::Mat shares its pixels, so a skipped frame costs no copy; the deep copy is made
// when a job starts.
void HandPoseDetectionEngine::Process(const cv::Mat& frame, bool shouldDoAsyncInference) {
    curFrame = frame;
    asyncInference = shouldDoAsyncInference;
    DetectHandLandmarksIfNeeded();
}

void HandPoseDetectionEngine::DetectHandLandmarksIfNeeded() {
    if (task.IsPending()) return;
    task = DetectHandLandmarksAsync();
}

// Counts only hands that passed the confidence threshold. With a minimum of 2, one known hand
// still sends the next job back to palms. The cast keeps the comparison signed; unsigned, a
// negative minimum would become huge and make this true for good.
bool HandPoseDetectionEngine::IsUsingPalmDetection() const {
    return static_cast<std::int32_t>(lastHandPoseDetection.hands.size()) < desiredMinHands;
}

engine::Task<> HandPoseDetectionEngine::DetectHandLandmarksAsync() {
    // The job's own copies: the caller overwrites its process frame every engine frame, and
    // lastHandPoseDetection changes only on the main thread at the end of a job.
    const cv::Mat frame = curFrame.clone();
    const HandPoseDetection previous = lastHandPoseDetection;
    const bool usePalms = IsUsingPalmDetection();
    // Shared ownership keeps both networks alive until the job ends, even if the engine is
    // destroyed meanwhile.
    const std::shared_ptr<MediaPipePalmDetector> palms = palmDetector;
    const std::shared_ptr<MediaPipeHandLandmarkDetector> landmarks = handLandmarkDetector;
    const std::shared_ptr<bool> alive = alive_;
    const bool padding = usePadding;
    const float threshold = confidenceThreshold;
    const bool async = asyncInference;
    // From here until the switch back to the main thread only locals and static methods may be
    // used, since the engine can change or vanish at the same time.
    if (async) co_await engine::SwitchToThreadPool();

    const double totalTic = BasicUtils::NowMs();
    std::vector<HandLandmarkRoi> rois;
    if (usePalms) {
        cv::Mat palmFrame;
        const cv::Rect roi = PalmDetectionEngine::CreateDetectionFrame(frame, padding, palmFrame);
        rois = GetRoisFromPalmDetection(frame, palms->Detect(palmFrame, roi));
    } else {
        rois = GetRoisFromHandPoseDetection(frame, previous);
    }
    HandPoseDetection detection;
    detection.frameSize = {static_cast<float>(frame.cols), static_cast<float>(frame.rows)};
    // A region of size 0 was logged when it was cut; the other hands still count.
    std::vector<const HandLandmarkRoi*> regions;
    std::vector<cv::Mat> images;
    for (const HandLandmarkRoi& region : rois) {
        if (region.roi.empty()) continue;
        // The pointers stay valid because rois is not changed after this loop. regions and images
        // grow together, so index i means the same hand in regions, images and poses.
        regions.push_back(&region);
        images.push_back(region.roi);
    }
    // The regions go through the network together; each is given an equal share of the time.
    const double tic = BasicUtils::NowMs();
    // Without a region the network is not called, and the job still finishes with an empty result.
    std::vector<HandPose> poses = images.empty() ? std::vector<HandPose>{} : landmarks->Detect(images);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        HandPose& pose = poses[i];
        // A hand the decoder dropped comes back with confidence 0, so a threshold above 0 removes
        // it here.
        if (pose.confidence < threshold) continue;
        pose.frameSize = detection.frameSize;
        MapBack(pose, regions[i]->roi.size(), regions[i]->correctionAngle, regions[i]->offset, true);
        detection.hands.push_back(std::move(pose));
    }
    // Two regions in 30 ms count as 15 ms twice. With no region the divisor becomes 1 and the list
    // is empty, so the average per hand is left alone.
    const std::vector<double> durations(regions.size(), (BasicUtils::NowMs() - tic) / std::max<std::size_t>(1, regions.size()));
    const double totalToc = BasicUtils::NowMs();
    if (async) co_await engine::SwitchToMainThread();
    if (!*alive) co_return;

    for (double duration : durations) accPerHandLandmarkDetectionTime.Add(duration);
    accTotalHandLandmarkDetectionTime.Add(totalToc - totalTic);
    // Stored before the event, so a handler that reads the engine's state sees the new result.
    lastHandPoseDetection = detection;
    captureHandPoseDetection.Invoke(lastHandPoseDetection);
}

// The dot product with up gives the size of the angle and the cross product its sign. A hand
// pointing right, (1, 0), has dot 0 and gets +90 degrees, which OpenCV turns counter-clockwise,
// bringing it up; one pointing left gets -90.
double HandPoseDetectionEngine::TurnRegion(cv::Mat& image, cv::Point2d unitDirection) {
    const cv::Point2d up(0, -1);
    if (!(OpenCVUtils::Norm(unitDirection) > 0)) return 0;
    // Rounding can push the dot product of unit vectors slightly past 1, where acos returns NaN.
    const double dot = std::clamp(unitDirection.x * up.x + unitDirection.y * up.y, -1.0, 1.0);
    double angle = std::acos(dot) * 180.0 / CV_PI;
    if (!(OpenCVUtils::Cross(up, unitDirection) > 0)) angle = -angle;
    if (angle == 0 || image.empty()) return angle;
    const cv::Mat rotation = cv::getRotationMatrix2D(cv::Point2f(image.cols * 0.5f, image.rows * 0.5f), angle, 1.0);
    cv::Mat turned;
    // The size stays the same, so corners turned outside are lost and uncovered ones become black.
    cv::warpAffine(image, turned, rotation, image.size());
    image = turned;
    return angle;
}

// Undoes the turn about the region's centre first and adds the offset second, because the
// landmarks are relative to the region. For a 100 x 100 region at (200, 50) turned by 90 degrees,
// (50, 10) goes back to (90, 50) and then to (290, 100).
void HandPoseDetectionEngine::MapBack(HandPose& pose, cv::Size regionSize, double correctionAngle, cv::Point2d offset,
                                      bool turnMetricNodes) {
    cv::Mat inverse;
    cv::invertAffineTransform(
        cv::getRotationMatrix2D(cv::Point2f(regionSize.width * 0.5f, regionSize.height * 0.5f), correctionAngle, 1.0), inverse);
    pose.ApplyTransform(inverse, false);
    pose.ApplyOffset(static_cast<int>(std::trunc(offset.x)), static_cast<int>(std::trunc(offset.y)));
    if (!turnMetricNodes) return;
    cv::Mat metricInverse;
    // Metric nodes have no place in the frame, so they turn about the origin and get no offset.
    cv::invertAffineTransform(cv::getRotationMatrix2D(cv::Point2f(0, 0), correctionAngle, 1.0), metricInverse);
    pose.ApplyTransform(metricInverse, true);
}

HandPoseDetectionEngine::HandLandmarkRoi HandPoseDetectionEngine::CutRegion(const cv::Mat& frame, cv::Point2d centre, double side,
                                                                             cv::Point2d direction) {
    const cv::Rect2d rect = BasicUtils::CreateRect(centre, cv::Size2d(side, side));
    HandLandmarkRoi region;
    // Negative when the square sticks out at the left or top; the black border keeps region
    // coordinates counting from this corner.
    region.offset = rect.tl();
    const cv::Rect cut = OpenCVUtils::ToRect2i(rect);
    region.roi = BasicUtils::GetRoiWithPadding(frame, cut);
    // The whole frame comes back shared; the turn must not write into the caller's frame.
    if (!region.roi.empty() && region.roi.data == frame.data) region.roi = region.roi.clone();
    region.correctionAngle = TurnRegion(region.roi, UnitOrUp(direction));
    return region;
}

std::vector<HandPoseDetectionEngine::HandLandmarkRoi> HandPoseDetectionEngine::GetRoisFromPalmDetection(const cv::Mat& frame,
                                                                                                         const PalmDetection& detection) {
    std::vector<HandLandmarkRoi> rois;
    for (const PalmInstance& palm : detection.palms) {
        const glm::vec2 orientation = palm.GetOrientationVector();
        const cv::Point2d unit = UnitOrUp({orientation.x, orientation.y});
        // A palm box 100 pixels wide gives a square of side 280 whose centre lies 33 pixels from
        // the box centre along the hand's direction. The box height affects only the centre.
        const cv::Point2d centre = OpenCVUtils::Center(cv::Rect2d(palm.box)) + unit * (palm.box.width * palmToRoiOffset);
        rois.push_back(CutRegion(frame, centre, palm.box.width * palmToRoiExtRatio, unit));
    }
    return rois;
}

std::vector<HandPoseDetectionEngine::HandLandmarkRoi> HandPoseDetectionEngine::GetRoisFromHandPoseDetection(
    const cv::Mat& frame, const HandPoseDetection& detection) {
    std::vector<HandLandmarkRoi> rois;
    for (const HandPose& hand : detection.hands) {
        std::vector<cv::Point> points;
        points.reserve(hand.nodes.size());
        // Needs every node of a stored hand to be set.
        for (const auto& node : hand.nodes) points.emplace_back(node->x, node->y);
        const cv::Rect bounds = cv::boundingRect(points);
        const double a = std::max(bounds.width, bounds.height);
        const glm::vec2 orientation = hand.GetOrientationVector2D();
        const cv::Point2d unit = UnitOrUp({orientation.x, orientation.y});
        // The longer side rules: bounds of 120 x 200 give a square of side 400, moved by 20
        // pixels.
        const cv::Point2d centre = OpenCVUtils::Center(cv::Rect2d(bounds)) + unit * (a * landmarksToRoiOffset);
        rois.push_back(CutRegion(frame, centre, a * landmarksToRoiExtRatio, unit));
    }
    return rois;
}

// Draws the last finished job, which can be older than the debug frame when jobs run on a worker.
void HandPoseDetectionEngine::DrawOnDebugFrame(cv::Mat& debugFrame) const {
    for (const HandPose& hand : lastHandPoseDetection.hands) HandPoseDrawingUtils::DrawPose(debugFrame, hand, 2, std::nullopt, 2);
}

std::vector<std::string> HandPoseDetectionEngine::DebugLines() const {
    return {std::string("palm mdl: ") + PalmDetectorModelName(palmModel), std::string("hp mdl: ") + HandPoseModelName(handPoseModel),
            "hp per lat: " + BasicUtils::ToString(accPerHandLandmarkDetectionTime.Average(), 1) + "ms",
            "hp tot lat: " + BasicUtils::ToString(accTotalHandLandmarkDetectionTime.Average(), 1) + "ms",
            IsUsingPalmDetection() ? "Using palm detection" : "Using previous landmarks"};
}

}  // namespace Lumo
