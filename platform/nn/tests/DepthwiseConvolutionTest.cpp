#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <pthreadpool.h>
#include <string>
#include <vector>

#include "platform/nn/DepthwiseConvolution.h"
#include "platform/nn/tests/TestSupport.h"

namespace {

using platform::nn::DepthwiseConvolution;
using platform::nn::testing::Pattern;

constexpr float kNoLimit = std::numeric_limits<float>::infinity();
constexpr float kUnwritten = -777.0f;

struct DepthwiseCase {
    std::size_t images, height, width, channels, kernel, stride;
    std::size_t padTop, padBottom, padLeft, padRight;
    bool bias;
    float low, high;
};

// Odd channel counts (a short last group of 8, groups of 32 and leftovers, more than one block
// of 64), strides 1 and 2, no, even and uneven padding, images narrower than one block of eight
// pixels, one column short of two blocks inside the borders and wider, and two images at once;
// rows of eight and nine columns and rows whose last border block starts inside the blocks
// before it, a 7x7 window, a left padding wider than one block, and a window too large to copy
// (13x13, stride 4: one pixel at a time).
const DepthwiseCase kDepthwiseCases[] = {
    {1, 5, 5, 1, 5, 1, 2, 2, 2, 2, false, -kNoLimit, kNoLimit},
    {1, 7, 7, 13, 5, 1, 2, 2, 2, 2, true, 0.0f, 6.0f},
    {1, 14, 14, 37, 5, 1, 2, 2, 2, 2, true, -kNoLimit, kNoLimit},
    {1, 6, 19, 40, 5, 1, 2, 2, 2, 2, true, -kNoLimit, kNoLimit},
    {2, 9, 21, 72, 5, 2, 1, 2, 2, 1, true, 0.0f, kNoLimit},
    {1, 12, 19, 8, 3, 1, 0, 0, 0, 0, false, -0.5f, 0.5f},
    {1, 10, 11, 5, 3, 2, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    {1, 6, 30, 130, 5, 2, 0, 0, 0, 0, true, -kNoLimit, kNoLimit},
    {1, 4, 3, 3, 5, 1, 2, 2, 2, 2, true, -kNoLimit, kNoLimit},
    {1, 5, 8, 11, 5, 1, 2, 2, 2, 2, true, -kNoLimit, kNoLimit},
    {1, 5, 9, 24, 5, 1, 2, 2, 2, 2, true, -kNoLimit, kNoLimit},
    {1, 6, 23, 33, 5, 1, 2, 2, 2, 2, true, -1.0f, 1.0f},
    {1, 7, 17, 9, 5, 2, 2, 2, 2, 2, true, -kNoLimit, kNoLimit},
    {1, 5, 40, 16, 5, 2, 1, 2, 1, 2, false, -kNoLimit, kNoLimit},
    {1, 9, 20, 19, 7, 1, 3, 3, 3, 3, true, -kNoLimit, kNoLimit},
    {1, 6, 27, 10, 5, 1, 4, 4, 12, 4, true, -kNoLimit, kNoLimit},
    {1, 14, 30, 9, 13, 4, 6, 6, 6, 6, true, -kNoLimit, kNoLimit},
    // 3x3 windows at strides 1 and 2 with odd widths and channel counts, padding on one side at
    // a time (as a folded PAD gives), and an odd number of output rows.
    {1, 13, 17, 21, 3, 1, 1, 1, 1, 1, true, 0.0f, 6.0f},
    {1, 9, 15, 12, 3, 1, 1, 0, 0, 0, true, -kNoLimit, kNoLimit},
    {1, 9, 15, 12, 3, 1, 0, 1, 0, 0, true, -kNoLimit, kNoLimit},
    {1, 9, 15, 12, 3, 1, 0, 0, 1, 0, true, -kNoLimit, kNoLimit},
    {1, 9, 15, 12, 3, 1, 0, 0, 0, 1, true, -kNoLimit, kNoLimit},
    {1, 16, 16, 64, 3, 2, 0, 1, 0, 1, true, -kNoLimit, kNoLimit},
    {1, 15, 23, 27, 3, 2, 1, 1, 1, 1, false, -kNoLimit, kNoLimit},
    {2, 11, 13, 6, 3, 2, 1, 0, 1, 0, true, -kNoLimit, kNoLimit},
    // 5x5 at stride 2 with the padding of TensorFlow's SAME (one before, two after) and its mirror.
    {1, 14, 14, 40, 5, 2, 1, 2, 1, 2, true, -kNoLimit, kNoLimit},
    {1, 13, 19, 44, 5, 2, 2, 1, 2, 1, true, -kNoLimit, kNoLimit},
    // Many channels (more than one task of channel groups, the last one short), a tall image (more
    // than one band of rows), a 1x1 output, and rows too wide for a band's copy on the stack.
    {1, 7, 7, 1155, 5, 1, 2, 2, 2, 2, true, -kNoLimit, kNoLimit},
    {1, 61, 37, 72, 5, 1, 2, 2, 2, 2, true, -kNoLimit, kNoLimit},
    {1, 45, 29, 20, 3, 1, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    {1, 3, 3, 16, 3, 1, 0, 0, 0, 0, true, -kNoLimit, kNoLimit},
    {1, 6, 900, 3, 5, 1, 2, 2, 2, 2, true, -kNoLimit, kNoLimit},
    // Small images split by channels on four threads, two groups to a task, the last one short:
    // 5x5 at stride 2 on two images (of 200 pixels in all), 3x3 at stride 1 (whole pixels) with
    // fewer rows than threads.
    {2, 10, 10, 136, 5, 2, 1, 2, 1, 2, true, 0.0f, 6.0f},
    {1, 7, 7, 264, 3, 1, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    // The camera networks' first depthwise layer.
    {1, 112, 112, 24, 3, 1, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    // Read in place (3x3 at stride 2, at stride 1 on few channels, 5x5 at stride 2 on 64 channels
    // or fewer, 14 output columns or more): odd widths and an odd number of output rows, padding
    // on one side at a time, none, two images, more groups than one task reads (the tasks split
    // evenly), a left padding of two output columns, and a padding so wide that no window lies
    // inside the image's columns.
    {1, 29, 31, 24, 3, 2, 1, 1, 1, 1, true, 0.0f, 6.0f},
    {2, 30, 33, 40, 3, 2, 0, 1, 0, 1, true, -kNoLimit, kNoLimit},
    {1, 15, 31, 32, 3, 2, 0, 0, 0, 0, true, -kNoLimit, kNoLimit},
    {1, 28, 29, 200, 3, 2, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    {1, 20, 35, 16, 3, 1, 1, 0, 0, 0, true, -kNoLimit, kNoLimit},
    {1, 20, 35, 16, 3, 1, 0, 1, 0, 0, true, -kNoLimit, kNoLimit},
    {1, 20, 35, 16, 3, 1, 0, 0, 1, 0, true, -kNoLimit, kNoLimit},
    {1, 20, 35, 16, 3, 1, 0, 0, 0, 1, false, -kNoLimit, kNoLimit},
    {1, 31, 37, 64, 5, 2, 1, 2, 1, 2, true, -kNoLimit, kNoLimit},
    {1, 30, 29, 48, 5, 2, 2, 2, 2, 2, true, -1.0f, 1.0f},
    {1, 17, 40, 8, 5, 2, 4, 0, 4, 3, true, -kNoLimit, kNoLimit},
    {1, 6, 4, 8, 3, 2, 1, 1, 30, 1, true, -kNoLimit, kNoLimit},
    // 3x3 at stride 1 on whole groups of eight channels, read in place pixel by pixel: odd widths
    // (a last block of one to three pixels), padding on one side at a time, two rows of padding at
    // the top, two columns of it on each side (windows from a copy), rows one to three pixels wide
    // (padding on both sides of one block), two images, one output row on four threads (the
    // channels split), more channels than one task takes, and, not whole groups, a copy of bands.
    {1, 11, 13, 48, 3, 1, 1, 1, 1, 1, true, 0.0f, 6.0f},
    {1, 10, 9, 40, 3, 1, 1, 0, 0, 0, true, -kNoLimit, kNoLimit},
    {1, 10, 9, 40, 3, 1, 0, 1, 0, 0, true, -kNoLimit, kNoLimit},
    {1, 10, 9, 40, 3, 1, 0, 0, 1, 0, true, -kNoLimit, kNoLimit},
    {1, 10, 9, 40, 3, 1, 0, 0, 0, 1, false, -kNoLimit, kNoLimit},
    {1, 12, 15, 96, 3, 1, 2, 0, 0, 2, true, -1.0f, 1.0f},
    {1, 6, 10, 32, 3, 1, 1, 1, 2, 2, true, -kNoLimit, kNoLimit},
    {1, 5, 3, 24, 3, 1, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    {1, 4, 1, 16, 3, 1, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    {1, 5, 2, 64, 3, 1, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    {2, 7, 6, 64, 3, 1, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    {1, 3, 8, 200, 3, 1, 0, 0, 1, 1, true, -kNoLimit, kNoLimit},
    {1, 9, 9, 1288, 3, 1, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
    {1, 14, 14, 100, 3, 1, 1, 1, 1, 1, true, -kNoLimit, kNoLimit},
};

DepthwiseConvolution::Shape ShapeOf(const DepthwiseCase& c) {
    DepthwiseConvolution::Shape shape;
    shape.inHeight = c.height;
    shape.inWidth = c.width;
    shape.channels = c.channels;
    shape.kernelHeight = shape.kernelWidth = c.kernel;
    shape.strideH = shape.strideW = c.stride;
    shape.padTop = c.padTop;
    shape.padLeft = c.padLeft;
    shape.outHeight = (c.height + c.padTop + c.padBottom - c.kernel) / c.stride + 1;
    shape.outWidth = (c.width + c.padLeft + c.padRight - c.kernel) / c.stride + 1;
    return shape;
}

std::string LabelOf(const DepthwiseCase& c) {
    return std::to_string(c.height) + "x" + std::to_string(c.width) + "x" + std::to_string(c.channels) + " kernel " +
           std::to_string(c.kernel) + " stride " + std::to_string(c.stride) + " pads " + std::to_string(c.padTop) + "," +
           std::to_string(c.padBottom) + "," + std::to_string(c.padLeft) + "," + std::to_string(c.padRight);
}

TEST(DepthwiseConvolutionTest, BothKernelsMatchTheDirectSumsOnEveryShapeAndThreadCount) {
    const auto pool = platform::nn::testing::MakeThreadPool(4);
    ASSERT_TRUE(pool);
    for (const auto& c : kDepthwiseCases) {
        const DepthwiseConvolution::Shape shape = ShapeOf(c);
        const auto input = Pattern(c.images * c.height * c.width * c.channels, 4);
        const auto weights = Pattern(c.kernel * c.kernel * c.channels, 5);
        const auto bias = Pattern(c.channels, 6);
        const std::size_t outCount = c.images * shape.outHeight * shape.outWidth * c.channels;
        std::vector<double> expected(outCount);
        for (std::size_t n = 0; n < c.images; ++n)
            for (std::size_t y = 0; y < shape.outHeight; ++y)
                for (std::size_t x = 0; x < shape.outWidth; ++x)
                    for (std::size_t ch = 0; ch < c.channels; ++ch) {
                        double sum = c.bias ? bias[ch] : 0.0;
                        for (std::size_t i = 0; i < c.kernel; ++i)
                            for (std::size_t j = 0; j < c.kernel; ++j) {
                                const long iy = static_cast<long>(y * c.stride + i) - static_cast<long>(c.padTop);
                                const long ix = static_cast<long>(x * c.stride + j) - static_cast<long>(c.padLeft);
                                if (iy < 0 || ix < 0 || iy >= static_cast<long>(c.height) || ix >= static_cast<long>(c.width))
                                    continue;
                                sum += static_cast<double>(input[((n * c.height + iy) * c.width + ix) * c.channels + ch]) *
                                       weights[(i * c.kernel + j) * c.channels + ch];
                            }
                        expected[((n * shape.outHeight + y) * shape.outWidth + x) * c.channels + ch] =
                            std::min(std::max(sum, static_cast<double>(c.low)), static_cast<double>(c.high));
                    }
        const std::vector<float> noBias;
        for (auto kernel : {DepthwiseConvolution::Kernel::Best, DepthwiseConvolution::Kernel::Portable}) {
            const DepthwiseConvolution conv(shape, weights, c.bias ? bias : noBias, c.low, c.high, kernel);
            for (pthreadpool* threads : {static_cast<pthreadpool*>(nullptr), pool.get()}) {
                const std::string label =
                    LabelOf(c) + (conv.Vectorized() ? " avx2" : " portable") + (threads ? " 4 threads" : " 1 thread");
                // Values after the output catch a store past its end.
                std::vector<float> output(outCount + 16, kUnwritten);
                conv.Run(threads, input.data(), output.data(), c.images);
                double worst = 0.0;
                for (std::size_t i = 0; i < outCount; ++i) worst = std::max(worst, std::fabs(output[i] - expected[i]));
                EXPECT_LE(worst, 1e-5) << label;
                for (std::size_t i = outCount; i < output.size(); ++i) ASSERT_EQ(output[i], kUnwritten) << label << " at " << i;
            }
        }
    }
}

// The vector kernel's sums are the chains of multiply-adds XNNPACK computes (taps column by column,
// each rounded once, from the bias), so a network's results do not move when a convolution
// changes runtime: every value is the same bits as that chain's.
TEST(DepthwiseConvolutionTest, VectorKernelSumsTheTapsColumnByColumnInOneChainLikeXnnpack) {
    const auto pool = platform::nn::testing::MakeThreadPool(4);
    ASSERT_TRUE(pool);
    for (const auto& c : kDepthwiseCases) {
        const DepthwiseConvolution::Shape shape = ShapeOf(c);
        const auto input = Pattern(c.images * c.height * c.width * c.channels, 7, -2.0f, 2.0f);
        const auto weights = Pattern(c.kernel * c.kernel * c.channels, 8, -1.0f, 1.0f);
        const auto bias = Pattern(c.channels, 9, -1.0f, 1.0f);
        const DepthwiseConvolution conv(shape, weights, bias, c.low, c.high);
        if (!conv.Vectorized()) GTEST_SKIP() << "no AVX2/FMA on this machine";
        const std::size_t outCount = c.images * shape.outHeight * shape.outWidth * c.channels;
        std::vector<float> expected(outCount);
        for (std::size_t n = 0; n < c.images; ++n)
            for (std::size_t y = 0; y < shape.outHeight; ++y)
                for (std::size_t x = 0; x < shape.outWidth; ++x)
                    for (std::size_t ch = 0; ch < c.channels; ++ch) {
                        float sum = bias[ch];
                        for (std::size_t j = 0; j < c.kernel; ++j)
                            for (std::size_t i = 0; i < c.kernel; ++i) {
                                const long iy = static_cast<long>(y * c.stride + i) - static_cast<long>(c.padTop);
                                const long ix = static_cast<long>(x * c.stride + j) - static_cast<long>(c.padLeft);
                                if (iy < 0 || ix < 0 || iy >= static_cast<long>(c.height) || ix >= static_cast<long>(c.width))
                                    continue;
                                sum = std::fma(input[((n * c.height + iy) * c.width + ix) * c.channels + ch],
                                               weights[(i * c.kernel + j) * c.channels + ch], sum);
                            }
                        expected[((n * shape.outHeight + y) * shape.outWidth + x) * c.channels + ch] =
                            std::min(std::max(sum, c.low), c.high);
                    }
        for (pthreadpool* threads : {static_cast<pthreadpool*>(nullptr), pool.get()}) {
            std::vector<float> output(outCount);
            conv.Run(threads, input.data(), output.data(), c.images);
            std::size_t differing = 0, first = outCount;
            for (std::size_t i = 0; i < outCount; ++i)
                if (output[i] != expected[i]) {
                    ++differing;
                    first = std::min(first, i);
                }
            EXPECT_EQ(differing, 0u) << LabelOf(c) << (threads ? " 4 threads" : " 1 thread") << ": first at " << first;
        }
    }
}

}  // namespace
