#pragma once

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace Lumo {

struct SSDPrediction {
    std::string clazz;
    double score = 0;
    cv::Rect2d rect;  // input pixels
};

// Decodes single-shot detector maps with default boxes. Stateless after construction.
class SSDDecoder {
public:
    static constexpr int kBoxesMapChannelNumber = 4;

    cv::Size2d imageSize;
    std::vector<std::string> classLabels;
    std::vector<double> classBiases;
    // Per layer, as a fraction of the shorter input side; one more entry than layers with twoBoxesForAR1.
    std::vector<double> scales;
    std::vector<double> aspectRatios;
    bool twoBoxesForAR1;
    std::vector<double> variances;
    double confidenceThreshold;
    double iouThreshold;

    SSDDecoder(cv::Size2d imageSize, std::vector<std::string> classLabels, std::vector<double> scales,
               std::vector<double> aspectRatios, bool twoBoxesForAR1, std::vector<double> variances,
               double confidenceThreshold, double iouThreshold, std::optional<std::vector<double>> classBiases = std::nullopt);

    // outputMaps: score, class and box maps (CV_32F) of layer 0, then layer 1, ... Highest score
    // first. The class is the label of the box's largest class-map value.
    std::vector<SSDPrediction> Decode(const std::vector<cv::Mat>& outputMaps) const;
    // Sorts predictions in place; suppresses a later box whose IoU is strictly above the threshold.
    static std::vector<SSDPrediction> GreedyNonMaxSuppression(std::vector<SSDPrediction>& predictions, double iouThreshold);
    static double Iou(const cv::Rect2d& a, const cv::Rect2d& b);
};

}  // namespace Lumo
