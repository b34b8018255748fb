#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "platform/nn/IRknn.h"

namespace Lumo {

// Pose runner on the device's neural-processing unit ("mlModels/{model}_w{W}xh{H}.rknn").
class RknnTrovaPoseDetector : public TrovaPoseDetectorBase {
public:
    std::vector<std::uint8_t> inputByteBuffer;
    std::vector<std::vector<float>> outputBuffers;
    std::vector<cv::Mat> reusableOutputMats;
    std::int32_t outputCount = 2;

    // rknn defaults to the CPU stand-in. Throws when the model cannot be read or initialised or
    // has fewer than two outputs.
    RknnTrovaPoseDetector(cv::Size2d mlInputSize, const std::string& modelName,
                          std::unique_ptr<platform::nn::IRknn> rknn = nullptr);

    static std::string ModelFileName(const std::string& modelName, cv::Size2d mlInputSize);

    PoseResult Predict(const cv::Mat& frame) override;
    engine::Task<PoseResult> PredictAsync(std::shared_ptr<cv::Mat> frame) override;
    void CleanUp() override {}

private:
    std::unique_ptr<platform::nn::IRknn> rknn_;
};

}  // namespace Lumo
