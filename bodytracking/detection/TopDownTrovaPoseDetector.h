#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "bodytracking/hands/SsdAnchor.h"
#include "bodytracking/hands/SsdAnchorsCalculator.h"
#include "bodytracking/pose/MlProcessorUtils.h"
#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "platform/nn/Interpreter.h"

namespace Lumo {

// Two-stage, top-down pose runner on the published person-detection network
// ("mlModels/pose_detection.tflite", 224x224) and one of the body-landmark networks
// ("mlModels/pose_landmark_{lite,full,heavy}.tflite", 256x256). Per frame: the person detector
// runs only while a slot has no tracked region; every region is cropped (rotated square), its 33
// landmarks become one 18-node Pose in process-frame pixels, and a confident person's landmarks
// give next frame's region. Not thread-safe: calls must not overlap (the pose engine runs one
// at a time); PredictAsync runs Predict on the calling thread.
class TopDownTrovaPoseDetector : public TrovaPoseDetectorBase {
public:
    static inline const std::string kDetectorModelName = "pose_detection";

    static constexpr int kDetectorInputSize = 224;
    static constexpr int kLandmarkInputSize = 256;
    static constexpr int kLandmarkCount = 39;  // 33 body points, then the region centre and scale point
    static constexpr int kBodyLandmarkCount = 33;
    static constexpr int kDetectorKeypointCount = 4;

    // A square region of the process frame, rotated by `rotation` radians (clockwise on screen,
    // 0 = upright person), `size` pixels on a side.
    struct Region {
        cv::Point2f center;
        float size = 0;
        float rotation = 0;
        // Consecutive checks in which the detector found no person on this region.
        int unconfirmed = 0;
        // Axis-aligned bounds, for overlap tests.
        cv::Rect2f Bounds() const;
        // Frame pixel of a point given in the region's crop pixels (0..cropSize).
        cv::Point2f ToFrame(cv::Point2f cropPoint, float cropSize) const;
    };

    // One person found by the detector, in process-frame pixels.
    struct PersonDetection {
        float score = 0;
        cv::Rect2f box;
        // 0 hip centre, 1 full-body scale point, 2 shoulder centre, 3 upper-body scale point.
        std::array<cv::Point2f, kDetectorKeypointCount> keypoints{};
    };

    // One landmark run.
    struct Landmarks {
        float presence = 0;  // the network's person flag, 0..1
        // Frame pixels; visibility 0..1 (sigmoid of the network's value).
        std::array<cv::Point2f, kLandmarkCount> points{};
        std::array<float, kLandmarkCount> visibility{};
    };

    // Detector: sigmoid score at least this; weighted suppression above this overlap.
    float minDetectionScore = 0.5f;
    float nmsIouThreshold = 0.3f;
    // A region is kept for the next frame while the person flag is at least this.
    float minPresence = 0.5f;
    // A pose is reported only when its shoulders and hips are this visible on average: the
    // landmark network also draws a body onto things that are not people.
    float minTorsoVisibility = 0.5f;
    // A node is detected when its visibility is at least this: the bottom-up decoder's peak threshold.
    float minNodeConfidence = 0.1f;
    // A newly detected person overlapping a tracked region this much is the same person.
    float sameRegionIou = 0.4f;
    // With every slot tracked, the detector still scans every this many frames; a tracked region
    // it finds no person on twice in a row is dropped (the landmark network also follows things
    // that only look like people). 0: never.
    std::int32_t confirmEveryFrames = 15;
    // Detected persons kept per frame (the number of player slots).
    std::int32_t maxPersons = 1;
    // The detector sees small people only when they fill enough of its input. While a slot is
    // free, each frame it scans the whole frame and the squares of the frame's shorter side
    // (the coarse tiles), then this many of the squares of half and a third of that side (none
    // under kMinTileSize pixels), continuing where the last frame stopped.
    std::int32_t fineTilesPerFrame = 1;
    static constexpr int kMinTileSize = 64;
    std::string landmarkModelName;
    std::vector<SsdAnchor> anchors;
    std::unique_ptr<platform::nn::Interpreter> detector;
    // One landmark interpreter per person run side by side (two with two or more slots, each on
    // half the threads); the first runs on the calling thread.
    struct LandmarkWorker {
        std::unique_ptr<platform::nn::Interpreter> interpreter;
        cv::Mat input;
        std::vector<float> values, flag;
    };
    std::vector<LandmarkWorker> landmarkers;
    // Tracked regions, at most maxPersons; carried from frame to frame.
    std::vector<Region> regions;
    // Detector network runs so far, for tests and the bench.
    std::int64_t detectorRuns = 0;

    // Loads both model files from "mlModels"; throws (platform::nn::InterpreterError or
    // std::runtime_error) when a file is missing, unreadable or not the network expected.
    TopDownTrovaPoseDetector(cv::Size2d mlInputSize, ProcessorType processorType, const std::string& landmarkModelName,
                             std::int32_t maxPersons);
    // The same from model bytes.
    TopDownTrovaPoseDetector(cv::Size2d mlInputSize, std::span<const std::uint8_t> detectorModel,
                             std::span<const std::uint8_t> landmarkModel, const platform::nn::InterpreterOptions& options,
                             std::string landmarkModelName, std::int32_t maxPersons);

    static SsdAnchorsCalculator::Options AnchorOptions();
    static std::string ModelFileName(const std::string& modelName) { return modelName + ".tflite"; }
    // Both files of the landmark model are in mlModels.
    static bool ModelFilesPresent(const std::string& landmarkModelName);

    // frame: RGBA process frame. Poses in its pixels, each in `poses`; rawNodeLists stays empty.
    PoseResult Predict(const cv::Mat& frame) override;
    engine::Task<PoseResult> PredictAsync(std::shared_ptr<cv::Mat> frame) override;
    void CleanUp() override { regions.clear(); }

    // The squares the detector scans, in scan order (the whole frame first); the first
    // CoarseTileCount of them are scanned on every frame that scans.
    static std::vector<cv::Rect> DetectionTiles(cv::Size frameSize);
    static std::size_t CoarseTileCount(cv::Size frameSize);

    // The stages, in the order Predict runs them. DetectPersons runs the detector once on the
    // image; ScanForPersons on the next tiles of the frame, persons in frame pixels, best first.
    std::vector<PersonDetection> DetectPersons(const cv::Mat& rgbImage);
    std::vector<PersonDetection> ScanForPersons(const cv::Mat& rgbFrame);
    // Raw detector outputs to persons in detector-input pixels (224 square), best first.
    std::vector<PersonDetection> DecodeDetections(const std::vector<float>& boxes, const std::vector<float>& scores) const;
    // Centre from key point `center`, side twice its distance to `scalePoint`, enlarged 1.25
    // times; rotation so that the scale point is up.
    static Region RegionFromPoints(cv::Point2f center, cv::Point2f scalePoint);
    std::optional<Landmarks> RunLandmarks(const cv::Mat& rgbFrame, const Region& region, std::size_t worker = 0);
    // The 18 nodes from the 33 body landmarks; nodes outside the frame are not detected.
    std::shared_ptr<Pose> ToPose(const Landmarks& landmarks, cv::Size frameSize) const;

private:
    void Initialize(std::span<const std::uint8_t> detectorModel, std::span<const std::uint8_t> landmarkModel,
                    const platform::nn::InterpreterOptions& options);

    cv::Mat rgbFrame_;
    cv::Mat detectorInput_;
    std::vector<float> detectorBoxes_, detectorScores_;
    int landmarkValuesOutput_ = 0;
    int landmarkFlagOutput_ = 1;
    std::size_t nextTile_ = 0;
    std::int32_t framesSinceCheck_ = 0;
};

}  // namespace Lumo
