#pragma once

#include <memory>
#include <vector>

#include "platform/nn/IRknn.h"
#include "platform/nn/Interpreter.h"

namespace platform::nn {

// Stand-in for "rknn" where no neural-processing unit exists: the model bytes are a TensorFlow
// Lite model with one [1, H, W, 3] input and at least two [1, h, w, c] outputs, run on the CPU.
// Input bytes are mapped as the TensorFlow Lite pose runner maps them (v / 127.5 - 1), so a
// pose model gives the same maps either way. A model that cannot be read or has other tensors
// makes Init throw InterpreterError.
class CpuRknn : public IRknn {
public:
    explicit CpuRknn(InterpreterOptions options = {});

    void Init(const std::uint8_t* modelData, std::int32_t modelSize, std::int32_t& outputCount) override;
    void GetOutputSize(std::int32_t index, std::int32_t& height, std::int32_t& width,
                       std::int32_t& channels) const override;
    void Process(const std::uint8_t* input, float* nodesOutput, float* edgesOutput) override;

private:
    InterpreterOptions options_;
    std::unique_ptr<Interpreter> interpreter_;
    std::vector<float> input_;
};

}  // namespace platform::nn
