#pragma once

#include <cstdint>

namespace platform::nn {

// The calls made to the device's neural-processing-unit library "rknn". Failures throw.
class IRknn {
public:
    virtual ~IRknn() = default;

    // outputCount holds the number of outputs the caller expects on entry and the model's number
    // of outputs afterwards.
    virtual void Init(const std::uint8_t* modelData, std::int32_t modelSize, std::int32_t& outputCount) = 0;
    virtual void GetOutputSize(std::int32_t index, std::int32_t& height, std::int32_t& width,
                               std::int32_t& channels) const = 0;
    // input: height x width x 3 RGB bytes of the model's input size. Writes outputs 0 and 1 as
    // floats, height x width x channels each (GetOutputSize).
    virtual void Process(const std::uint8_t* input, float* nodesOutput, float* edgesOutput) = 0;
};

}  // namespace platform::nn
