#pragma once

#include <vector>

#include <opencv2/core/mat.hpp>

#include "platform/nn/TensorInfo.h"

namespace Lumo {

// Moving network tensors in and out of OpenCV matrices.
struct MlBufferProcessUtils {
    // shape[1] x shape[2] x shape[3] elements; the batch dimension is ignored.
    template <class T = float>
    static std::vector<T> CreateBuffer(const platform::nn::TensorInfo& tensorInfo) {
        return std::vector<T>(ElementCount(tensorInfo));
    }
    template <class T = float>
    static std::vector<T> CreateBuffer(int height, int width, int chs) {
        return std::vector<T>(static_cast<std::size_t>(height) * width * chs);
    }
    // shape[1] * shape[2] * shape[3] (missing dimensions count as 1).
    static std::size_t ElementCount(const platform::nn::TensorInfo& tensorInfo);
    template <class T>
    static bool ValidateBufferAndMatDimension(const std::vector<T>& buffer, const cv::Mat& mat) {
        return buffer.size() == mat.total() * static_cast<std::size_t>(mat.channels());
    }
    // CV_32F: rows shape[1], columns shape[2], channels shape[3].
    static cv::Mat CreateMat(const platform::nn::TensorInfo& tensorInfo);
    static cv::Mat CreateMat(int height, int width, int chs);
    // False (nothing copied) when the length does not match the matrix.
    static bool LoadFloatArrayToMat(const std::vector<float>& dataArray, cv::Mat& mat);
    // Bilinear resize to targetInputSize, RGBA to RGB, float, then v * scale + offset.
    // An empty frame throws std::invalid_argument.
    static void ConvertRgbaFrameToMobileNetInputFormat(const cv::Mat& frame, cv::Mat& outFrame, cv::Size targetInputSize,
                                                       double scale, double offset);
    // Bilinear resize, RGBA to RGB, 8-bit.
    static void ConvertRgbaFrameToRknnInputFormat(const cv::Mat& frame, cv::Mat& outFrame, cv::Size targetInputSize);
};

}  // namespace Lumo
