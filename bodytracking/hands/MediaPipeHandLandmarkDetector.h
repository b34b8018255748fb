#pragma once

#include <memory>
#include <span>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/hands/HandDetectionConfig.h"
#include "bodytracking/hands/HandPose.h"
#include "platform/nn/Interpreter.h"

namespace Lumo {

// A hand-landmark network ("mlModels/<model>.tflite") on a square RGB region in [0, 1]:
// output 0 holds 21 (x, y, z) or (x, y) landmarks in input pixels, output 1 the hand presence,
// output 2 the handedness, output 3 the metric landmarks in metres. Not thread-safe.
class MediaPipeHandLandmarkDetector {
public:
    enum class Dimension { Two = 0, Three = 1 };
    static constexpr int jointCount = 21;

    Dimension dim = Dimension::Two;
    std::vector<float> inputFloatBuffer;
    cv::Size mlInputSize;
    std::vector<float> output0;
    std::vector<float> output1 = std::vector<float>(1, 0.0f);
    std::vector<float> output2 = std::vector<float>(1, 0.0f);
    std::vector<float> output3;
    std::unique_ptr<platform::nn::Interpreter> interpreter;
    cv::Mat reusableMlInputFrame;

    // A missing model file is logged ("<path> doesn't exist") and leaves the detector without an
    // interpreter; a landmark output of neither 42 nor 63 values, or missing tensors, throw.
    // regionsPerRun: how many regions one network run may take at once (Detect of several).
    MediaPipeHandLandmarkDetector(HandPoseModel model, ProcessorType processorType, int regionsPerRun = 1);

    // frame: the RGBA region image; landmarks in its pixels. Throws std::logic_error without an
    // interpreter and std::invalid_argument for an empty frame.
    HandPose Detect(const cv::Mat& frame);
    // The same for several regions, up to regionsPerRun of them in one network run (their
    // layers share the weights and the threads); the poses in the order of the frames, each as
    // Detect gives it.
    std::vector<HandPose> Detect(std::span<const cv::Mat> frames);
    // From the output arrays. Non-finite outputs are logged and give a pose of confidence 0
    // whose nodes are not detected.
    HandPose DecodeLandmark(cv::Size frameSize) const;

private:
    void SetInput(const cv::Mat& frame, int item);
    void ReadOutputs(int item);
};

}  // namespace Lumo
