#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct pthreadpool;

namespace platform::nn {

// A depthwise convolution (one filter per channel, multiplier 1, no dilation) over NHWC images,
// with zero padding around the input:
//   output[y][x][c] = clamp(bias[c] + sum over the window of input[y*strideH - padTop + i]
//                                        [x*strideW - padLeft + j][c] * weights[i][j][c]).
// On AVX2/FMA each task copies a band of input rows of eight channels with its padding and slides
// the window over it, two output rows by four pixels at a time (four by two for 5x5 windows at
// stride 1: eight independent sums either way); where the copy would cost more than it saves (3x3
// windows at stride 2, 5x5 windows at stride 2 on few channels) the window reads the image in
// place and only the pixels whose windows reach into the padding come from small copies. 3x3
// windows at stride 1 read the image in place pixel by pixel, every channel of a block of output
// pixels before the next block, with rows and columns of padding taken as zeros. A portable
// kernel computes the same sums elsewhere. Run splits bands (rows, for the portable kernel) and
// channel groups over the pool's threads; on small images, channels only, as the 1x1 kernel
// splits them (see PlanBands).
class DepthwiseConvolution {
public:
    enum class Kernel { Best, Portable };

    struct Shape {
        std::size_t inHeight = 0, inWidth = 0, channels = 0;
        std::size_t kernelHeight = 0, kernelWidth = 0;
        std::size_t strideH = 1, strideW = 1;
        std::size_t padTop = 0, padLeft = 0;
        std::size_t outHeight = 0, outWidth = 0;
    };

    // weights: kernelHeight x kernelWidth x channels; bias: channels values or empty.
    DepthwiseConvolution(const Shape& shape, std::span<const float> weights, std::span<const float> bias, float outputMin,
                         float outputMax, Kernel kernel = Kernel::Best);

    const Shape& GetShape() const { return shape_; }
    bool Vectorized() const { return vectorized_; }

    // `images` images one after another; pool may be null (this thread alone).
    void Run(pthreadpool* pool, const float* input, float* output, std::size_t images, std::uint32_t flags = 0) const;

private:
    struct Task;
    static void RunTask(void* context, std::size_t row, std::size_t block);
    struct Bands {
        std::size_t rows = 1, groupsPerTask = 1;  // output rows and groups of eight channels per task
    };
    Bands PlanBands(std::size_t threads, std::size_t images) const;

    Shape shape_;
    std::size_t paddedChannels_;  // channels rounded up to 8
    float outputMin_, outputMax_;
    bool vectorized_;
    bool inPlace_ = false;  // the vector kernel reads the image in place (see the constructor)
    std::vector<float> weights_;  // by group of 8 channels: kernelHeight x kernelWidth x 8 (zeros past channels)
    std::vector<float> bias_;     // paddedChannels
};

}  // namespace platform::nn
