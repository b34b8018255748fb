#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/ball/ObjectDetectionResult.h"
#include "bodytracking/hands/SSDDecoder.h"
#include "bodytracking/pose/MlProcessorUtils.h"
#include "platform/nn/Interpreter.h"

namespace Lumo {

// The ball network ("mlModels/<modelName>.tflite"): [1, 128, 128, 3] RGB in [-1, 1]; six outputs,
// the box maps (4 channels) of layers 0 and 1, then their class maps (2), then their score maps
// (1). Not thread-safe.
class BallDetector {
public:
    static constexpr int kOutputCount = 6;

    const cv::Size mlInputSize{128, 128};
    cv::Mat reusableMlInputFrame;
    std::vector<float> inputFloatBuffer;
    std::vector<std::vector<float>> outputBuffers;
    std::vector<cv::Mat> reusableOutputMats;
    std::optional<SSDDecoder> decoder;
    std::unique_ptr<platform::nn::Interpreter> interpreter;

    // A missing model file is logged ("<path> doesn't exist") and leaves the detector without an
    // interpreter; an unreadable model or tensors of other shapes throw std::runtime_error.
    BallDetector(ProcessorType processorType, const std::string& modelName);

    static SSDDecoder CreateDecoder();

    // frame: 128 x 128 RGBA; boxes in its pixels, squared, highest score first.
    // Throws std::logic_error without an interpreter.
    ObjectDetectionResult Predict(const cv::Mat& frame);
};

}  // namespace Lumo
