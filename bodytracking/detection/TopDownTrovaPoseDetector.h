#pragma once

#include <array>
#include <cstdint>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "bodytracking/detection/LandmarkSmoother.h"
#include "bodytracking/pose/DedicatedThreadExecutor.h"
#include "bodytracking/hands/SsdAnchor.h"
#include "bodytracking/hands/SsdAnchorsCalculator.h"
#include "bodytracking/pose/MlProcessorUtils.h"
#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "platform/nn/Interpreter.h"

namespace Lumo {

// Two-stage, top-down pose runner on the published person-detection network
// ("mlModels/pose_detection.tflite", 224x224) and one of the body-landmark networks
// ("mlModels/pose_landmark_{lite,full,heavy}.tflite", 256x256). Per frame: every tracked region is
// cropped (rotated square) and its 33 landmarks, smoothed, become one 18-node Pose in
// process-frame pixels; the smoothed region points give next frame's region. While a slot is free
// the person detector runs once a frame, on the next tile of the frame, beside the landmark runs;
// it also runs on a region whose person the landmarks lost or turned upside down (the region is
// rebuilt from the detection) and, now and then, on a region the landmark network is unsure of.
// A detection on a person already tracked is that person.
// Calls must not overlap (the pose engine runs one at a time); CleanUp may come from another
// thread and waits for a running Predict.
class TopDownTrovaPoseDetector : public TrovaPoseDetectorBase {
public:
    static inline const std::string kDetectorModelName = "pose_detection";

    static constexpr int kDetectorInputSize = 224;
    static constexpr int kLandmarkInputSize = 256;
    static constexpr int kLandmarkCount = 39;  // 33 body points, then the region centre and scale point
    static constexpr int kBodyLandmarkCount = 33;
    static constexpr int kDetectorKeypointCount = 4;

    // A tracked person's square region of the process frame, rotated by `rotation` radians
    // (clockwise on screen, 0 = upright person), `size` pixels on a side, with the filters of
    // that person's landmarks.
    struct Region {
        cv::Point2f center;
        float size = 0;
        float rotation = 0;
        // Consecutive checks in which the detector found no person on this region.
        int unconfirmed = 0;
        // The last landmark run was sure of a person (see IsSure).
        bool sure = false;
        // The last smoothed body landmarks (frame pixels); empty before the first landmark run.
        std::vector<cv::Point2f> landmarks;
        LandmarkSmoother landmarkFilter{kBodyLandmarkCount, 0.05f, 80.0f, 1.0f};
        LandmarkSmoother regionFilter{2, 0.01f, 10.0f, 1.0f};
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
    // A landmark is visible from this visibility on; the network is sure of a person whose flag
    // and torso pass their thresholds and whose visible landmarks lie in the frame (give or take
    // this share of the region's size).
    float minLandmarkVisibility = 0.5f;
    float frameMarginShare = 0.05f;
    // The most a standing or bending player's torso (hips to shoulders) and region turn away from
    // upright, radians; beyond it the region is rebuilt from the detector.
    float maxTilt = 1.75f;
    // A newly detected person stands within this of upright: the detector's finer tiles also find
    // "persons" lying across parts of a body.
    float maxNewTilt = 1.05f;
    // A pose is reported only when its shoulders and hips are this visible on average: the
    // landmark network also draws a body onto things that are not people.
    float minTorsoVisibility = 0.5f;
    // A node is detected when its visibility is at least this: the bottom-up decoder's peak threshold.
    float minNodeConfidence = 0.1f;
    // Two detections of one tile run overlapping this much are one person.
    float sameRegionIou = 0.4f;
    // Every this many frames the detector checks the regions the landmark network is unsure of;
    // one it finds no person on twice in a row is dropped (the landmark network also follows
    // things that only look like people). 0: never.
    std::int32_t confirmEveryFrames = 15;
    // Detected persons kept per frame (the number of player slots).
    std::int32_t maxPersons = 1;
    // The detector sees small people only when they fill enough of its input: while a slot is
    // free each search runs it once, on the whole frame every other search and in between on the next
    // of the squares of the frame's shorter side and of a half and a third of it (none under
    // kMinTileSize pixels).
    static constexpr int kMinTileSize = 64;
    std::string landmarkModelName;
    std::vector<SsdAnchor> anchors;
    std::unique_ptr<platform::nn::Interpreter> detector;
    // One landmark interpreter per person run side by side (two with two or more slots, each on
    // half the threads); the first runs on the calling thread.
    struct LandmarkWorker {
        std::unique_ptr<platform::nn::Interpreter> interpreter;
        cv::Mat crop, rgb, input;
        std::vector<float> values, flag;
    };
    std::vector<LandmarkWorker> landmarkers;
    // Tracked regions, at most maxPersons; carried from frame to frame.
    std::vector<Region> regions;
    // Detector network runs so far, counted as each starts; for tests and the bench.
    std::atomic<std::int64_t> detectorRuns{0};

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
    // frameTime (seconds) times the landmark filters; without it the steady clock does.
    PoseResult Predict(const cv::Mat& frame) override;
    PoseResult Predict(const cv::Mat& frame, double frameTime);
    engine::Task<PoseResult> PredictAsync(std::shared_ptr<cv::Mat> frame) override;
    // Forgets the tracked people. A Predict running on another thread stops at its next stage
    // and CleanUp returns after it.
    void CleanUp() override;
    // Forgets the tracked people and restarts the scan at the whole frame, after any Predict
    // running on another thread: the next frame runs the person detector before the landmarks.
    void ResetTracking() override;

    // The squares the detector scans, the whole frame first, then the squares of the frame's
    // shorter side (the first CoarseTileCount), then the smaller ones.
    static std::vector<cv::Rect> DetectionTiles(cv::Size frameSize);
    static std::size_t CoarseTileCount(cv::Size frameSize);

    // The stages. DetectPersons runs the detector once on the image; ScanForPersons once on the
    // next tile of the frame; DetectAround on the smallest tile holding the region's centre that
    // sees most of the region, then on the whole frame when that finds nobody. Persons in frame
    // pixels, best first.
    // Images and frames are RGBA (RGB also does), sampled straight into the networks' inputs.
    std::vector<PersonDetection> DetectPersons(const cv::Mat& image);
    std::vector<PersonDetection> ScanForPersons(const cv::Mat& frame);
    std::vector<PersonDetection> DetectAround(const cv::Mat& frame, const Region& region);
    // Raw detector outputs to persons in detector-input pixels (224 square), best first.
    std::vector<PersonDetection> DecodeDetections(const std::vector<float>& boxes, const std::vector<float>& scores) const;
    // Centre from key point `center`, side twice its distance to `scalePoint`, enlarged 1.25
    // times; rotation so that the scale point is up.
    static Region RegionFromPoints(cv::Point2f center, cv::Point2f scalePoint);
    std::optional<Landmarks> RunLandmarks(const cv::Mat& frame, const Region& region, std::size_t worker = 0);
    // The 18 nodes from the 33 body landmarks; nodes outside the frame are not detected.
    std::shared_ptr<Pose> ToPose(const Landmarks& landmarks, cv::Size frameSize) const;

    // The person flag and torso pass their thresholds and every visible landmark lies in the frame.
    bool IsSure(const Landmarks& landmarks, float regionSize, cv::Size frameSize) const;
    // The torso points from the hips up to the shoulders and the nose lies on the shoulders' side,
    // within maxTilt of upright, and the region the landmarks give is upright within maxTilt.
    bool IsUpright(const Landmarks& landmarks) const;
    // One person: a detection whose face lies on the tracked person's body (the bounds of their
    // landmarks) or at their head, or whose hips and shoulders lie on theirs; before the first
    // landmark run, a region overlapping the tracked one by sameRegionIou.
    bool IsTrackedPerson(const PersonDetection& person, const Region& tracked) const;
    // Two tracked regions on one person: their noses, or both their shoulders and hips, meet.
    static bool SamePerson(const Region& a, const Region& b);

private:
    // The detector's input from a tile of the frame, set on the calling thread; the run and the
    // decoding (to frame pixels) may then go to the detector thread, the frame no longer read.
    struct DetectorInput {
        cv::Point2f offset;  // the tile's corner in the frame
        float scale = 1;     // tile pixels to input pixels
        int padX = 0, padY = 0;
    };
    DetectorInput SetDetectorInput(const cv::Mat& image, cv::Point2f offset);
    std::vector<PersonDetection> RunDetector(const DetectorInput& input);
    std::vector<PersonDetection> DetectInTile(const cv::Mat& frame, const cv::Rect& tile);
    cv::Rect NextScanTile(cv::Size frameSize);
    // Waits for a search running on the detector thread and forgets it.
    void DropPendingSearch();
    std::vector<std::optional<Landmarks>> RunAllLandmarks(const cv::Mat& frame, const std::vector<Region>& targets);
    void Initialize(std::span<const std::uint8_t> detectorModel, std::span<const std::uint8_t> landmarkModel,
                    const platform::nn::InterpreterOptions& options);

    cv::Mat detectorScaled_, detectorRgb_, detectorInput_;
    std::vector<float> detectorBoxes_, detectorScores_;
    int landmarkValuesOutput_ = 0;
    int landmarkFlagOutput_ = 1;
    std::size_t nextScan_ = 0;
    std::int32_t framesSinceCheck_ = 0;
    // With someone tracked, a search for a free slot's player runs on the detector thread beside
    // the landmark runs of the frame it starts on and of the next, which takes its persons.
    std::future<std::vector<PersonDetection>> pendingSearch_;
    // The detector's run beside the landmark runs, and the second person's landmark run beside
    // the first's: threads kept from frame to frame, not started for each. After the
    // interpreters, so that they end first.
    DedicatedThreadExecutor detectorThread_{1}, landmarkThread_{1};
    // Held by Predict and CleanUp; CleanUp asks a running Predict to stop.
    std::mutex runMutex_;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace Lumo
