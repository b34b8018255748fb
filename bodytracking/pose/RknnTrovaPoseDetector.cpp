/*
 * Runs a pose network through an IRknn runtime and hands its first two output maps to the shared
 * decoder. The constructor loads the model and sizes one input buffer plus a float buffer and a
 * matrix per output; Predict then reuses them for each frame: convert, copy in, run, copy out,
 * decode. Since these buffers belong to the object, two predictions on one instance must not
 * overlap.
 */
#include "bodytracking/pose/RknnTrovaPoseDetector.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "bodytracking/pose/FileUtils.h"
#include "bodytracking/pose/MlBufferProcessUtils.h"
#include "engine/base/Log.h"
#include "platform/nn/CpuRknn.h"

namespace Lumo {

std::string RknnTrovaPoseDetector::ModelFileName(const std::string& modelName, cv::Size2d mlInputSize) {
    return fmt::format("{}_w{}xh{}.rknn", modelName, static_cast<int>(mlInputSize.width),
                       static_cast<int>(mlInputSize.height));
}

RknnTrovaPoseDetector::RknnTrovaPoseDetector(cv::Size2d mlInputSize, const std::string& modelName,
                                             std::unique_ptr<platform::nn::IRknn> rknn)
    : TrovaPoseDetectorBase(mlInputSize), rknn_(rknn ? std::move(rknn) : std::make_unique<platform::nn::CpuRknn>()) {
    const std::string path = FileUtils::ModelPath(ModelFileName(modelName, mlInputSize));
    const std::vector<std::uint8_t> bytes = FileUtils::LoadFile(path);
    if (bytes.empty()) throw std::runtime_error(path + " doesn't exist");
    rknn_->Init(bytes.data(), static_cast<std::int32_t>(bytes.size()), outputCount);
    // Predict uses outputs 0 and 1 without a check of its own, so a model with fewer is rejected
    // here.
    if (outputCount < 2) throw std::runtime_error(fmt::format("{} has {} outputs, needs 2", path, outputCount));
    const cv::Size size = InputSize();
    inputByteBuffer = MlBufferProcessUtils::CreateBuffer<std::uint8_t>(size.height, size.width, 3);
    for (std::int32_t i = 0; i < outputCount; ++i) {
        std::int32_t h = 0, w = 0, c = 0;
        rknn_->GetOutputSize(i, h, w, c);
        outputBuffers.push_back(MlBufferProcessUtils::CreateBuffer<float>(h, w, c));
        reusableOutputMats.push_back(MlBufferProcessUtils::CreateMat(h, w, c));
    }
}

PoseResult RknnTrovaPoseDetector::Predict(const cv::Mat& frame) {
    MlBufferProcessUtils::ConvertRgbaFrameToRknnInputFormat(frame, reusableMlInputFrame, InputSize());
    // The smaller of the two sizes bounds the copy, so a size mismatch cannot write past the input
    // buffer.
    const std::size_t count = std::min(inputByteBuffer.size(), reusableMlInputFrame.total() * reusableMlInputFrame.channels());
    std::memcpy(inputByteBuffer.data(), reusableMlInputFrame.data, count);
    rknn_->Process(inputByteBuffer.data(), outputBuffers[0].data(), outputBuffers[1].data());
    for (std::size_t i = 0; i < outputBuffers.size(); ++i)
        if (!MlBufferProcessUtils::LoadFloatArrayToMat(outputBuffers[i], reusableOutputMats[i]))
            engine::LogError("Fail to load float array to mat.");
    return decoder.DecodePose(reusableOutputMats[0], reusableOutputMats[1], cv::Size2d(frame.cols, frame.rows));
}

engine::Task<PoseResult> RknnTrovaPoseDetector::PredictAsync(std::shared_ptr<cv::Mat> frame) {
    // The prediction runs inside the coroutine body without suspending; the by-value pointer keeps
    // the frame alive meanwhile.
    co_return Predict(*frame);
}

}  // namespace Lumo
