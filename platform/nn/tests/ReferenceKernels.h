#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::nn::testing {

// Runs a .tflite model with slow, obvious float kernels (double accumulation), reading the
// model file on its own; the yardstick for the interpreter's outputs. Inputs and outputs in
// model order. Throws std::runtime_error for anything it does not know.
std::vector<std::vector<float>> RunReference(std::span<const std::uint8_t> model,
                                             const std::vector<std::vector<float>>& inputs);

}  // namespace platform::nn::testing
