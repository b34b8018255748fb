/*
 * Loads the ball network, checks its tensors and turns an image into scored square boxes. The
 * constructor sizes the input buffer, output buffers and mats once from the model's tensor shapes,
 * and Predict refills them on each call. Predict converts the image, runs the interpreter, reads
 * the outputs by index and passes them to the decoder in the decoder's own order. Since the
 * buffers are shared between calls, two calls must not overlap.
 */
#include "bodytracking/ball/BallDetector.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "bodytracking/pose/FileUtils.h"
#include "bodytracking/pose/InterpreterUtils.h"
#include "bodytracking/pose/MlBufferProcessUtils.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"

namespace Lumo {

namespace {

// Scale and offset map a byte to the network's range: 0 becomes -1 and 255 becomes 255 x
// 0.007843138 - 1, about 1.
constexpr double kInputScale = 0.007843138;
constexpr double kInputOffset = -1;
// Decoder order: score, class and box map of layer 0, then of layer 1.
constexpr int kDecodeOrder[BallDetector::kOutputCount] = {4, 2, 0, 5, 3, 1};
// Last dimension expected of each output, by index. Even indexes belong to layer 0 and odd ones to
// layer 1, which the i % 2 in the constructor relies on.
constexpr int kChannelsByOutput[BallDetector::kOutputCount] = {4, 4, 2, 2, 1, 1};

// Used for the log text only, so a failure to find the assets folder falls back to the relative
// path instead of hiding the real message.
std::string FullModelPath(const std::string& relative) {
    try {
        return (engine::AppPaths::StreamingAssetsPath() / relative).string();
    } catch (const std::exception&) {
        return relative;
    }
}

}  // namespace

SSDDecoder BallDetector::CreateDecoder() {
    // The size equals mlInputSize, so boxes come out in input pixels; the two labels match the two
    // channels of the class maps.
    return SSDDecoder(cv::Size2d(128, 128), {"ball", "ballInHand"}, {0.125, 0.25, 0.5}, {1.0}, true, {0.2, 0.2, 0.4, 0.4}, 0.1, 0.01);
}

BallDetector::BallDetector(ProcessorType processorType, const std::string& modelName) {
    platform::nn::InterpreterOptions options;
    MlProcessorUtils::InitializeInterpreterOptions(options, processorType);
    const std::string relative = FileUtils::ModelPath(modelName + ".tflite");
    const std::vector<std::uint8_t> bytes = FileUtils::LoadFile(relative);
    if (bytes.empty()) {
        engine::LogError(FullModelPath(relative) + " doesn't exist");
        // Leaves interpreter null and decoder empty, the state Predict tests for.
        return;
    }
    auto created = std::make_unique<platform::nn::Interpreter>(bytes, options);
    InterpreterUtils::LogIOInfo(*created);
    // Tensors are allocated before their shapes are read and buffers are sized from them.
    created->AllocateTensors();

    const platform::nn::TensorInfo input = created->GetInputTensorInfo(0);
    if (created->GetInputTensorCount() != 1 || input.shape != std::vector<int>{1, mlInputSize.height, mlInputSize.width, 3})
        throw std::runtime_error(fmt::format("{}: the ball model needs one [1, 128, 128, 3] input, not {}", relative, input.ToString()));
    if (created->GetOutputTensorCount() != kOutputCount)
        throw std::runtime_error(
            fmt::format("{}: the ball model needs {} outputs, not {}", relative, kOutputCount, created->GetOutputTensorCount()));
    for (int i = 0; i < kOutputCount; ++i) {
        const platform::nn::TensorInfo info = created->GetOutputTensorInfo(i);
        // The box map of the same layer: output 4 is compared with output 0, output 5 with output
        // 1. The three maps of a layer must share rows and columns because they describe the same
        // grid cells.
        const platform::nn::TensorInfo layerBoxes = created->GetOutputTensorInfo(i % 2);
        const bool fits = info.shape.size() == 4 && info.shape[0] == 1 && info.shape[3] == kChannelsByOutput[i] &&
                          layerBoxes.shape.size() == 4 && info.shape[1] == layerBoxes.shape[1] && info.shape[2] == layerBoxes.shape[2];
        if (!fits)
            throw std::runtime_error(fmt::format("{}: ball output {} is {}; expected [1, rows, columns, {}] like its layer's box map", relative,
                                                 i, info.ToString(), kChannelsByOutput[i]));
        // Buffers and mats are added in output order, so their index is the tensor index that
        // Predict uses.
        outputBuffers.push_back(MlBufferProcessUtils::CreateBuffer<float>(info));
        reusableOutputMats.push_back(MlBufferProcessUtils::CreateMat(info));
    }
    inputFloatBuffer = MlBufferProcessUtils::CreateBuffer<float>(input);
    decoder.emplace(CreateDecoder());
    // Set last, so a non-null interpreter means that the buffers and the decoder are ready too.
    interpreter = std::move(created);
}

ObjectDetectionResult BallDetector::Predict(const cv::Mat& frame) {
    if (!interpreter) throw std::logic_error("BallDetector has no interpreter");
    MlBufferProcessUtils::ConvertRgbaFrameToMobileNetInputFormat(frame, reusableMlInputFrame, mlInputSize, kInputScale, kInputOffset);
    if (!MlBufferProcessUtils::ValidateBufferAndMatDimension(inputFloatBuffer, reusableMlInputFrame))
        engine::LogError("Mat and buffer dimension doesn't match.");
    // The smaller size keeps the copy inside both buffers even after the mismatch logged above.
    // Normally it is 128 x 128 x 3 = 49,152 floats.
    const std::size_t count = std::min(inputFloatBuffer.size(), reusableMlInputFrame.total() * reusableMlInputFrame.channels());
    std::memcpy(inputFloatBuffer.data(), reusableMlInputFrame.ptr<float>(), count * sizeof(float));
    interpreter->SetInputTensorData(0, inputFloatBuffer);
    interpreter->Invoke();
    for (std::size_t i = 0; i < outputBuffers.size(); ++i) {
        interpreter->GetOutputTensorData(static_cast<int>(i), outputBuffers[i]);
        if (!MlBufferProcessUtils::LoadFloatArrayToMat(outputBuffers[i], reusableOutputMats[i]))
            engine::LogError("Fail to load float array to mat.");
    }
    std::vector<cv::Mat> maps;
    // These are cv::Mat headers on the reusable mats, not copies; the next Predict overwrites
    // their values.
    for (int index : kDecodeOrder) maps.push_back(reusableOutputMats[static_cast<std::size_t>(index)]);
    ObjectDetectionResult result;
    for (const SSDPrediction& prediction : decoder->Decode(maps)) {
        const cv::Point2d centre = OpenCVUtils::Center(prediction.rect);
        // The width alone sets the side: a 20x30 box centred on (64, 64) becomes 20x20 at (54,
        // 54).
        const double side = prediction.rect.width;
        result.detections.push_back({cv::Rect2d(centre.x - side / 2, centre.y - side / 2, side, side), prediction.score});
    }
    return result;
}

}  // namespace Lumo
