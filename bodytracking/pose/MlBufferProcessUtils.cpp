/*
 * Prepares camera frames as network input and copies network output into matrices. Tensor shapes
 * are read as batch, height, width, channels, and matrices made here are zero-filled floats with
 * interleaved channels.
 */
#include "bodytracking/pose/MlBufferProcessUtils.h"

#include <cstring>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

namespace Lumo {

std::size_t MlBufferProcessUtils::ElementCount(const platform::nn::TensorInfo& tensorInfo) {
    std::size_t count = 1;
    // Starts at 1 to skip the batch: {1, 4, 4, 2} gives 32 and {1, 10} gives 10. A negative
    // dimension counts as 0, making the whole count 0.
    for (std::size_t i = 1; i < 4; ++i)
        count *= i < tensorInfo.shape.size() ? static_cast<std::size_t>(std::max(tensorInfo.shape[i], 0)) : 1;
    return count;
}

cv::Mat MlBufferProcessUtils::CreateMat(const platform::nn::TensorInfo& tensorInfo) {
    auto dim = [&](std::size_t i) { return i < tensorInfo.shape.size() ? tensorInfo.shape[i] : 1; };
    return CreateMat(dim(1), dim(2), dim(3));
}

cv::Mat MlBufferProcessUtils::CreateMat(int height, int width, int chs) {
    return cv::Mat::zeros(height, width, CV_MAKETYPE(CV_32F, chs));
}

bool MlBufferProcessUtils::LoadFloatArrayToMat(const std::vector<float>& dataArray, cv::Mat& mat) {
    // The single memcpy needs float elements and no gaps between rows, so a view into a wider
    // matrix is refused.
    if (!ValidateBufferAndMatDimension(dataArray, mat) || mat.depth() != CV_32F || !mat.isContinuous()) return false;
    if (!dataArray.empty()) std::memcpy(mat.data, dataArray.data(), dataArray.size() * sizeof(float));
    return true;
}

void MlBufferProcessUtils::ConvertRgbaFrameToMobileNetInputFormat(const cv::Mat& frame, cv::Mat& outFrame,
    cv::Size targetInputSize, double scale, double offset) {
    if (frame.empty()) throw std::invalid_argument("empty frame");
    cv::Mat resized;
    cv::resize(frame, resized, targetInputSize, 0, 0, cv::INTER_LINEAR);
    cv::Mat rgb;
    cv::cvtColor(resized, rgb, cv::COLOR_RGBA2RGB);
    // convertTo reallocates outFrame only when its size or type differs, which lets callers reuse
    // one matrix.
    rgb.convertTo(outFrame, CV_32F, scale, offset);
}

void MlBufferProcessUtils::ConvertRgbaFrameToRknnInputFormat(const cv::Mat& frame, cv::Mat& outFrame, cv::Size targetInputSize) {
    if (frame.empty()) throw std::invalid_argument("empty frame");
    cv::Mat resized;
    cv::resize(frame, resized, targetInputSize, 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(resized, outFrame, cv::COLOR_RGBA2RGB);
}

}  // namespace Lumo
