/*
 * Decodes the maps of a single-shot detector into labelled boxes. For each layer Decode builds the
 * default box sizes, then visits every cell and box, drops low scores, and shifts and scales the
 * default box by the network's values. The survivors of all layers go together through
 * GreedyNonMaxSuppression, which relies on Iou.
 */
#include "bodytracking/hands/SSDDecoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Lumo {

SSDDecoder::SSDDecoder(cv::Size2d imageSize, std::vector<std::string> classLabels, std::vector<double> scales,
                       std::vector<double> aspectRatios, bool twoBoxesForAR1, std::vector<double> variances,
                       double confidenceThreshold, double iouThreshold, std::optional<std::vector<double>> classBiases)
    : imageSize(imageSize),
      classLabels(std::move(classLabels)),
      scales(std::move(scales)),
      aspectRatios(std::move(aspectRatios)),
      twoBoxesForAR1(twoBoxesForAR1),
      variances(std::move(variances)),
      confidenceThreshold(confidenceThreshold),
      iouThreshold(iouThreshold) {
    // The parameter classLabels has already been moved from, so the count must come from the
    // member through this->.
    this->classBiases = classBiases ? std::move(*classBiases) : std::vector<double>(this->classLabels.size(), 0.0);
    if (this->variances.size() != 4) throw std::invalid_argument("SSDDecoder needs 4 variances");
}

std::vector<SSDPrediction> SSDDecoder::Decode(const std::vector<cv::Mat>& outputMaps) const {
    const bool hasRatio1 = std::count(aspectRatios.begin(), aspectRatios.end(), 1.0) == 1;
    // Ratios {1, 2, 0.5} with twoBoxesForAR1 give 4 boxes per cell: the second square adds one.
    const int boxesPerCell = static_cast<int>(aspectRatios.size()) + (twoBoxesForAR1 && hasRatio1 ? 1 : 0);
    const int layers = static_cast<int>(outputMaps.size()) / 3;
    std::vector<SSDPrediction> predictions;
    if (boxesPerCell == 0) return predictions;
    const double m = std::min(imageSize.width, imageSize.height);
    for (int l = 0; l < layers; ++l) {
        const cv::Mat& scoreMap = outputMaps[3 * l];
        const cv::Mat& classMap = outputMaps[3 * l + 1];
        const cv::Mat& boxMap = outputMaps[3 * l + 2];
        const int rows = scoreMap.rows;
        // The boxes of a cell lie side by side in the columns, so 40 columns with 4 boxes per cell
        // make a grid of 10.
        const int grid = scoreMap.cols / boxesPerCell;
        if (rows == 0 || grid == 0 || static_cast<std::size_t>(l) >= scales.size()) continue;
        // The loops below index the class and box maps by positions taken from the score map, so
        // the sizes must be equal.
        if (classMap.size() != scoreMap.size() || boxMap.size() != scoreMap.size() ||
            boxMap.channels() != kBoxesMapChannelNumber)
            throw std::invalid_argument("SSDDecoder: maps of layer " + std::to_string(l) + " do not match");

        // The order here must be the box order within a cell, as defaults[b] is picked by
        // position; the extra square directly follows the first one.
        std::vector<cv::Size2d> defaults;
        for (double ratio : aspectRatios) {
            if (ratio == 1.0) {
                defaults.emplace_back(m * scales[l], m * scales[l]);
                if (twoBoxesForAR1) {
                    // The second square uses the geometric mean of this scale and the next: with m
                    // = 300 and scales 0.2 and 0.4 its side is about 84.9, against 60 for the
                    // first. Without a next scale both squares are equal.
                    const double next = static_cast<std::size_t>(l + 1) < scales.size() ? scales[l + 1] : scales[l];
                    const double side = m * std::sqrt(scales[l] * next);
                    defaults.emplace_back(side, side);
                }
            } else {
                // Keeps the area while changing the shape: side 60 and ratio 4 give 120 x 30.
                defaults.emplace_back(m * scales[l] * std::sqrt(ratio), m * scales[l] / std::sqrt(ratio));
            }
        }
        const double cw = imageSize.width / grid;
        const double ch = imageSize.height / rows;
        const int scoreChannels = scoreMap.channels();
        const int classChannels = classMap.channels();
        for (int g = 0; g < grid; ++g)
            for (int r = 0; r < rows; ++r)
                for (int b = 0; b < boxesPerCell; ++b) {
                    const int column = g * boxesPerCell + b;
                    const float score = scoreMap.ptr<float>(r)[column * scoreChannels];
                    if (!(score >= confidenceThreshold)) continue;
                    const float* classes = classMap.ptr<float>(r) + column * classChannels;
                    const int label = static_cast<int>(std::max_element(classes, classes + classChannels) - classes);
                    const float* t = boxMap.ptr<float>(r) + column * kBoxesMapChannelNumber;
                    const cv::Size2d d = defaults[b];
                    // Offsets are measured in default-box sizes from the cell centre. With cw =
                    // 30, g = 2, t[0] = 1, variance 0.1 and width 60 the centre is 75 + 6 = 81.
                    // Sizes are exponential, so they stay positive and t = 0 means the default
                    // size.
                    const double cx = (g + 0.5) * cw + t[0] * variances[0] * d.width;
                    const double cy = (r + 0.5) * ch + t[1] * variances[1] * d.height;
                    const double w = std::exp(variances[2] * t[2]) * d.width;
                    const double h = std::exp(variances[3] * t[3]) * d.height;
                    const cv::Rect2d rect(cx - w / 2, cy - h / 2, w, h);
                    // Tests only the top-left corner; a box may still reach past the right or
                    // bottom edge.
                    if (!(rect.x >= 0 && rect.x <= imageSize.width && rect.y >= 0 && rect.y <= imageSize.height)) continue;
                    // A class index beyond the label list gives an empty name rather than an
                    // out-of-range read.
                    predictions.push_back({label < static_cast<int>(classLabels.size()) ? classLabels[label] : std::string(),
                                           score, rect});
                }
    }
    return GreedyNonMaxSuppression(predictions, iouThreshold);
}

// Labels are not compared, so a box can suppress one of another class.
std::vector<SSDPrediction> SSDDecoder::GreedyNonMaxSuppression(std::vector<SSDPrediction>& predictions, double iouThreshold) {
    std::stable_sort(predictions.begin(), predictions.end(),
                     [](const SSDPrediction& a, const SSDPrediction& b) { return a.score > b.score; });
    std::vector<bool> alive(predictions.size(), true);
    std::vector<SSDPrediction> result;
    for (std::size_t i = 0; i < predictions.size(); ++i) {
        if (!alive[i]) continue;
        result.push_back(predictions[i]);
        for (std::size_t j = i + 1; j < predictions.size(); ++j)
            if (alive[j] && Iou(predictions[i].rect, predictions[j].rect) > iouThreshold) alive[j] = false;
    }
    return result;
}

double SSDDecoder::Iou(const cv::Rect2d& a, const cv::Rect2d& b) {
    const double inter = (a & b).area();
    // Disjoint boxes intersect in an empty rectangle and leave here.
    if (inter == 0) return 0;
    const double u = a.area() + b.area() - inter;
    if (u == 0) return 0;
    return inter / u;
}

}  // namespace Lumo
