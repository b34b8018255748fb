#pragma once

#include <memory>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/hands/HandDetectionConfig.h"
#include "bodytracking/hands/PalmDetection.h"
#include "bodytracking/hands/SsdAnchorsCalculator.h"
#include "platform/nn/Interpreter.h"

namespace Lumo {

// A palm-detection network ("mlModels/<model>.tflite"): square RGB in [0, 1]; per anchor a raw
// score and a box with seven key points. Not thread-safe: one Detect at a time.
class MediaPipePalmDetector {
public:
    std::vector<float> confidenceOutput;
    std::int32_t confidenceOutputIdx = 0;
    float confidenceThreshold = 0.5f;
    std::int32_t height = 0;
    std::vector<float> inputFloatBuffer;
    float iouThreshold = 0.3f;
    std::int32_t maxPalms = 2;
    cv::Size mlInputSize;
    PalmDetectorModel model;
    // N rows of K values, row-major.
    std::vector<float> primaryOutput;
    std::int32_t primaryOutputIdx = 0;
    std::int32_t width = 0;
    std::vector<SsdAnchor> anchors;
    std::unique_ptr<platform::nn::Interpreter> interpreter;
    cv::Mat reusableMlInputFrame;

    // A missing model file is logged ("<path> doesn't exist") and leaves the detector without an
    // interpreter. An unknown model, an unreadable model or tensors of the wrong shape throw.
    MediaPipePalmDetector(const HandDetectionConfig& settings, bool forHandLandmarks);

    static SsdAnchorsCalculator::Options AnchorOptions(PalmDetectorModel model);

    // frame: the square RGBA detection image; roi.x and roi.y are added to every coordinate.
    // Throws std::logic_error without an interpreter.
    PalmDetection Detect(const cv::Mat& frame, cv::Rect roi);
    PalmDetection DecodeOutputs(cv::Size frameSize, cv::Rect roi) const;
    PalmDetection NonMaxSuppression(std::vector<PalmInstance> palmInstances) const;

    // Values per anchor in primaryOutput.
    int BoxValueCount() const { return anchors.empty() ? 0 : static_cast<int>(primaryOutput.size() / anchors.size()); }
};

}  // namespace Lumo
