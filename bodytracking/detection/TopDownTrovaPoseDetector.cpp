/*
 * Finds people in a frame and follows them from frame to frame with two networks: a detector that
 * finds persons in tiles of the frame, and a landmark network that reads body points from a
 * rotated square region around one person. Two extra landmarks place that person's region for the
 * next frame, so the detector is needed only for newcomers, doubtful regions and lost people.
 * Predict directs all this under `runMutex_` and replaces `regions` at its end. The detector has
 * one interpreter and one set of buffers, so a pending search must be collected before the
 * detector is used again.
 */
#include "bodytracking/detection/TopDownTrovaPoseDetector.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <limits>
#include <numbers>
#include <type_traits>
#include <stdexcept>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/pose/FileUtils.h"
#include "bodytracking/pose/InterpreterUtils.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "bodytracking/pose/PoseUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"

namespace Lumo {

namespace {

// Regions are the key points' circle enlarged by this much, as the published pipeline does.
constexpr float kRegionScale = 1.25f;
// Raw detector scores are clipped to this before the sigmoid.
constexpr float kScoreClip = 100.0f;
// Four box values, then an x and a y for each key point.
constexpr int kDetectorBoxValues = 4 + 2 * TopDownTrovaPoseDetector::kDetectorKeypointCount;
constexpr int kLandmarkValues = 5;  // x, y, z, visibility, presence
// A region smaller than this many pixels holds no person worth a landmark run.
constexpr float kMinRegionSize = 8.0f;

// Body landmark feeding each of the 18 nodes; the chest (-1) is the shoulders' midpoint.
constexpr std::array<int, Pose::nodeNumber> kLandmarkOfNode = {
    0,   // Nose
    -1,  // Chest
    12,  // RightShoulder
    14,  // RightElbow
    16,  // RightWrist
    11,  // LeftShoulder
    13,  // LeftElbow
    15,  // LeftWrist
    24,  // RightHip
    26,  // RightKnee
    28,  // RightAnkle
    23,  // LeftHip
    25,  // LeftKnee
    27,  // LeftAnkle
    5,   // RightEye
    2,   // LeftEye
    8,   // RightEar
    7,   // LeftEar
};
constexpr int kNoseLandmark = 0;
constexpr int kLeftShoulderLandmark = 11;
constexpr int kRightShoulderLandmark = 12;
constexpr int kLeftHipLandmark = 23;
constexpr int kRightHipLandmark = 24;
// Two people are one when their noses, or their shoulders and hips, are nearer than this share
// of the region's size (about a head's height).
constexpr float kSamePersonReach = 0.1f;
// A tile sees a region when its side is at least this share of the region's.
constexpr float kAroundShare = 0.8f;
// The share of its size (and the radians) by which a region must move before it does.
constexpr float kRegionSliver = 0.02f;
// Landmark runs that refine a new person's first region.
constexpr int kFirstRegionPasses = 4;

float Sigmoid(float value) { return 1.0f / (1.0f + std::exp(-value)); }

// Work on a helper thread; the future gives its result or its exception.
template <class Work>
std::future<std::invoke_result_t<Work&>> RunOn(DedicatedThreadExecutor& thread, Work work) {
    // A packaged task can only be moved; holding it by shared pointer makes the lambda copyable
    // and keeps the task alive until it has run.
    auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Work&>()>>(std::move(work));
    auto result = task->get_future();
    thread.Execute([task] { (*task)(); });
    return result;
}

// Waits for a helper thread's job before what it reads goes, also when an exception leaves.
template <class T>
struct JoinedJob {
    std::future<T>& job;
    ~JoinedJob() {
        // The future is invalid when no job was started or its result has already been taken; then
        // there is nothing to wait for.
        if (job.valid()) job.wait();
    }
};

// An 8-bit RGBA (or RGB) image into float RGB values v * scale + offset of `out` (CV_32FC3, the
// image's size), through `rgb`; the alpha channel is dropped. The network inputs are small enough
// for OpenCV to convert them on the calling thread.
void ToNetworkInput(const cv::Mat& image, float scale, float offset, cv::Mat& rgb, cv::Mat& out) {
    // convertTo writes into the memory of `out` when its size and type already fit, so `out` may
    // be a view into a larger image, as SetDetectorInput passes. An image without four channels is
    // taken to be RGB already.
    if (image.channels() == 4) {
        cv::cvtColor(image, rgb, cv::COLOR_RGBA2RGB);
        rgb.convertTo(out, CV_32FC3, scale, offset);
    } else {
        image.convertTo(out, CV_32FC3, scale, offset);
    }
}

// Wraps an angle into -pi up to, but not including, pi: 1.5 pi becomes -0.5 pi.
float NormalizeRadians(float angle) {
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    return angle - twoPi * std::floor((angle + std::numbers::pi_v<float>) / twoPi);
}

// Two 10 x 10 boxes shifted by 5 along one axis share 50 of 150 pixels, which gives 0.33. Two
// empty boxes give 0 rather than a division by zero.
float Iou(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float intersection = (a & b).area();
    const float unionArea = a.area() + b.area() - intersection;
    return unionArea > 0 ? intersection / unionArea : 0.0f;
}

int ElementCount(const platform::nn::TensorInfo& info) {
    int count = 1;
    for (int d : info.shape) count *= d;
    return count;
}

// Falls back to the relative path when the assets folder cannot be found, so that callers can
// still name or test the file.
std::string FullPath(const std::string& relative) {
    try {
        return (engine::AppPaths::StreamingAssetsPath() / relative).string();
    } catch (const std::exception&) {
        return relative;
    }
}

std::vector<std::uint8_t> LoadModel(const std::string& name) {
    const std::string path = FileUtils::ModelPath(TopDownTrovaPoseDetector::ModelFileName(name));
    engine::LogInfo("Loading model at: " + path);
    std::vector<std::uint8_t> bytes = FileUtils::LoadFile(path);
    // An empty file counts as missing too, so the interpreter is never handed zero bytes from
    // here.
    if (bytes.empty()) throw std::runtime_error(FullPath(path) + " doesn't exist (scripts/fetch-models)");
    return bytes;
}

}  // namespace

// A region of size 100 has a hull of 100 at rotation 0 and of about 141 at 45 degrees.
cv::Rect2f TopDownTrovaPoseDetector::Region::Bounds() const {
    // The rotated square's axis-aligned hull.
    const float extent = size * (std::abs(std::cos(rotation)) + std::abs(std::sin(rotation)));
    return {center.x - extent / 2, center.y - extent / 2, extent, extent};
}

// Maps a crop pixel to the frame by scaling about the crop's middle, turning, then shifting. With
// a crop of 256, size 200 and centre (300, 300), the point (256, 128) lands on (400, 300) unturned
// and on (300, 400) after a quarter turn.
cv::Point2f TopDownTrovaPoseDetector::Region::ToFrame(cv::Point2f cropPoint, float cropSize) const {
    const float dx = (cropPoint.x / cropSize - 0.5f) * size;
    const float dy = (cropPoint.y / cropSize - 0.5f) * size;
    const float c = std::cos(rotation), s = std::sin(rotation);
    return {center.x + dx * c - dy * s, center.y + dx * s + dy * c};
}

// These options fix the number and order of the anchors, which must match the rows of the
// detector's outputs; Initialize compares the number. DecodeDetections uses only the anchors'
// centres, not their sizes.
SsdAnchorsCalculator::Options TopDownTrovaPoseDetector::AnchorOptions() {
    SsdAnchorsCalculator::Options options;
    options.inputSizeWidth = options.inputSizeHeight = kDetectorInputSize;
    options.minScale = 0.1484375f;
    options.maxScale = 0.75f;
    options.anchorOffsetX = 0.5f;
    options.anchorOffsetY = 0.5f;
    options.numLayers = 5;
    options.strides = {8, 16, 32, 32, 32};
    options.aspectRatios = {1.0f};
    options.reduceBoxesInLowestLayer = false;
    options.interpolatedScaleAspectRatio = 1.0f;
    options.fixedAnchorSize = true;
    return options;
}

bool TopDownTrovaPoseDetector::ModelFilesPresent(const std::string& landmarkModelName) {
    for (const std::string& name : {kDetectorModelName, landmarkModelName}) {
        std::error_code error;
        // The overload with an error code answers false on a file-system error instead of
        // throwing.
        if (!std::filesystem::is_regular_file(FullPath(FileUtils::ModelPath(ModelFileName(name))), error)) return false;
    }
    return true;
}

TopDownTrovaPoseDetector::TopDownTrovaPoseDetector(cv::Size2d mlInputSize, ProcessorType processorType,
                                                   const std::string& landmarkModelName, std::int32_t maxPersons)
    : TrovaPoseDetectorBase(mlInputSize), maxPersons(std::max(1, maxPersons)), landmarkModelName(landmarkModelName) {
    const auto& names = PoseDetectionConfig::topDownLandmarkModelNames;
    // Checked before any file is read, so a wrong name is reported as such and not as a missing
    // model.
    if (std::find(names.begin(), names.end(), landmarkModelName) == names.end())
        throw std::invalid_argument("unknown body-landmark model: " + landmarkModelName);
    engine::LogInfo(fmt::format("processorType: {}", MlProcessorUtils::ProcessorTypeString(processorType).value_or("")));
    platform::nn::InterpreterOptions options;
    MlProcessorUtils::InitializeInterpreterOptions(options, processorType);
    const auto detectorBytes = LoadModel(kDetectorModelName);
    const auto landmarkBytes = LoadModel(landmarkModelName);
    Initialize(detectorBytes, landmarkBytes, options);
}

TopDownTrovaPoseDetector::TopDownTrovaPoseDetector(cv::Size2d mlInputSize, std::span<const std::uint8_t> detectorModel,
                                                   std::span<const std::uint8_t> landmarkModel,
                                                   const platform::nn::InterpreterOptions& options,
                                                   std::string landmarkModelName, std::int32_t maxPersons)
    : TrovaPoseDetectorBase(mlInputSize), maxPersons(std::max(1, maxPersons)), landmarkModelName(std::move(landmarkModelName)) {
    // The name parameter has been moved into the member by now; Initialize reads the member for
    // its messages.
    Initialize(detectorModel, landmarkModel, options);
}

void TopDownTrovaPoseDetector::Initialize(std::span<const std::uint8_t> detectorModel,
                                          std::span<const std::uint8_t> landmarkModel,
                                          const platform::nn::InterpreterOptions& options) {
    anchors = SsdAnchorsCalculator::Generate(AnchorOptions());
    const int anchorCount = static_cast<int>(anchors.size());

    // With two landmark workers the detector runs beside one of them, on the other's half of the threads.
    // Side by side the two landmark runs beat one interpreter of all the threads running them in
    // turn or as a batch of two, unless other work keeps the processor busy (network_time_bench --two).
    const int workers = maxPersons >= 2 && options.threads >= 2 ? 2 : 1;
    platform::nn::InterpreterOptions workerOptions = options;
    // Four threads and two players give two landmark workers, with 2 threads for each interpreter;
    // five threads also give 2 each, rounded down.
    workerOptions.threads = std::max(1, options.threads / workers);
    detector = std::make_unique<platform::nn::Interpreter>(detectorModel, workerOptions);
    InterpreterUtils::LogIOInfo(*detector);
    const std::vector<int> detectorInput{1, kDetectorInputSize, kDetectorInputSize, 3};
    // RunDetector reads boxes from output 0 and scores from output 1, and decoding pairs row i
    // with anchor i. A model with another layout has to be refused here, or its numbers would be
    // read as something else.
    if (detector->GetInputTensorCount() != 1 || detector->GetInputTensorInfo(0).shape != detectorInput ||
        detector->GetOutputTensorCount() < 2 ||
        detector->GetOutputTensorInfo(0).shape != std::vector<int>{1, anchorCount, kDetectorBoxValues} ||
        detector->GetOutputTensorInfo(1).shape != std::vector<int>{1, anchorCount, 1})
        throw std::runtime_error(fmt::format("{}: not the person-detection network (input [1, {}, {}, 3], outputs "
                                             "[1, {}, {}] and [1, {}, 1] expected)",
                                             kDetectorModelName, kDetectorInputSize, kDetectorInputSize, anchorCount,
                                             kDetectorBoxValues, anchorCount));
    detector->AllocateTensors();
    detectorBoxes_.resize(static_cast<std::size_t>(anchorCount) * kDetectorBoxValues);
    detectorScores_.resize(static_cast<std::size_t>(anchorCount));

    const std::vector<int> landmarkInput{1, kLandmarkInputSize, kLandmarkInputSize, 3};
    for (int w = 0; w < workers; ++w) {
        LandmarkWorker worker;
        worker.interpreter = std::make_unique<platform::nn::Interpreter>(landmarkModel, workerOptions);
        platform::nn::Interpreter& landmarker = *worker.interpreter;
        if (w == 0) InterpreterUtils::LogIOInfo(landmarker);
        // The two outputs are found by their element counts, so their order in the model does not
        // matter; -1 means not found. The search runs for each worker, but they all load the same
        // model and so agree on the indexes.
        landmarkValuesOutput_ = landmarkFlagOutput_ = -1;
        for (int i = 0; i < landmarker.GetOutputTensorCount(); ++i) {
            const int count = ElementCount(landmarker.GetOutputTensorInfo(i));
            if (count == kLandmarkCount * kLandmarkValues && landmarkValuesOutput_ < 0) landmarkValuesOutput_ = i;
            if (count == 1 && landmarkFlagOutput_ < 0) landmarkFlagOutput_ = i;
        }
        if (landmarker.GetInputTensorCount() != 1 || landmarker.GetInputTensorInfo(0).shape != landmarkInput ||
            landmarkValuesOutput_ < 0 || landmarkFlagOutput_ < 0)
            throw std::runtime_error(fmt::format("{}: not a body-landmark network (input [1, {}, {}, 3], outputs of {} "
                                                 "landmark values and a person flag expected)",
                                                 landmarkModelName, kLandmarkInputSize, kLandmarkInputSize,
                                                 kLandmarkCount * kLandmarkValues));
        // The segmentation mask and heat-map heads are never read.
        const int used[] = {landmarkValuesOutput_, landmarkFlagOutput_};
        landmarker.ComputeOnlyOutputs(used);
        landmarker.AllocateTensors();
        worker.values.resize(static_cast<std::size_t>(kLandmarkCount) * kLandmarkValues);
        worker.flag.resize(1);
        landmarkers.push_back(std::move(worker));
    }
}

// Turns raw network rows into persons in three steps: drop weak or malformed rows, sort by score,
// and merge rows that overlap. The result is in detector-input pixels; RunDetector maps it to the
// frame.
std::vector<TopDownTrovaPoseDetector::PersonDetection> TopDownTrovaPoseDetector::DecodeDetections(
    const std::vector<float>& boxes, const std::vector<float>& scores) const {
    // Candidates in detector-input pixels.
    std::vector<PersonDetection> candidates;
    const float size = static_cast<float>(kDetectorInputSize);
    for (std::size_t i = 0; i < anchors.size() && i < scores.size(); ++i) {
        // A NaN would slip through the clamp and the threshold below and then upset the ordering
        // that the sort relies on.
        if (!std::isfinite(scores[i])) continue;
        const float score = Sigmoid(std::clamp(scores[i], -kScoreClip, kScoreClip));
        if (score < minDetectionScore) continue;
        const float* raw = &boxes[i * kDetectorBoxValues];
        if (!std::all_of(raw, raw + kDetectorBoxValues, [](float v) { return std::isfinite(v); })) continue;
        // Positions in a row are offsets from the anchor's centre. For an anchor at (100, 100),
        // the values 4, -6, 40, 20 make a box of 40 x 20 with its corner at (84, 84).
        const float ax = anchors[i].x * size, ay = anchors[i].y * size;
        PersonDetection candidate;
        candidate.score = score;
        const float w = raw[2], h = raw[3];
        if (w <= 0 || h <= 0) continue;
        candidate.box = {raw[0] + ax - w / 2, raw[1] + ay - h / 2, w, h};
        for (int k = 0; k < kDetectorKeypointCount; ++k)
            candidate.keypoints[k] = {raw[4 + 2 * k] + ax, raw[5 + 2 * k] + ay};
        candidates.push_back(candidate);
    }
    // Strongest first: the merging below lets each unused candidate lead a group, and the persons
    // come out roughly in order of score.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.score > b.score; });

    // Weighted suppression: each kept person is the score-weighted mean of the boxes it overlaps.
    std::vector<PersonDetection> kept;
    std::vector<bool> used(candidates.size(), false);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (used[i]) continue;
        PersonDetection merged = candidates[i];
        float weight = 0;
        cv::Point2f topLeft, bottomRight;
        std::array<cv::Point2f, kDetectorKeypointCount> keypoints{};
        // Starting at i includes the leader itself in the mean. Scores 0.9 and 0.6 with left edges
        // at 10 and 20 give a left edge of (9 + 12) / 1.5 = 14.
        for (std::size_t j = i; j < candidates.size(); ++j) {
            // Overlap is measured against the leader's own box, not the running mean, so a group
            // cannot creep along a chain of neighbouring boxes.
            if (used[j] || Iou(candidates[i].box, candidates[j].box) <= nmsIouThreshold) continue;
            used[j] = true;
            const float w = candidates[j].score;
            weight += w;
            topLeft += candidates[j].box.tl() * w;
            bottomRight += candidates[j].box.br() * w;
            for (int k = 0; k < kDetectorKeypointCount; ++k) keypoints[k] += candidates[j].keypoints[k] * w;
        }
        // The weight stays 0 when the threshold is so high that a box does not even match itself;
        // the leader is then kept unchanged.
        if (weight > 0) {
            merged.box = cv::Rect2f(topLeft / weight, bottomRight / weight);
            for (int k = 0; k < kDetectorKeypointCount; ++k) merged.keypoints[k] = keypoints[k] / weight;
        }
        kept.push_back(merged);
    }
    return kept;
}

// Writes the detector's shared buffers and input tensor, so no detector run may be in progress.
// The returned scale, padding and offset are what RunDetector needs to map its results back.
TopDownTrovaPoseDetector::DetectorInput TopDownTrovaPoseDetector::SetDetectorInput(const cv::Mat& image, cv::Point2f offset) {
    // Letterboxed into the square input, values in [-1, 1], padding 0.
    DetectorInput input;
    input.offset = offset;
    const float size = static_cast<float>(kDetectorInputSize);
    // If the input side were 200, an image of 400 x 300 would get scale 0.5, fill 200 x 150 and
    // sit below 25 rows of padding.
    input.scale = std::min(size / static_cast<float>(image.cols), size / static_cast<float>(image.rows));
    // The lower limit keeps one pixel of a very thin image, which rounding could reduce to
    // nothing.
    const int width = std::clamp(static_cast<int>(std::lround(image.cols * input.scale)), 1, kDetectorInputSize);
    const int height = std::clamp(static_cast<int>(std::lround(image.rows * input.scale)), 1, kDetectorInputSize);
    input.padX = (kDetectorInputSize - width) / 2;
    input.padY = (kDetectorInputSize - height) / 2;
    detectorInput_.create(kDetectorInputSize, kDetectorInputSize, CV_32FC3);
    detectorInput_.setTo(cv::Scalar::all(0));
    cv::resize(image, detectorScaled_, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    // A view into `detectorInput_`, so the conversion fills the middle and leaves the padding
    // around it.
    cv::Mat inside = detectorInput_(cv::Rect(input.padX, input.padY, width, height));
    ToNetworkInput(detectorScaled_, 1.0f / 127.5f, -1.0f, detectorRgb_, inside);
    detector->SetInputTensorData(0, std::span<const float>(detectorInput_.ptr<float>(), detectorInput_.total() * 3));
    ++detectorRuns;
    return input;
}

// Reads the input tensor and the mapping but not the frame, so it can run on the helper thread
// after the caller's image has gone. It needs a SetDetectorInput call before it.
std::vector<TopDownTrovaPoseDetector::PersonDetection> TopDownTrovaPoseDetector::RunDetector(const DetectorInput& input) {
    detector->Invoke();
    detector->GetOutputTensorData(0, detectorBoxes_);
    detector->GetOutputTensorData(1, detectorScores_);
    std::vector<PersonDetection> persons = DecodeDetections(detectorBoxes_, detectorScores_);
    // Undoes the letterbox: with scale 0.5 and 25 rows of padding, y = 100 becomes 150, plus the
    // tile's offset.
    auto toFrame = [&](cv::Point2f p) {
        return cv::Point2f((p.x - input.padX) / input.scale, (p.y - input.padY) / input.scale) + input.offset;
    };
    for (auto& person : persons) {
        person.box = cv::Rect2f(toFrame(person.box.tl()), toFrame(person.box.br()));
        for (auto& keypoint : person.keypoints) keypoint = toFrame(keypoint);
    }
    return persons;
}

std::vector<TopDownTrovaPoseDetector::PersonDetection> TopDownTrovaPoseDetector::DetectPersons(const cv::Mat& image) {
    if (image.empty()) return {};
    return RunDetector(SetDetectorInput(image, {0, 0}));
}

// The whole frame comes first, then squares from coarse to fine. A 256 x 144 frame gives squares
// of side 144 at x = 0, 72 and 112, followed by those of side 72 and 48 as far as `kMinTileSize`
// allows. NextScanTile, DetectAround and CoarseTileCount rely on this order.
std::vector<cv::Rect> TopDownTrovaPoseDetector::DetectionTiles(cv::Size frameSize) {
    std::vector<cv::Rect> tiles{cv::Rect(cv::Point(0, 0), frameSize)};
    const int shorter = std::min(frameSize.width, frameSize.height);
    for (int divisor = 1; divisor <= 3; ++divisor) {
        const int side = shorter / divisor;
        if (side < kMinTileSize) break;
        // Half-overlapping squares; the last one on each axis ends at the frame's edge.
        auto starts = [&](int length) {
            std::vector<int> result;
            const int step = std::max(1, side / 2);
            for (int start = 0;; start += step) {
                if (start + side >= length) {
                    result.push_back(std::max(0, length - side));
                    break;
                }
                result.push_back(start);
            }
            return result;
        };
        for (int y : starts(frameSize.height))
            for (int x : starts(frameSize.width)) {
                const cv::Rect tile(x, y, side, side);
                // In a square frame the largest square is the frame itself, which is already in
                // the list.
                if (tile.size() != frameSize) tiles.push_back(tile);
            }
    }
    return tiles;
}

// Counts the leading tiles that are no smaller than the frame's shorter side: the whole frame and
// the largest squares. For 256 x 144 that can be 1 + 3 = 4; when even the largest square is below
// the minimum, it is 1.
std::size_t TopDownTrovaPoseDetector::CoarseTileCount(cv::Size frameSize) {
    const auto tiles = DetectionTiles(frameSize);
    const int shorter = std::min(frameSize.width, frameSize.height);
    std::size_t count = 0;
    while (count < tiles.size() && std::max(tiles[count].width, tiles[count].height) >= shorter) ++count;
    return count;
}

std::vector<TopDownTrovaPoseDetector::PersonDetection> TopDownTrovaPoseDetector::DetectInTile(const cv::Mat& frame,
                                                                                           const cv::Rect& tile) {
    if (tile.empty()) return {};
    // The tile's corner goes along as the offset, so the persons come back in whole-frame pixels.
    return RunDetector(SetDetectorInput(frame(tile), cv::Point2f(static_cast<float>(tile.x), static_cast<float>(tile.y))));
}

cv::Rect TopDownTrovaPoseDetector::NextScanTile(cv::Size frameSize) {
    // The whole frame every other run, the other tiles in turn in between.
    const std::vector<cv::Rect> tiles = DetectionTiles(frameSize);
    const std::size_t scan = nextScan_++;
    const std::size_t others = tiles.size() - 1;
    // With three other tiles, successive runs take tiles 0, 1, 0, 2, 0, 3, 0, 1. The test for no
    // others also guards the remainder against a zero divisor.
    return scan % 2 == 0 || others == 0 ? tiles[0] : tiles[1 + (scan / 2) % others];
}

std::vector<TopDownTrovaPoseDetector::PersonDetection> TopDownTrovaPoseDetector::ScanForPersons(const cv::Mat& frame) {
    return DetectInTile(frame, NextScanTile(frame.size()));
}

std::vector<TopDownTrovaPoseDetector::PersonDetection> TopDownTrovaPoseDetector::DetectAround(const cv::Mat& frame,
                                                                                           const Region& region) {
    // The smallest tile holding the region's centre that still sees most of the region, else (or
    // when that finds nobody) the whole frame.
    const std::vector<cv::Rect> tiles = DetectionTiles(frame.size());
    // Index 0, the whole frame, doubles as the answer when no tile fits, for example when the
    // region's centre lies outside the frame.
    std::size_t best = 0;
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        const cv::Rect2f tile = tiles[i];
        // For a region of size 100 a tile needs a side of at least 80; a smaller one would cut off
        // too much of the person.
        if (!tile.contains(region.center) || tile.width < kAroundShare * region.size) continue;
        if (best == 0 || tile.width < tiles[best].width) best = i;
    }
    std::vector<PersonDetection> persons = DetectInTile(frame, tiles[best]);
    if (persons.empty() && best != 0) persons = DetectInTile(frame, tiles[0]);
    return persons;
}

// The region is centred on the first point, and its size is twice the distance to the second,
// enlarged by a quarter. From (100, 100) to (100, 60) gives size 100 and rotation 0, as the second
// point is straight up; a second point to the right gives a quarter turn. Equal points give size
// 0, which Predict rejects.
TopDownTrovaPoseDetector::Region TopDownTrovaPoseDetector::RegionFromPoints(cv::Point2f center, cv::Point2f scalePoint) {
    Region region;
    region.center = center;
    const cv::Point2f d = scalePoint - center;
    region.size = 2.0f * std::sqrt(d.x * d.x + d.y * d.y) * kRegionScale;
    region.rotation = NormalizeRadians(std::numbers::pi_v<float> / 2 - std::atan2(-d.y, d.x));
    return region;
}

std::optional<TopDownTrovaPoseDetector::Landmarks> TopDownTrovaPoseDetector::RunLandmarks(const cv::Mat& frame,
                                                                                          const Region& region,
                                                                                          std::size_t workerIndex) {
    // Each worker has its own interpreter and images, so two runs may overlap only when their
    // worker indexes differ.
    LandmarkWorker& worker = landmarkers.at(workerIndex);
    const float crop = static_cast<float>(kLandmarkInputSize);
    // Three corners fix the affine map. They come from ToFrame, which also carries the landmarks
    // back, so crop and landmarks agree exactly. Where the region reaches beyond the frame, the
    // edge pixels are repeated.
    const cv::Point2f source[3] = {region.ToFrame({0, 0}, crop), region.ToFrame({crop, 0}, crop),
                                   region.ToFrame({0, crop}, crop)};
    const cv::Point2f target[3] = {{0, 0}, {crop, 0}, {0, crop}};
    const cv::Mat transform = cv::getAffineTransform(source, target);
    cv::warpAffine(frame, worker.crop, transform, cv::Size(kLandmarkInputSize, kLandmarkInputSize), cv::INTER_LINEAR,
                   cv::BORDER_REPLICATE);
    // This network gets values from 0 to 1, whereas the detector gets -1 to 1.
    ToNetworkInput(worker.crop, 1.0f / 255.0f, 0.0f, worker.rgb, worker.input);
    worker.interpreter->SetInputTensorData(0, std::span<const float>(worker.input.ptr<float>(), worker.input.total() * 3));
    worker.interpreter->Invoke();
    worker.interpreter->GetOutputTensorData(landmarkValuesOutput_, worker.values);
    worker.interpreter->GetOutputTensorData(landmarkFlagOutput_, worker.flag);

    Landmarks result;
    // The person flag is used as the network gives it, while the visibilities below go through the
    // sigmoid first.
    result.presence = worker.flag[0];
    bool finite = std::isfinite(result.presence);
    for (int i = 0; i < kLandmarkCount && finite; ++i) {
        const float* v = &worker.values[static_cast<std::size_t>(i) * kLandmarkValues];
        // One bad value discards the whole result, because it could otherwise reach the filters
        // and the next region. The two values that are not used here are not tested.
        finite = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[3]);
        result.points[i] = region.ToFrame({v[0], v[1]}, crop);
        result.visibility[i] = Sigmoid(v[3]);
    }
    if (!finite) {
        engine::LogError(fmt::format("TopDownTrovaPoseDetector: {} gave values that are not finite; no pose for this region",
                                     landmarkModelName));
        return std::nullopt;
    }
    return result;
}

// Gives null when too few nodes are detected or the torso is too faint. Predict may still go on
// tracking such a person; they just have no pose in this frame.
std::shared_ptr<Pose> TopDownTrovaPoseDetector::ToPose(const Landmarks& landmarks, cv::Size frameSize) const {
    auto pose = PoseUtils::NewPose();
    auto place = [&](PoseNode& node, cv::Point2f point, float confidence) {
        // A point outside the frame keeps its confidence but counts as undetected, with its
        // coordinates moved to the edge: in a frame 256 wide, x = 260.4 is stored as 255.
        const bool inside = point.x >= 0 && point.y >= 0 && point.x <= frameSize.width - 1.0f &&
                            point.y <= frameSize.height - 1.0f;
        node.x = static_cast<std::int32_t>(std::lround(std::clamp(point.x, 0.0f, std::max(0.0f, frameSize.width - 1.0f))));
        node.y = static_cast<std::int32_t>(std::lround(std::clamp(point.y, 0.0f, std::max(0.0f, frameSize.height - 1.0f))));
        node.confidence = confidence;
        node.isDetected = inside && confidence >= minNodeConfidence;
    };
    for (int n = 0; n < Pose::nodeNumber; ++n) {
        PoseNode& node = *pose->nodes[n];
        const int landmark = kLandmarkOfNode[n];
        if (landmark >= 0) {
            place(node, landmarks.points[landmark], landmarks.visibility[landmark]);
            continue;
        }
        // The chest takes the lower visibility of the two shoulders, so one hidden shoulder is
        // enough to make it undetected.
        const cv::Point2f mid = (landmarks.points[kLeftShoulderLandmark] + landmarks.points[kRightShoulderLandmark]) * 0.5f;
        place(node, mid, std::min(landmarks.visibility[kLeftShoulderLandmark], landmarks.visibility[kRightShoulderLandmark]));
    }
    // As the bottom-up decoder's filter: fewer than five nodes is not a person.
    if (pose->ValidNodeCount() < 5) return nullptr;
    float torso = 0;
    // A mean over both shoulders and both hips: visibilities of 0.9, 0.9, 0.3 and 0.3 give 0.6, so
    // a half-hidden torso can still pass where a test of each point might not.
    for (int landmark : {11, 12, 23, 24}) torso += landmarks.visibility[landmark] / 4;
    if (torso < minTorsoVisibility) return nullptr;
    return pose;
}

// Decides whether a region needs the detector's check, not whether the person is kept: an unsure
// region goes on being tracked until the detector has missed it twice.
bool TopDownTrovaPoseDetector::IsSure(const Landmarks& landmarks, float regionSize, cv::Size frameSize) const {
    if (landmarks.presence < minPresence) return false;
    float torso = 0;
    for (int landmark : {kLeftShoulderLandmark, kRightShoulderLandmark, kLeftHipLandmark, kRightHipLandmark})
        torso += landmarks.visibility[landmark] / 4;
    if (torso < minTorsoVisibility) return false;
    const float margin = frameMarginShare * regionSize;
    for (int i = 0; i < kBodyLandmarkCount; ++i) {
        // A landmark that the network itself calls hidden is a guess, and its position says
        // nothing against the region.
        if (landmarks.visibility[i] < minLandmarkVisibility) continue;
        const cv::Point2f p = landmarks.points[i];
        if (p.x < -margin || p.y < -margin || p.x > frameSize.width - 1 + margin || p.y > frameSize.height - 1 + margin)
            return false;
    }
    return true;
}

// Guards against landmarks fitted upside down or sideways. The torso must point up, the nose must
// be on the shoulders' side of the hips, and the region that would follow must be upright as well.
bool TopDownTrovaPoseDetector::IsUpright(const Landmarks& landmarks) const {
    const auto& p = landmarks.points;
    const cv::Point2f hips = (p[kLeftHipLandmark] + p[kRightHipLandmark]) * 0.5f;
    const cv::Point2f torso = (p[kLeftShoulderLandmark] + p[kRightShoulderLandmark]) * 0.5f - hips;
    const float length = static_cast<float>(cv::norm(torso));
    // Coinciding hips and shoulders have no direction; the test also avoids a division by zero
    // below and catches NaN.
    if (!(length > 1e-3f)) return false;
    // Up is -y on screen.
    if (-torso.y / length < std::cos(maxTilt)) return false;
    // The dot product is positive only when the nose lies from the hips towards the shoulders.
    if ((p[kNoseLandmark] - hips).dot(torso) <= 0) return false;
    // The two points after the body landmarks are the ones that place the next region.
    const Region next = RegionFromPoints(p[kBodyLandmarkCount], p[kBodyLandmarkCount + 1]);
    return std::abs(next.rotation) <= maxTilt;
}

bool TopDownTrovaPoseDetector::IsTrackedPerson(const PersonDetection& person, const Region& tracked) const {
    // A region that has not yet been through `follow` has no landmarks, so only the overlap of the
    // two hulls can be compared.
    if (tracked.landmarks.size() != static_cast<std::size_t>(kBodyLandmarkCount)) {
        const Region found = RegionFromPoints(person.keypoints[0], person.keypoints[1]);
        return Iou(found.Bounds(), tracked.Bounds()) > sameRegionIou;
    }
    const auto& p = tracked.landmarks;
    // The detector's box is the person's face: on the tracked body, or at its head.
    const cv::Point2f face(person.box.x + person.box.width / 2, person.box.y + person.box.height / 2);
    const cv::Rect2f body = cv::boundingRect(p);
    if (body.contains(face)) return true;
    // For a region of size 400 and a face box 60 wide and high, the reach is the larger of 40 and
    // 30.
    const float headReach = std::max(kSamePersonReach * tracked.size, std::max(person.box.width, person.box.height) / 2);
    if (cv::norm(face - p[kNoseLandmark]) < headReach) return true;
    const float reach = kSamePersonReach * tracked.size;
    // The last resort, for a face box that is off the mark: key point 0 must be near the hips and
    // key point 2 near the shoulders, both at once.
    const cv::Point2f hips = (p[kLeftHipLandmark] + p[kRightHipLandmark]) * 0.5f;
    const cv::Point2f shoulders = (p[kLeftShoulderLandmark] + p[kRightShoulderLandmark]) * 0.5f;
    return cv::norm(person.keypoints[0] - hips) < reach && cv::norm(person.keypoints[2] - shoulders) < reach;
}

// Without landmarks on both sides the answer is no, so callers must fill them in first, as Predict
// does with its probe.
bool TopDownTrovaPoseDetector::SamePerson(const Region& a, const Region& b) {
    const auto count = static_cast<std::size_t>(kBodyLandmarkCount);
    if (a.landmarks.size() != count || b.landmarks.size() != count) return false;
    const float reach = kSamePersonReach * std::max(a.size, b.size);
    auto near = [&](std::initializer_list<int> landmarks) {
        cv::Point2f pa, pb;
        for (int l : landmarks) pa += a.landmarks[l], pb += b.landmarks[l];
        // Dividing the difference of the sums by the number of points gives the distance between
        // the two midpoints.
        return cv::norm(pa - pb) / static_cast<double>(landmarks.size()) < reach;
    };
    return near({kNoseLandmark}) ||
           (near({kLeftShoulderLandmark, kRightShoulderLandmark}) && near({kLeftHipLandmark, kRightHipLandmark}));
}

void TopDownTrovaPoseDetector::CleanUp() {
    // Set before taking the lock: a Predict in progress then returns empty at its next check
    // instead of finishing, and this call waits for less time. The flag is cleared again under the
    // lock, so that the detector can be used afterwards.
    stopRequested_ = true;
    std::lock_guard lock(runMutex_);
    DropPendingSearch();
    regions.clear();
    nextScan_ = 0;
    framesSinceCheck_ = 0;
    stopRequested_ = false;
}

// Forgets all people as CleanUp does, but lets a Predict in progress finish and deliver its poses
// first.
void TopDownTrovaPoseDetector::ResetTracking() {
    std::lock_guard lock(runMutex_);
    DropPendingSearch();
    regions.clear();
    nextScan_ = 0;
    framesSinceCheck_ = 0;
}

// Called with `runMutex_` held. The job uses this object's detector and buffers, so it must end
// before they are reused; its persons, or its exception, are discarded.
void TopDownTrovaPoseDetector::DropPendingSearch() {
    if (!pendingSearch_.valid()) return;
    pendingSearch_.wait();
    pendingSearch_ = {};
}

PoseResult TopDownTrovaPoseDetector::Predict(const cv::Mat& frame) {
    // The steady clock has an arbitrary origin, so these times fit together with each other but
    // not with frame times from another clock.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return Predict(frame, std::chrono::duration<double>(now).count());
}

// Runs one frame: start the detector's job, run the landmarks of the tracked regions, follow,
// rebuild or drop each of them, then admit newcomers into the free slots. People tracked earlier
// come first in the result. There can be fewer poses than regions, as a region may be kept without
// a pose.
PoseResult TopDownTrovaPoseDetector::Predict(const cv::Mat& frame, double frameTime) {
    std::lock_guard lock(runMutex_);
    PoseResult result;
    // A refused frame leaves regions, filters and counters as they were, so tracking resumes with
    // the next good one.
    if (frame.empty() || frame.type() != CV_8UC4) {
        engine::LogError("TopDownTrovaPoseDetector: the process frame must be a non-empty RGBA image");
        return result;
    }
    const cv::Size frameSize = frame.size();
    const cv::Rect2f frameRect(0, 0, static_cast<float>(frame.cols), static_cast<float>(frame.rows));
    auto usable = [&](const Region& region) {
        // NaN has to be tested for explicitly, because a comparison of size with the minimum would
        // let it pass.
        if (!std::isfinite(region.center.x) || !std::isfinite(region.center.y) || !std::isfinite(region.size) ||
            !std::isfinite(region.rotation) || region.size < kMinRegionSize)
            return false;
        // Touching the frame is enough; a person partly out of view keeps their region.
        return (region.Bounds() & frameRect).area() > 0;
    };

    // The detector's one run of a frame: the check of a region the landmark network is unsure of,
    // beside this frame's landmark runs; else, while a slot is free, the search for its player.
    // With someone tracked the search goes on beside the landmark runs of this frame and of the
    // next, which takes its persons, so that it never holds up the tracked players' poses (the
    // next search starts on the frame after); with nobody tracked it runs at once.
    std::vector<PersonDetection> persons;
    auto takeSearch = [&] {
        // Taking the result makes the future invalid, so a second call in the same frame adds
        // nobody twice.
        if (!pendingSearch_.valid()) return;
        std::vector<PersonDetection> found = pendingSearch_.get();
        persons.insert(persons.end(), found.begin(), found.end());
    };
    // Noted before this frame may start a search of its own, to tell last frame's search, which is
    // due now, from one that may go on running.
    const bool searchStartedBefore = pendingSearch_.valid();
    std::optional<std::size_t> checked;
    // While a search is pending the counter goes on rising, so an overdue check runs on the first
    // frame on which the detector is free.
    if (confirmEveryFrames > 0 && ++framesSinceCheck_ >= confirmEveryFrames && !searchStartedBefore) {
        framesSinceCheck_ = 0;
        // One check at most per run, for the first unsure region; when all are sure, the detector
        // remains available for a search.
        for (std::size_t r = 0; r < regions.size() && !checked; ++r)
            if (!regions[r].sure) checked = r;
    }
    const bool search = !checked && !searchStartedBefore && static_cast<int>(regions.size()) < maxPersons;
    std::future<std::vector<PersonDetection>> check;
    // The region is copied into the job, but the frame is only referred to, so this job must end
    // before Predict returns.
    if (checked)
        check = RunOn(detectorThread_, [this, &frame, region = regions[*checked]] { return DetectAround(frame, region); });
    else if (search && !regions.empty()) {
        const cv::Rect tile = NextScanTile(frameSize);
        // Prepared on this thread because it copies the pixels into the detector's input. The job
        // then holds no reference to the frame and may outlast this call.
        const DetectorInput input = SetDetectorInput(frame(tile), cv::Point2f(static_cast<float>(tile.x), static_cast<float>(tile.y)));
        pendingSearch_ = RunOn(detectorThread_, [this, input] { return RunDetector(input); });
    }
    // Declared after `check` and so destroyed before it: if the landmark runs throw, it waits
    // while the frame is still there. The future's own destructor would not wait for this kind of
    // task.
    const JoinedJob joinCheck{check};
    const std::vector<std::optional<Landmarks>> found = RunAllLandmarks(frame, regions);
    // The persons come from one source per frame: the check around the unsure region, an immediate
    // scan when nobody is tracked, or the search begun on the previous frame, which is waited for
    // if it is still running.
    if (check.valid()) persons = check.get();
    else if (search && regions.empty()) persons = ScanForPersons(frame);
    else if (searchStartedBefore) takeSearch();
    // Nothing in `regions` has changed yet, and a pending search is left for CleanUp to drop.
    if (stopRequested_) return {};

    if (checked) {
        Region& region = regions[*checked];
        const bool seen = std::any_of(persons.begin(), persons.end(), [&](const auto& p) { return IsTrackedPerson(p, region); });
        // Counts checks missed in a row; a single sighting clears it, and at 2 the region is
        // dropped below.
        region.unconfirmed = seen ? 0 : region.unconfirmed + 1;
    }

    std::vector<Region> next;
    // The person's next region from the smoothed landmarks, and their pose; false when the region
    // leaves the frame or lands on a person already taken (the earlier region stays).
    auto follow = [&](const Region& previous, const Landmarks& landmarks) {
        // The copy carries the filters' history along. The stored region stays untouched until all
        // of this frame has succeeded.
        Region following = previous;
        const std::span<const cv::Point2f> body(landmarks.points.data(), kBodyLandmarkCount);
        // These two points follow the body landmarks and are smoothed by a filter of their own, as
        // they steer the crop and not the pose.
        const std::span<const cv::Point2f> regionPoints(landmarks.points.data() + kBodyLandmarkCount, 2);
        const float objectSize = LandmarkSmoother::ObjectSize(body);
        Landmarks smoothed = landmarks;
        const std::vector<cv::Point2f> filtered = following.landmarkFilter.Apply(frameTime, body, objectSize);
        std::copy(filtered.begin(), filtered.end(), smoothed.points.begin());
        const std::vector<cv::Point2f> placed = following.regionFilter.Apply(frameTime, regionPoints, objectSize);
        const Region geometry = RegionFromPoints(placed[0], placed[1]);
        // A region that would move by less than a sliver keeps its place: the landmark network
        // finds the person as well in either crop, and a crop that stays gives landmarks that stay.
        const float sliver = kRegionSliver * previous.size;
        // For a region of size 300 the sliver is 6 pixels. A newcomer has no landmarks yet and so
        // always takes the new geometry. The remainder compares angles across the wrap: 3.1 and
        // -3.1 differ by 0.08, not by 6.2.
        const bool stays = previous.landmarks.size() == static_cast<std::size_t>(kBodyLandmarkCount) &&
                           cv::norm(geometry.center - previous.center) < sliver &&
                           std::abs(geometry.size - previous.size) < sliver &&
                           std::abs(std::remainder(geometry.rotation - previous.rotation, 2 * std::numbers::pi_v<float>)) < kRegionSliver;
        if (!stays) {
            following.center = geometry.center;
            following.size = geometry.size;
            following.rotation = geometry.rotation;
        }
        following.landmarks = filtered;
        // Judged on the unsmoothed landmarks and the size of the region they were read from, so
        // that smoothing cannot hide a doubtful result.
        following.sure = IsSure(landmarks, previous.size, frameSize);
        if (following.sure) following.unconfirmed = 0;
        if (!usable(following)) return false;
        if (std::any_of(next.begin(), next.end(), [&](const Region& other) { return SamePerson(following, other); }))
            return false;
        // A null pose is skipped, but the region is still kept for the next frame.
        if (auto pose = ToPose(smoothed, frameSize)) result.poses.push_back(std::move(pose));
        next.push_back(std::move(following));
        return true;
    };
    auto fromDetection = [&](const PersonDetection& person) -> std::optional<Region> {
        Region region = RegionFromPoints(person.keypoints[0], person.keypoints[1]);
        // A detection tilted beyond `maxNewTilt` does not start a region, and does not rebuild a
        // lost one either.
        if (!usable(region) || std::abs(region.rotation) > maxNewTilt) return std::nullopt;
        return region;
    };

    for (std::size_t r = 0; r < regions.size(); ++r) {
        const std::optional<Landmarks>& landmarks = found[r];
        // Dropped without an attempt to rebuild: landmarks may still look plausible here, but the
        // detector has twice seen nobody.
        if (regions[r].unconfirmed >= 2) continue;
        const bool lost = !landmarks || landmarks->presence < minPresence;
        if (!lost && IsUpright(*landmarks)) {
            follow(regions[r], *landmarks);
            continue;
        }
        // A person the network lost, or turned upside down: the region is rebuilt from the
        // detector's person on it, the landmark filters go on.
        std::optional<Region> rebuilt;
        const cv::Rect2f bounds = regions[r].Bounds();
        // DetectAround uses the same interpreter and buffers as a pending search, so that search
        // is waited for, even if it began in this frame. Its persons join this frame's newcomers.
        takeSearch();  // the detector is free again
        for (const PersonDetection& person : DetectAround(frame, regions[r])) {
            const cv::Point2f face(person.box.x + person.box.width / 2, person.box.y + person.box.height / 2);
            if (!bounds.contains(face) && !IsTrackedPerson(person, regions[r])) continue;
            if (const std::optional<Region> region = fromDetection(person)) {
                // Starts from the old region to keep its landmarks and their filter. Only the
                // region filter is reset, since its history belongs to the place the region has
                // just left.
                rebuilt = regions[r];
                rebuilt->center = region->center;
                rebuilt->size = region->size;
                rebuilt->rotation = region->rotation;
                rebuilt->regionFilter.Reset();
                break;
            }
        }
        if (!rebuilt) continue;
        // One attempt with the rebuilt region; if it fails, nothing is added to `next` and the
        // person's slot becomes free.
        const std::optional<Landmarks> again = RunLandmarks(frame, *rebuilt, 0);
        if (again && again->presence >= minPresence && IsUpright(*again)) follow(*rebuilt, *again);
    }

    // New people: not on a person already tracked, nor on one found before them in this run.
    std::vector<Region> candidates;
    for (const PersonDetection& person : persons) {
        // Candidates count towards the limit before their landmarks have been seen, so one that
        // fails later leaves its slot empty for this frame.
        if (static_cast<int>(next.size() + candidates.size()) >= maxPersons) break;
        const std::optional<Region> region = fromDetection(person);
        if (!region) continue;
        auto onPerson = [&](const Region& other) { return IsTrackedPerson(person, other); };
        // Tracked people are compared by their landmarks; fellow candidates have none yet and are
        // compared by the overlap of their regions.
        if (std::any_of(next.begin(), next.end(), onPerson) || std::any_of(candidates.begin(), candidates.end(), onPerson))
            continue;
        candidates.push_back(*region);
    }
    if (!candidates.empty()) {
        // The detector's region only roughly fits the body: a new person's first landmarks come
        // from the region their first landmark run gives, so that their region settles at once.
        auto fits = [&](const std::optional<Landmarks>& landmarks) {
            return landmarks && landmarks->presence >= minPresence && IsUpright(*landmarks);
        };
        std::vector<std::optional<Landmarks>> landmarks = RunAllLandmarks(frame, candidates);
        // Landmarks on a person already tracked: that person, not a new one.
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            if (!landmarks[c]) continue;
            // The landmarks go into a copy, because the candidate itself must stay without any for
            // `follow` to treat it as new.
            Region probe = candidates[c];
            probe.landmarks.assign(landmarks[c]->points.begin(), landmarks[c]->points.begin() + kBodyLandmarkCount);
            if (std::any_of(next.begin(), next.end(), [&](const Region& other) { return SamePerson(probe, other); }))
                landmarks[c].reset();
        }
        for (int pass = 0; pass < kFirstRegionPasses; ++pass) {
            // Only some candidates are refined in a pass, so `which` records the candidate that
            // each refined region belongs to.
            std::vector<Region> refined;
            std::vector<std::size_t> which;
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                if (!fits(landmarks[c])) continue;
                Region region = RegionFromPoints(landmarks[c]->points[kBodyLandmarkCount], landmarks[c]->points[kBodyLandmarkCount + 1]);
                if (usable(region)) refined.push_back(region), which.push_back(c);
            }
            // A refined region replaces the old one only when its own landmarks fit; otherwise the
            // last good region and landmarks stay together as a pair.
            const std::vector<std::optional<Landmarks>> again = RunAllLandmarks(frame, refined);
            for (std::size_t i = 0; i < which.size(); ++i)
                if (fits(again[i])) candidates[which[i]] = refined[i], landmarks[which[i]] = again[i];
        }
        // `follow` tests each against those already in `next`, so two candidates that have settled
        // on the same body end as one person.
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (fits(landmarks[c])) follow(candidates[c], *landmarks[c]);
    }
    if (stopRequested_) return {};
    // The only place where tracking moves on to the new frame; an exception or a stop before it
    // leaves the previous regions in force.
    regions = std::move(next);
    return result;
}

// Results keep the order of the targets, with an empty entry where a run failed. With two workers,
// three targets run as a pair and then one alone.
std::vector<std::optional<TopDownTrovaPoseDetector::Landmarks>> TopDownTrovaPoseDetector::RunAllLandmarks(
    const cv::Mat& frame, const std::vector<Region>& targets) {
    // The second person's run beside the first's when there is a second worker.
    std::vector<std::optional<Landmarks>> found(targets.size());
    std::size_t first = 0;
    while (first < targets.size()) {
        if (landmarkers.size() >= 2 && first + 1 < targets.size()) {
            std::future<std::optional<Landmarks>> second =
                RunOn(landmarkThread_, [&, index = first + 1] { return RunLandmarks(frame, targets[index], 1); });
            // If the run on this thread throws, this waits for the other, which still refers to
            // the frame and the targets.
            const JoinedJob joinSecond{second};
            found[first] = RunLandmarks(frame, targets[first], 0);
            found[first + 1] = second.get();
            first += 2;
        } else {
            found[first] = RunLandmarks(frame, targets[first], 0);
            first += 1;
        }
    }
    return found;
}

engine::Task<PoseResult> TopDownTrovaPoseDetector::PredictAsync(std::shared_ptr<cv::Mat> frame) {
    // The coroutine's own copy of the pointer keeps the image alive during the run. The pointer
    // must not be null, and with no await inside, the whole prediction runs in one go.
    co_return Predict(*frame);
}

}  // namespace Lumo
