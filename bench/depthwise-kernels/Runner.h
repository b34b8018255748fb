// One build of the depthwise kernel behind a plain interface, so that two builds of it (each
// compiled in a namespace of its own) run side by side in one process.
#pragma once

#include <cstddef>
#include <memory>

struct pthreadpool;

struct DepthwiseCall {
    std::size_t height, width, channels, kernel, stride;  // TensorFlow's SAME padding
    std::size_t outHeight, outWidth, padTop, padLeft;
};

class DepthwiseRunner {
public:
    virtual ~DepthwiseRunner() = default;
    virtual void Run(pthreadpool* pool, const float* input, float* output) const = 0;
};

// weights: kernel x kernel x channels; bias: channels; the output clamped to [0, 6].
std::unique_ptr<DepthwiseRunner> MakeFirst(const DepthwiseCall& call, const float* weights, const float* bias);
std::unique_ptr<DepthwiseRunner> MakeSecond(const DepthwiseCall& call, const float* weights, const float* bias);
