/*
 * Turns a camera frame into a pose with one synchronous network run. Predict converts the frame
 * into a matrix, flattens that into a float tensor, executes the worker, then copies the two named
 * outputs into matrices for the decoder. These matrices and the float buffer are members reused
 * from call to call, so each run overwrites the previous run's data and two runs must not overlap
 * on one detector.
 */
#include "bodytracking/pose/AltRuntimeTrovaPoseDetector.h"

#include <cstring>
#include <stdexcept>

#include "bodytracking/pose/MlBufferProcessUtils.h"
#include "engine/base/Log.h"

namespace Lumo {

namespace {

constexpr const char* kNodeOutput = "output1_8_oc";
constexpr const char* kPafOutput = "output2_8_oc";

void LoadTensor(const platform::nn::AltRuntimeTensor& tensor, cv::Mat& mat) {
    // A matrix that already fits the tensor is kept, so allocation happens on the first run or
    // when the output shape changes.
    if (mat.rows != tensor.height || mat.cols != tensor.width || mat.channels() != tensor.channels || mat.depth() != CV_32F)
        mat = MlBufferProcessUtils::CreateMat(tensor.height, tensor.width, tensor.channels);
    if (mat.rows != tensor.height || mat.cols != tensor.width || mat.channels() != tensor.channels) {
        engine::LogError("Can't load tensor data because mat dimension is different with tensor.");
        return;
    }
    if (!MlBufferProcessUtils::LoadFloatArrayToMat(tensor.data, mat))
        engine::LogError("Can't load tensor data because mat dimension is different with data array.");
}

}  // namespace

AltRuntimeTrovaPoseDetector::AltRuntimeTrovaPoseDetector(cv::Size2d mlInputSize, const std::vector<std::uint8_t>& model)
    : TrovaPoseDetectorBase(mlInputSize),
      mlWorker(std::make_unique<platform::nn::AltRuntimeWorker>(model, platform::nn::AltRuntimeWorker::Kind::PrecompiledCompute,
                                                                std::vector<std::string>{kNodeOutput, kPafOutput})) {}

PoseResult AltRuntimeTrovaPoseDetector::Predict(const cv::Mat& frame) {
    if (!mlWorker || mlWorker->IsDisposed()) throw std::logic_error("AltRuntimeTrovaPoseDetector: worker disposed");
    // Scale and offset map 8-bit values to about -1..1: 0 gives -1, and 255 * 0.007843138 - 1
    // gives about 1.
    MlBufferProcessUtils::ConvertRgbaFrameToMobileNetInputFormat(frame, reusableMlInputFrame, InputSize(), 0.007843138, -1);
    const std::size_t count = reusableMlInputFrame.total() * reusableMlInputFrame.channels();
    if (inputFloatBuffer.size() != count) inputFloatBuffer.assign(count, 0);
    std::memcpy(inputFloatBuffer.data(), reusableMlInputFrame.ptr<float>(), count * sizeof(float));
    platform::nn::AltRuntimeTensor input{1, reusableMlInputFrame.rows, reusableMlInputFrame.cols,
                                         reusableMlInputFrame.channels(), inputFloatBuffer};
    mlWorker->Execute(input);
    LoadTensor(mlWorker->PeekOutput(kNodeOutput), reusableNodeMapsMat);
    LoadTensor(mlWorker->PeekOutput(kPafOutput), reusablePafMapsMat);
    input.data.clear();
    return decoder.DecodePose(reusableNodeMapsMat, reusablePafMapsMat, cv::Size2d(frame.cols, frame.rows));
}

engine::Task<PoseResult> AltRuntimeTrovaPoseDetector::PredictAsync(std::shared_ptr<cv::Mat> frame) {
    // The by-value shared_ptr lives in the coroutine's frame and keeps the image alive while
    // Predict runs.
    co_return Predict(*frame);
}

void AltRuntimeTrovaPoseDetector::CleanUp() {
    engine::LogInfo("AltRuntimeTrovaPoseDetector: disposing the worker");
    if (mlWorker) mlWorker->Dispose();
}

}  // namespace Lumo
