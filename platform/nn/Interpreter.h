#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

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

    // Before AllocateTensors: lets one Invoke run up to `items` inputs side by side (a batch of
    // images through a network made for one), which shares each layer's weights and threads
    // among the items. Tensor infos keep the shape of one item; every item's results equal a run
    // of that item alone. Throws for a model whose tensors do not all start with a batch
    // dimension of 1 or that joins tensors along it.
    void SetMaxBatchSize(int items);
    int MaxBatchSize() const;

    // Idempotent.
    void AllocateTensors();

    // data must hold exactly the tensor's element count (of one item); item < MaxBatchSize.
    void SetInputTensorData(int index, std::span<const float> data);
    void SetInputTensorData(int index, int item, std::span<const float> data);
    // Runs items 0 to items - 1 (1 to MaxBatchSize) on the data last set for them.
    void Invoke(int items = 1);
    void GetOutputTensorData(int index, std::span<float> data) const;
    // The results of `item` from the last Invoke that ran it.
    void GetOutputTensorData(int index, int item, std::span<float> data) const;

    // Threads Invoke uses.
    int ThreadCount() const;

    // Where an Invoke's time goes: one entry per planned step (the operators run as one pass,
    // on our kernels or in one XNNPACK runtime), summed over the Invokes since SetStepTiming(true).
    struct StepTime {
        std::string operators;  // "CONV_2D 1x1 + ADD"; "CONV_2D 1x1 sparse" multiplies only its nonzero weights
        std::string runner;     // "host" or "XNNPACK"
        std::string input, output;  // shapes: "1x56x56x24"
        double flops = 0.0;     // multiply-adds x 2 of its convolutions (zero weights counted), per Invoke of one item
        double milliseconds = 0.0;
        int invokes = 0;
    };
    // After AllocateTensors; off by default (timing each step costs two clock reads a step).
    void SetStepTiming(bool on);
    std::vector<StepTime> StepTimes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::nn
