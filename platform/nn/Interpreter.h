#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/nn/InterpreterOptions.h"
#include "platform/nn/TensorInfo.h"

namespace platform::nn {

// Runs a TensorFlow Lite model (.tflite bytes) on the CPU through XNNPACK.
// Construction reads and checks the whole model (InterpreterError on any fault, naming it);
// AllocateTensors builds the execution plan and the tensor memory; then each Invoke runs the
// network on the data last set with SetInputTensorData, and GetOutputTensorData copies results
// out. Tensor data is float32 in row-major (NHWC) order.
// Not thread-safe: one thread at a time may use an interpreter; Invoke itself may use
// `options.threads` worker threads.
class Interpreter {
public:
    explicit Interpreter(std::span<const std::uint8_t> modelData, const InterpreterOptions& options = {});
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    int GetInputTensorCount() const;
    int GetOutputTensorCount() const;
    TensorInfo GetInputTensorInfo(int index) const;
    TensorInfo GetOutputTensorInfo(int index) const;

    // Before AllocateTensors: computes only these outputs (positions as for GetOutputTensorData).
    // Operators that feed nothing but the other outputs are dropped, so a network's unused heads
    // cost nothing; reading an output left out is an error.
    void ComputeOnlyOutputs(std::span<const int> outputs);

    // Idempotent.
    void AllocateTensors();

    // data must hold exactly the tensor's element count.
    void SetInputTensorData(int index, std::span<const float> data);
    void Invoke();
    void GetOutputTensorData(int index, std::span<float> data) const;

    // Threads Invoke uses.
    int ThreadCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::nn
