/*
 * Runs a TensorFlow Lite pose network on one RGBA frame at a time and decodes its first two
 * outputs into poses. The constructor chooses an executor, builds the interpreter through it and
 * sizes one input buffer plus a buffer and a Mat per output from the model's tensor infos. Predict
 * refills those same objects on each call, so two calls must not overlap. PredictAsync is Predict
 * run as a job on the executor, with its result or exception handed over through a task.
 */
#include "bodytracking/pose/TrovaPoseDetector.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "bodytracking/pose/CurrentThreadExecutor.h"
#include "bodytracking/pose/DedicatedThreadExecutor.h"
#include "bodytracking/pose/FileUtils.h"
#include "bodytracking/pose/InterpreterUtils.h"
#include "bodytracking/pose/MlBufferProcessUtils.h"
#include "bodytracking/records/GlobalOptions.h"
#include "engine/base/Log.h"

namespace Lumo {

namespace {

constexpr double kInputScale = 0.007843138;  // 1/127.5: values in [-1, 1]
constexpr double kInputOffset = -1;

}  // namespace

// The casts drop fractions just as InputSize() does, so the file chosen and the size frames are
// converted to agree. "mnv1_fuse3_256p" at 256x144 gives "mnv1_fuse3_256p_w256xh144.tflite".
std::string TrovaPoseDetector::ModelFileName(const std::string& modelName, cv::Size2d mlInputSize) {
    return fmt::format("{}_w{}xh{}.tflite", modelName, static_cast<int>(mlInputSize.width),
                       static_cast<int>(mlInputSize.height));
}

TrovaPoseDetector::TrovaPoseDetector(cv::Size2d mlInputSize, ProcessorType processorType, const std::string& modelName)
    : TrovaPoseDetectorBase(mlInputSize) {
    const bool dedicated = GlobalOptions::shared().runGpuPredictionOnDedicatedThread;
    engine::LogInfo(fmt::format("processorType: {}", MlProcessorUtils::ProcessorTypeString(processorType).value_or("")));
    engine::LogInfo(fmt::format("runGpuPredictionOnDedicatedThread: {}", dedicated));
    // Both conditions are needed for a worker thread. In the other cases jobs run inline, so
    // PredictAsync blocks its caller for the whole inference and returns a finished task.
    if (processorType == ProcessorType::GPU && dedicated) {
        engine::LogInfo("Using DedicatedThreadExecutor");
        executor = std::make_shared<DedicatedThreadExecutor>(1);
    } else {
        engine::LogInfo("Using CurrentThreadExecutor");
        executor = std::make_shared<CurrentThreadExecutor>();
    }
    platform::nn::InterpreterOptions options;
    MlProcessorUtils::InitializeInterpreterOptions(options, processorType);

    const std::string path = FileUtils::ModelPath(ModelFileName(modelName, mlInputSize));
    engine::LogInfo("Loading model at: " + path);
    const std::vector<std::uint8_t> bytes = FileUtils::LoadFile(path);

    // Capturing locals by reference works because ExecuteSync returns only after the action has
    // run; a load failure is rethrown here and leaves the constructor.
    executor->ExecuteSync([&] { interpreter = std::make_unique<platform::nn::Interpreter>(bytes, options); });
    InterpreterUtils::LogIOInfo(*interpreter);
    // TensorFlow Lite needs its tensors allocated before Invoke, and the buffers below are sized
    // from the tensor infos read afterwards.
    interpreter->AllocateTensors();
    // Predict indexes output Mats 0 and 1 unchecked, so a model with fewer outputs has to be
    // refused here.
    if (interpreter->GetOutputTensorCount() < 2)
        throw std::runtime_error(fmt::format("pose model {} has {} outputs, needs 2", path, interpreter->GetOutputTensorCount()));

    inputFloatBuffer = MlBufferProcessUtils::CreateBuffer(interpreter->GetInputTensorInfo(0));
    // Index i means the same output tensor in both vectors. Outputs past the second get buffers
    // too and are fetched per frame, though the decoder reads only the first two.
    for (int i = 0; i < interpreter->GetOutputTensorCount(); ++i) {
        const platform::nn::TensorInfo info = interpreter->GetOutputTensorInfo(i);
        outputBuffers.push_back(MlBufferProcessUtils::CreateBuffer(info));
        reusableOutputMats.push_back(MlBufferProcessUtils::CreateMat(info));
    }
}

TrovaPoseDetector::~TrovaPoseDetector() {
    if (executor && interpreter) {
        // Released on the thread that created it.
        try {
            executor->ExecuteSync([this] { interpreter.reset(); });
        } catch (...) {
            // An executor may refuse the job, as a disposed dedicated one does by throwing. The
            // interpreter is then released on the destroying thread, and no exception escapes the
            // destructor, which would terminate the program.
            interpreter.reset();
        }
    }
}

PoseResult TrovaPoseDetector::Predict(const cv::Mat& frame) {
    MlBufferProcessUtils::ConvertRgbaFrameToMobileNetInputFormat(frame, reusableMlInputFrame, InputSize(), kInputScale,
                                                                 kInputOffset);
    if (!MlBufferProcessUtils::ValidateBufferAndMatDimension(inputFloatBuffer, reusableMlInputFrame))
        engine::LogError("Mat and buffer dimension doesn't match.");
    // A size mismatch is only logged above, so the smaller count keeps the copy inside both
    // blocks. A 256x144 Mat with 3 channels counts 110592 floats. One memcpy relies on the Mat's
    // rows lying back to back.
    const std::size_t count = std::min(inputFloatBuffer.size(), reusableMlInputFrame.total() * reusableMlInputFrame.channels());
    std::memcpy(inputFloatBuffer.data(), reusableMlInputFrame.ptr<float>(), count * sizeof(float));
    interpreter->SetInputTensorData(0, inputFloatBuffer);
    interpreter->Invoke();
    for (std::size_t i = 0; i < outputBuffers.size(); ++i) {
        interpreter->GetOutputTensorData(static_cast<int>(i), outputBuffers[i]);
        if (!MlBufferProcessUtils::LoadFloatArrayToMat(outputBuffers[i], reusableOutputMats[i]))
            engine::LogError("Fail to load float array to mat.");
    }
    // The frame's own size, not the network's, is passed so that poses come out in frame pixels.
    return decoder.DecodePose(reusableOutputMats[0], reusableOutputMats[1], cv::Size2d(frame.cols, frame.rows));
}

engine::Task<PoseResult> TrovaPoseDetector::PredictAsync(std::shared_ptr<cv::Mat> frame) {
    engine::CompletionSource<PoseResult> completion;
    // The job shares ownership of the frame but holds a bare pointer to the detector, which must
    // therefore outlive queued jobs. Exceptions are caught inside the job so that they reach
    // whoever awaits the task and not the executor.
    executor->Execute([this, frame, completion]() mutable {
        try {
            completion.SetResult(Predict(*frame));
        } catch (...) {
            completion.SetException(std::current_exception());
        }
    });
    return completion.GetTask();
}

}  // namespace Lumo
