#pragma once

#include <memory>
#include <vector>

#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "platform/nn/AltRuntimeWorker.h"

namespace Lumo {

// Pose runner on the engine's alternative neural-network runtime; outputs "output1_8_oc" (node
// heat maps) and "output2_8_oc" (part-affinity fields).
class AltRuntimeTrovaPoseDetector : public TrovaPoseDetectorBase {
public:
    std::unique_ptr<platform::nn::AltRuntimeWorker> mlWorker;
    std::vector<float> inputFloatBuffer;
    cv::Mat reusableNodeMapsMat;
    cv::Mat reusablePafMapsMat;

    // Throws platform::nn::InterpreterError for an unusable model.
    AltRuntimeTrovaPoseDetector(cv::Size2d mlInputSize, const std::vector<std::uint8_t>& model);

    PoseResult Predict(const cv::Mat& frame) override;
    engine::Task<PoseResult> PredictAsync(std::shared_ptr<cv::Mat> frame) override;
    void CleanUp() override;
};

}  // namespace Lumo
