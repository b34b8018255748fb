#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bodytracking/pose/Executor.h"
#include "bodytracking/pose/MlProcessorUtils.h"
#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "platform/nn/Interpreter.h"

namespace Lumo {

// TensorFlow Lite runner of the pose network ("mlModels/{model}_w{W}xh{H}.tflite"). Output 0
// holds the node heat maps, output 1 the part-affinity fields.
class TrovaPoseDetector : public TrovaPoseDetectorBase {
public:
    std::vector<float> inputFloatBuffer;
    std::vector<std::vector<float>> outputBuffers;
    std::vector<cv::Mat> reusableOutputMats;
    std::shared_ptr<Executor> executor;
    std::unique_ptr<platform::nn::Interpreter> interpreter;

    // Throws when the model cannot be read or run (platform::nn::InterpreterError) or has fewer
    // than two outputs (std::runtime_error).
    TrovaPoseDetector(cv::Size2d mlInputSize, ProcessorType processorType, const std::string& modelName);
    ~TrovaPoseDetector() override;

    static std::string ModelFileName(const std::string& modelName, cv::Size2d mlInputSize);

    PoseResult Predict(const cv::Mat& frame) override;
    // Runs Predict on the executor; completes on the thread that ran it.
    engine::Task<PoseResult> PredictAsync(std::shared_ptr<cv::Mat> frame) override;
    void CleanUp() override {}
};

}  // namespace Lumo
