/*
 * Turns the raw output of a palm network into a short list of palms in process-frame pixels. The
 * constructor loads the model, generates the matching anchors and sizes the buffers; it sets the
 * interpreter last, so a null interpreter means no model was loaded. Detect fills the input
 * buffer, runs the network and reads both outputs into members, which DecodeOutputs then combines
 * with the anchors row by row. NonMaxSuppression finally reduces overlapping candidates. Anchor
 * order and tensor rows must agree, and calls share the same buffers.
 */
#include "bodytracking/hands/MediaPipePalmDetector.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "bodytracking/pose/FileUtils.h"
#include "bodytracking/pose/InterpreterUtils.h"
#include "bodytracking/pose/MlBufferProcessUtils.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "bodytracking/records/RectExtension.h"
#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"

namespace Lumo {

namespace {

constexpr int kKeypointCount = 7;
// Four box values plus an x and y for each key point, 4 + 2 * 7 = 18; DecodeOutputs reads up to
// index 17 of a row.
constexpr int kMinBoxValues = 4 + 2 * kKeypointCount;

// Only builds the text for the log: if the assets folder cannot be resolved, the relative path is
// reported instead of letting the exception out of the constructor.
std::string MediaPipePalmDetectorFullModelPath(const std::string& relative) {
    try {
        return (engine::AppPaths::StreamingAssetsPath() / relative).string();
    } catch (const std::exception&) {
        return relative;
    }
}

}  // namespace

// With fixedAnchorSize the scales do not reach the anchors, so what shapes the result is the input
// size, the strides and the two anchors per cell and layer: one for the aspect ratio, one for the
// interpolated scale. The 192 models give 24 * 24 * 2 + 12 * 12 * 6 = 2016 anchors, the 256 model
// 32 * 32 * 2 + 16 * 16 * 2 + 8 * 8 * 6 = 2944.
SsdAnchorsCalculator::Options MediaPipePalmDetector::AnchorOptions(PalmDetectorModel model) {
    SsdAnchorsCalculator::Options options;
    options.maxScale = 0.75f;
    options.anchorOffsetX = 0.5f;
    options.anchorOffsetY = 0.5f;
    options.aspectRatios = {1.0f};
    options.reduceBoxesInLowestLayer = false;
    options.interpolatedScaleAspectRatio = 1.0f;
    options.fixedAnchorSize = true;
    switch (model) {
    case PalmDetectorModel::palm_detection_192_lite:
    case PalmDetectorModel::palm_detection_192_full:
        options.inputSizeWidth = options.inputSizeHeight = 192;
        options.minScale = 0.1484375f;
        options.numLayers = 4;
        options.strides = {8, 16, 16, 16};
        return options;
    case PalmDetectorModel::palm_detection_256:
        options.inputSizeWidth = options.inputSizeHeight = 256;
        options.minScale = 0.1171875f;
        options.numLayers = 5;
        options.strides = {8, 16, 32, 32, 32};
        return options;
    }
    // Reached only by a value outside the three enumerators, since each case returns.
    throw std::invalid_argument("Model does not have SsdAnchorsCalculator.Options params defined");
}

// forHandLandmarks selects which limit of the settings caps the result: hand poses when the palms
// feed landmark detection, palms otherwise.
MediaPipePalmDetector::MediaPipePalmDetector(const HandDetectionConfig& settings, bool forHandLandmarks)
    : confidenceThreshold(settings.palmConfidenceThreshold),
      iouThreshold(settings.iouThreshold),
      maxPalms(forHandLandmarks ? settings.maxHandPosesToDetect : settings.maxPalmsToDetect),
      model(settings.palmModel) {
    platform::nn::InterpreterOptions options;
    MlProcessorUtils::InitializeInterpreterOptions(options, settings.processorType);

    const std::string relative = FileUtils::ModelPath(std::string(PalmDetectorModelName(model)) + ".tflite");
    const std::vector<std::uint8_t> bytes = FileUtils::LoadFile(relative);
    if (bytes.empty()) {
        engine::LogError(MediaPipePalmDetectorFullModelPath(relative) + " doesn't exist");
        return;
    }
    auto created = std::make_unique<platform::nn::Interpreter>(bytes, options);
    InterpreterUtils::LogIOInfo(*created);
    created->AllocateTensors();

    const SsdAnchorsCalculator::Options anchorOptions = AnchorOptions(model);
    // The 256 model has its scores in output 0 and its boxes in output 1, the 192 models the other
    // way round.
    const bool is256 = model == PalmDetectorModel::palm_detection_256;
    primaryOutputIdx = is256 ? 1 : 0;
    confidenceOutputIdx = is256 ? 0 : 1;

    const platform::nn::TensorInfo input = created->GetInputTensorInfo(0);
    // Checked before the output infos are fetched, because one of the two indices is 1.
    if (created->GetOutputTensorCount() < 2)
        throw std::runtime_error(fmt::format("{}: palm model needs 2 outputs", relative));
    const platform::nn::TensorInfo scores = created->GetOutputTensorInfo(confidenceOutputIdx);
    const platform::nn::TensorInfo boxes = created->GetOutputTensorInfo(primaryOutputIdx);
    anchors = SsdAnchorsCalculator::Generate(anchorOptions);
    const std::size_t n = anchors.size();
    // DecodeOutputs walks anchors, scores and box rows with one index, so all three need the same
    // count n. The input must be four-dimensional with three channels last, which also fixes
    // shape[1] as height and shape[2] as width.
    if (input.shape.size() != 4 || input.shape[3] != 3 || scores.shape.size() != 3 || boxes.shape.size() != 3 ||
        static_cast<std::size_t>(scores.shape[1]) != n || static_cast<std::size_t>(boxes.shape[1]) != n ||
        boxes.shape[2] < kMinBoxValues)
        throw std::runtime_error(fmt::format("{}: tensors do not fit {} anchors (input {}, scores {}, boxes {})", relative, n,
                                             input.ToString(), scores.ToString(), boxes.ToString()));
    inputFloatBuffer = MlBufferProcessUtils::CreateBuffer(input);
    confidenceOutput.assign(static_cast<std::size_t>(scores.shape[1]), 0.0f);
    primaryOutput.assign(static_cast<std::size_t>(boxes.shape[1]) * boxes.shape[2], 0.0f);
    height = input.shape[1];
    width = input.shape[2];
    mlInputSize = cv::Size(width, height);
    interpreter = std::move(created);
}

PalmDetection MediaPipePalmDetector::Detect(const cv::Mat& frame, cv::Rect roi) {
    if (!interpreter) throw std::logic_error("MediaPipePalmDetector has no interpreter");
    // The factor is 1/255, which brings byte channels into the [0, 1] range the network takes.
    MlBufferProcessUtils::ConvertRgbaFrameToMobileNetInputFormat(frame, reusableMlInputFrame, mlInputSize, 0.003921569, 0);
    if (!MlBufferProcessUtils::ValidateBufferAndMatDimension(inputFloatBuffer, reusableMlInputFrame))
        engine::LogError("Mat and buffer dimension doesn't match.");
    // A size mismatch is only logged; copying the smaller of the two counts keeps memcpy inside
    // both buffers.
    const std::size_t count = std::min(inputFloatBuffer.size(), reusableMlInputFrame.total() * reusableMlInputFrame.channels());
    std::memcpy(inputFloatBuffer.data(), reusableMlInputFrame.ptr<float>(), count * sizeof(float));
    interpreter->SetInputTensorData(0, inputFloatBuffer);
    interpreter->Invoke();
    interpreter->GetOutputTensorData(confidenceOutputIdx, confidenceOutput);
    interpreter->GetOutputTensorData(primaryOutputIdx, primaryOutput);
    return DecodeOutputs(frame.size(), roi);
}

PalmDetection MediaPipePalmDetector::DecodeOutputs(cv::Size frameSize, cv::Rect roi) const {
    // Scale from network pixels to detection-image pixels. For a 480 x 360 frame padded to 480 x
    // 480 and a 192 network, sy is 2.5 and roi.y is -60: an anchor at y 0.5 with offset 4 gives 96
    // + 4 = 100, then 250, then 190 in the process frame.
    const float sx = static_cast<float>(frameSize.width) / static_cast<float>(width);
    const float sy = static_cast<float>(frameSize.height) / static_cast<float>(height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const int k = BoxValueCount();
    std::vector<PalmInstance> candidates;
    for (std::size_t i = 0; i < anchors.size() && i < confidenceOutput.size(); ++i) {
        const float score = BasicUtils::Sigmoid(confidenceOutput[i]);
        // Written as a negated comparison so that a NaN score is dropped too.
        if (!(score >= confidenceThreshold)) continue;
        // Row layout: centre offset x, y, then width, height, then the key point pairs, in network
        // pixels. Centre and key points are relative to the anchor centre, whereas the size is
        // absolute.
        const float* o = primaryOutput.data() + i * static_cast<std::size_t>(k);
        const SsdAnchor& anchor = anchors[i];
        const float cx = o[0] + anchor.x * w;
        const float cy = o[1] + anchor.y * h;
        PalmInstance palm;
        palm.confidence = score;
        for (int p = 0; p < kKeypointCount; ++p) {
            palm.keypoints[p] = cv::Point2d(sx * (o[4 + 2 * p] + anchor.x * w) + static_cast<float>(roi.x),
                                            sy * (o[5 + 2 * p] + anchor.y * h) + static_cast<float>(roi.y));
        }
        // The centre becomes a top-left corner by subtracting half the size; the casts truncate
        // towards zero.
        palm.box = cv::Rect(static_cast<int>(sx * (cx - o[2] * 0.5f) + roi.x), static_cast<int>(sy * (cy - o[3] * 0.5f) + roi.y),
                            static_cast<int>(sx * o[2]), static_cast<int>(sy * o[3]));
        candidates.push_back(palm);
    }
    return NonMaxSuppression(std::move(candidates));
}

PalmDetection MediaPipePalmDetector::NonMaxSuppression(std::vector<PalmInstance> palmInstances) const {
    // Visiting the strongest candidates first lets each one suppress weaker overlaps and lets the
    // loop stop at maxPalms; the stable sort keeps anchor order among equal scores.
    std::stable_sort(palmInstances.begin(), palmInstances.end(),
                     [](const PalmInstance& a, const PalmInstance& b) { return a.confidence > b.confidence; });
    PalmDetection result;
    for (const auto& candidate : palmInstances) {
        bool suppressed = false;
        // Compares with kept palms only, so a suppressed box cannot suppress another. An overlap
        // exactly at the threshold already suppresses.
        for (const auto& kept : result.palms)
            if (RectExtension::IntersectionOverUnion(candidate.box, kept.box) >= iouThreshold) {
                suppressed = true;
                break;
            }
        if (suppressed) continue;
        result.palms.push_back(candidate);
        if (static_cast<int>(result.palms.size()) >= maxPalms) break;
    }
    return result;
}

}  // namespace Lumo
