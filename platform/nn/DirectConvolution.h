#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct pthreadpool;

namespace platform::nn {

// A dense convolution (no groups, no dilation) of an NHWC image with few input channels, zero
// padding around the input read as zeros:
//   output[y][x][o] = prelu(clamp(bias[o] + sum over i, j, c of input[y*strideH - padTop + i]
//                                 [x*strideW - padLeft + j][c] * weights[o][i][j][c])).
// The taps are summed row by row, then column, then channel, as XNNPACK's matrix kernels sum them.
// On AVX2/FMA several output pixels by up to 32 output channels at a time, each input value
// broadcast once for all the channels; a portable kernel computes the same sums elsewhere. Run
// splits rows and channel blocks over the pool's threads.
class DirectConvolution {
public:
    enum class Kernel { Best, Portable };

    struct Shape {
        std::size_t inHeight = 0, inWidth = 0, inChannels = 0, outChannels = 0;
        std::size_t kernelHeight = 0, kernelWidth = 0;
        std::size_t strideH = 1, strideW = 1;
        std::size_t padTop = 0, padLeft = 0;
        std::size_t outHeight = 0, outWidth = 0;
    };

    // weights: outChannels x kernelHeight x kernelWidth x inChannels; bias: outChannels values or
    // empty; slope: outChannels values (PRELU after the clamp: x with the sign bit set becomes
    // slope x) or empty.
    DirectConvolution(const Shape& shape, std::span<const float> weights, std::span<const float> bias, float outputMin,
                      float outputMax, std::span<const float> slope = {}, Kernel kernel = Kernel::Best);

    const Shape& GetShape() const { return shape_; }
    bool Vectorized() const { return vectorized_; }

    // `images` images one after another; pool may be null (this thread alone); flags are pthreadpool's.
    void Run(pthreadpool* pool, const float* input, float* output, std::size_t images, std::uint32_t flags = 0) const;

private:
    struct Task;
    static void RunTask(void* context, std::size_t row, std::size_t block);

    Shape shape_;
    float outputMin_, outputMax_;
    bool prelu_;
    bool vectorized_;
    std::size_t blocks_;  // of up to 32 output channels
    // Per block: bias, slope, then taps x channels of weights, each a row of the block's channels
    // rounded up to 8 (zeros past outChannels); blockOffset_ by block.
    std::vector<float> packed_;
    std::vector<std::size_t> blockOffset_;
};

}  // namespace platform::nn
