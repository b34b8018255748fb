/*
 * Runs a hand-landmark network on region images and decodes its raw tensors into poses in region
 * pixels. The constructor checks the model's shapes and sizes the buffers, and stores the
 * interpreter as its last step, so an interpreter that is set implies matching buffers. Detect
 * works in batches: it fills one slot per image, invokes the network once, then reads and decodes
 * slot by slot. The slots share one set of buffers, so each must be decoded before the next is
 * read, and two threads must not use one detector at the same time.
 */
#include "bodytracking/hands/MediaPipeHandLandmarkDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "bodytracking/pose/FileUtils.h"
#include "bodytracking/pose/InterpreterUtils.h"
#include "bodytracking/pose/MlBufferProcessUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"
#include "platform/nn/InterpreterError.h"

namespace Lumo {

namespace {

// Serves only the log message; if the assets path cannot be found, the relative path is reported
// instead of an exception.
std::string MediaPipeHandLandmarkDetectorFullModelPath(const std::string& relative) {
    try {
        return (engine::AppPaths::StreamingAssetsPath() / relative).string();
    } catch (const std::exception&) {
        return relative;
    }
}

// Multiplies all dimensions after the first, so {1, 63} and {1, 1, 1, 63} both give 63. A shape
// with fewer than two dimensions gives 0, which the callers' checks treat as a mismatch.
int SecondDimension(const platform::nn::TensorInfo& info) {
    int count = 1;
    for (std::size_t i = 1; i < info.shape.size(); ++i) count *= info.shape[i];
    return info.shape.size() < 2 ? 0 : count;
}

}  // namespace

MediaPipeHandLandmarkDetector::MediaPipeHandLandmarkDetector(HandPoseModel model, ProcessorType processorType, int regionsPerRun) {
    platform::nn::InterpreterOptions options;
    MlProcessorUtils::InitializeInterpreterOptions(options, processorType);
    const std::string relative = FileUtils::ModelPath(std::string(HandPoseModelName(model)) + ".tflite");
    const std::vector<std::uint8_t> bytes = FileUtils::LoadFile(relative);
    // A missing file leaves interpreter null without throwing; Detect is what throws later.
    if (bytes.empty()) {
        engine::LogError(MediaPipeHandLandmarkDetectorFullModelPath(relative) + " doesn't exist");
        return;
    }
    auto created = std::make_unique<platform::nn::Interpreter>(bytes, options);
    InterpreterUtils::LogIOInfo(*created);
    if (created->GetInputTensorCount() < 1 || created->GetOutputTensorCount() < 3)
        throw std::runtime_error(fmt::format("{}: a hand-landmark model needs 1 input and at least 3 outputs", relative));
    const platform::nn::TensorInfo input = created->GetInputTensorInfo(0);
    // The shape is read as batch, height, width, channels. Height and width must match because
    // DecodeLandmark scales both axes by the input width.
    if (input.shape.size() != 4 || input.shape[3] != 3 || input.shape[1] <= 0 || input.shape[1] != input.shape[2])
        throw std::runtime_error(fmt::format("{}: the input is not a square RGB image ({})", relative, input.ToString()));
    mlInputSize = cv::Size(input.shape[2], input.shape[1]);
    // The batch size has to be set before the tensors are allocated. A refusal is only a warning,
    // since Detect asks the interpreter for its batch size and splits the images accordingly.
    if (regionsPerRun > 1) {
        try {
            created->SetMaxBatchSize(regionsPerRun);
        } catch (const platform::nn::InterpreterError& e) {
            engine::LogWarning(fmt::format("{}: hand regions run one at a time: {}", relative, e.what()));
        }
    }
    created->AllocateTensors();
    inputFloatBuffer = MlBufferProcessUtils::CreateBuffer<float>(input);

    const platform::nn::TensorInfo landmarks = created->GetOutputTensorInfo(0);
    const int landmarkCount = SecondDimension(landmarks);
    // 21 landmarks with two values each make 42, with three values 63.
    if (landmarkCount != 42 && landmarkCount != 63)
        throw std::runtime_error(fmt::format("{}: landmark output not supported ({})", relative, landmarks.ToString()));
    dim = landmarkCount == 63 ? Dimension::Three : Dimension::Two;
    output0.assign(static_cast<std::size_t>(landmarkCount), 0.0f);
    for (int index : {1, 2}) {
        const platform::nn::TensorInfo info = created->GetOutputTensorInfo(index);
        if (SecondDimension(info) != 1)
            throw std::runtime_error(fmt::format("{}: output {} must hold one value ({})", relative, index, info.ToString()));
    }
    if (created->GetOutputTensorCount() > 3) {
        const int metricCount = SecondDimension(created->GetOutputTensorInfo(3));
        if (dim == Dimension::Three && metricCount < 63)
            throw std::runtime_error(fmt::format("{}: metric output holds {} values, 63 needed", relative, metricCount));
        // Sized to the whole output even if it holds more than 63 values. A two-dimensional model
        // may have this output too; it is then read but not decoded. The max keeps a negative
        // dimension from turning into a huge size.
        output3.assign(static_cast<std::size_t>(std::max(metricCount, 0)), 0.0f);
    } else if (dim == Dimension::Three) {
        throw std::runtime_error(fmt::format("{}: a three-dimensional landmark model needs the metric output", relative));
    }
    // Reached only when every check passed; an exception above destroys the local interpreter
    // instead.
    interpreter = std::move(created);
}

// front() is valid because the batch version returns one pose per image or throws.
HandPose MediaPipeHandLandmarkDetector::Detect(const cv::Mat& frame) {
    return std::move(Detect(std::span<const cv::Mat>(&frame, 1)).front());
}

// Returns one pose per image in the same order, dropped hands included, so callers can match them
// by index. All images are checked before the first run. With a batch size of 4, five images make
// runs of 4 and 1.
std::vector<HandPose> MediaPipeHandLandmarkDetector::Detect(std::span<const cv::Mat> frames) {
    if (!interpreter) throw std::logic_error("MediaPipeHandLandmarkDetector has no interpreter");
    for (const cv::Mat& frame : frames)
        if (frame.empty()) throw std::invalid_argument("MediaPipeHandLandmarkDetector: empty region image");
    std::vector<HandPose> poses;
    poses.reserve(frames.size());
    const std::size_t perRun = static_cast<std::size_t>(interpreter->MaxBatchSize());
    for (std::size_t first = 0; first < frames.size(); first += perRun) {
        const std::size_t items = std::min(perRun, frames.size() - first);
        for (std::size_t i = 0; i < items; ++i) SetInput(frames[first + i], static_cast<int>(i));
        interpreter->Invoke(static_cast<int>(items));
        for (std::size_t i = 0; i < items; ++i) {
            ReadOutputs(static_cast<int>(i));
            poses.push_back(DecodeLandmark(frames[first + i].size()));
        }
    }
    return poses;
}

void MediaPipeHandLandmarkDetector::SetInput(const cv::Mat& frame, int item) {
    MlBufferProcessUtils::ConvertRgbaFrameToMobileNetInputFormat(frame, reusableMlInputFrame, mlInputSize, 0.003921569, 0);
    if (!MlBufferProcessUtils::ValidateBufferAndMatDimension(inputFloatBuffer, reusableMlInputFrame))
        engine::LogError("Mat and buffer dimension doesn't match.");
    // Limits the copy to the shorter side, so a mismatch cannot write past the buffer; the
    // remaining values stay from the image before.
    const std::size_t count = std::min(inputFloatBuffer.size(), reusableMlInputFrame.total() * reusableMlInputFrame.channels());
    std::memcpy(inputFloatBuffer.data(), reusableMlInputFrame.ptr<float>(), count * sizeof(float));
    interpreter->SetInputTensorData(0, item, inputFloatBuffer);
}

void MediaPipeHandLandmarkDetector::ReadOutputs(int item) {
    interpreter->GetOutputTensorData(0, item, output0);
    interpreter->GetOutputTensorData(1, item, output1);
    interpreter->GetOutputTensorData(2, item, output2);
    // Empty when the model has no fourth output, which must then not be asked for.
    if (!output3.empty()) interpreter->GetOutputTensorData(3, item, output3);
}

HandPose MediaPipeHandLandmarkDetector::DecodeLandmark(cv::Size frameSize) const {
    HandPose pose;
    const bool three = dim == Dimension::Three;
    const std::size_t stride = three ? 3 : 2;
    // Checked before any conversion, because casting NaN to an integer is undefined and the clamp
    // in toPixel does not stop NaN. The metric values count only when they are decoded.
    const bool finite = std::all_of(output0.begin(), output0.end(), [](float v) { return std::isfinite(v); }) &&
                        std::isfinite(output1[0]) && std::isfinite(output2[0]) &&
                        (!three || std::all_of(output3.begin(), output3.end(), [](float v) { return std::isfinite(v); }));
    if (!finite || output0.size() < stride * jointCount) {
        engine::LogError("Hand landmark outputs are not finite numbers; the hand is dropped");
        // The untouched pose has confidence 0 and keeps its place in the result list.
        return pose;
    }
    pose.confidence = output1[0];
    // Rounds to the nearest side: 0.2 gives Left, 0.9 gives Right.
    pose.handedness = static_cast<Handedness>(static_cast<int>(std::nearbyint(output2[0])));
    // Landmarks come in pixels of the network input. With an input 256 wide and a region 300 wide,
    // an output of 128 becomes 128 / 256 * 300 = 150. The cast in toPixel then cuts towards zero,
    // so 10.9 becomes 10.
    const float s = 1.0f / static_cast<float>(mlInputSize.width);
    const float width = static_cast<float>(frameSize.width);
    const float height = static_cast<float>(frameSize.height);
    // Far outside the region the value no longer fits a pixel coordinate.
    const auto toPixel = [](float value) {
        return static_cast<std::int32_t>(std::clamp(value, -1.0e6f, 1.0e6f));
    };
    for (int k = 0; k < jointCount; ++k) {
        auto node = std::make_shared<PoseNode>();
        node->isDetected = true;
        node->x = toPixel(output0[stride * k] * s * width);
        node->y = toPixel(output0[stride * k + 1] * s * height);
        if (three) {
            node->confidence = pose.confidence;
            // Depth is divided by the input width but not scaled to the region, so it is not in
            // pixels like x and y.
            node->z = output0[stride * k + 2] * s;
            auto metric = std::make_shared<MetricScalePoseNode>();
            metric->uniqueId = -1;
            // Scales to centimetres: 0.05 becomes 5.
            metric->x = output3[3 * k] * 100;
            metric->y = output3[3 * k + 1] * 100;
            metric->z = output3[3 * k + 2] * 100;
            pose.metricScaleNodes[k] = std::move(metric);
        }
        pose.nodes[k] = std::move(node);
    }
    return pose;
}

}  // namespace Lumo
