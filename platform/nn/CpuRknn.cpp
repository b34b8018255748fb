/*
 * Runs an image model on the CPU through Interpreter: bytes in, two float outputs back. Init must
 * come first; it checks the model's shapes once, so that the later calls can rely on them. The
 * caller then asks GetOutputSize how large its buffers must be and hands them to Process, which
 * scales the image, runs the model and fills them.
 */
#include "platform/nn/CpuRknn.h"

#include <fmt/format.h>
#include <span>

#include "platform/nn/InterpreterError.h"

namespace platform::nn {

CpuRknn::CpuRknn(InterpreterOptions options) : options_(options) {}

void CpuRknn::Init(const std::uint8_t* modelData, std::int32_t modelSize, std::int32_t& outputCount) {
    if (!modelData || modelSize <= 0) throw InterpreterError("rknn: no model data");
    // Built in a local variable and moved into interpreter_ only after all checks, so a refused
    // model leaves the one loaded before in place.
    auto interpreter = std::make_unique<Interpreter>(
        std::span<const std::uint8_t>(modelData, static_cast<size_t>(modelSize)), options_);
    const TensorInfo input = interpreter->GetInputTensorInfo(0);  // every model has an input
    if (interpreter->GetInputTensorCount() != 1 || input.shape.size() != 4 || input.shape[0] != 1 || input.shape[3] != 3)
        throw InterpreterError("rknn: the model needs one [1, height, width, 3] input, not " + input.ToString());
    // Process fills outputs 0 and 1. Further outputs are allowed and counted, but Process does not
    // return them.
    if (interpreter->GetOutputTensorCount() < 2)
        throw InterpreterError(
            fmt::format("rknn: the model has {} outputs, at least 2 are needed", interpreter->GetOutputTensorCount()));
    for (int i = 0; i < interpreter->GetOutputTensorCount(); ++i) {
        const TensorInfo output = interpreter->GetOutputTensorInfo(i);
        // GetOutputSize reads shape[1] to shape[3] without a check and relies on this one.
        if (output.shape.size() != 4 || output.shape[0] != 1)
            throw InterpreterError(fmt::format("rknn: output {} is not [1, height, width, channels]: {}", i,
                                               output.ToString()));
    }
    interpreter->AllocateTensors();
    // Its size also tells Process how many bytes to read: a 192 x 256 input gives 147456 values.
    input_.assign(static_cast<size_t>(input.shape[1]) * input.shape[2] * 3, 0.0f);
    interpreter_ = std::move(interpreter);
    outputCount = interpreter_->GetOutputTensorCount();
}

void CpuRknn::GetOutputSize(std::int32_t index, std::int32_t& height, std::int32_t& width,
                            std::int32_t& channels) const {
    if (!interpreter_) throw InterpreterError("rknn: GetOutputSize called before Init");
    const TensorInfo output = interpreter_->GetOutputTensorInfo(index);
    height = output.shape[1];
    width = output.shape[2];
    channels = output.shape[3];
}

// The pointers carry no lengths. The input must hold height x width x 3 bytes, and each output
// buffer the product of the three sizes that GetOutputSize gives for index 0 and 1.
void CpuRknn::Process(const std::uint8_t* input, float* nodesOutput, float* edgesOutput) {
    if (!interpreter_) throw InterpreterError("rknn: Process called before Init");
    // Maps bytes to about -1 to 1: 0 becomes -1, 128 about 0.004 and 255 about 1.
    for (size_t i = 0; i < input_.size(); ++i) input_[i] = static_cast<float>(input[i]) * 0.007843138f - 1.0f;
    interpreter_->SetInputTensorData(0, input_);
    interpreter_->Invoke();
    // Outputs are matched by position, not by name: the model's output 0 goes to the nodes and
    // output 1 to the edges.
    float* outputs[] = {nodesOutput, edgesOutput};
    for (int i = 0; i < 2; ++i) {
        std::int32_t h, w, c;
        GetOutputSize(i, h, w, c);
        interpreter_->GetOutputTensorData(i, std::span<float>(outputs[i], static_cast<size_t>(h) * w * c));
    }
}

}  // namespace platform::nn
