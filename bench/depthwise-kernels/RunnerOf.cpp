// Compiled once per build of the kernel: RUNNER_MAKE names the factory, and the kernel's
// namespace is renamed on the command line so that the two builds link together.
#include <pthreadpool.h>

#include <span>

#include "Runner.h"
#include "platform/nn/DepthwiseConvolution.h"

namespace {

class Runner : public DepthwiseRunner {
public:
    Runner(const platform::nn::DepthwiseConvolution::Shape& shape, std::span<const float> weights, std::span<const float> bias)
        : conv_(shape, weights, bias, 0.0f, 6.0f) {}
    void Run(pthreadpool* pool, const float* input, float* output) const override {
        conv_.Run(pool, input, output, 1, PTHREADPOOL_FLAG_DISABLE_DENORMALS);
    }

private:
    platform::nn::DepthwiseConvolution conv_;
};

}  // namespace

std::unique_ptr<DepthwiseRunner> RUNNER_MAKE(const DepthwiseCall& call, const float* weights, const float* bias) {
    platform::nn::DepthwiseConvolution::Shape shape;
    shape.inHeight = call.height;
    shape.inWidth = call.width;
    shape.channels = call.channels;
    shape.kernelHeight = shape.kernelWidth = call.kernel;
    shape.strideH = shape.strideW = call.stride;
    shape.padTop = call.padTop;
    shape.padLeft = call.padLeft;
    shape.outHeight = call.outHeight;
    shape.outWidth = call.outWidth;
    const std::size_t taps = call.kernel * call.kernel * call.channels;
    return std::make_unique<Runner>(shape, std::span<const float>(weights, taps), std::span<const float>(bias, call.channels));
}
