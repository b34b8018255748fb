/*
 * Checks DirectConvolution against sums worked out here in double precision, straight from the
 * definition. Each row of the case table gives a shape, from which the test derives the output
 * size, the data and one set of expected values. Both kernels then run on that data, first on the
 * calling thread alone and then on a pool of four threads, and must agree with the expected values
 * within a small tolerance. Guard values behind the output show whether a kernel stored too far.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <pthreadpool.h>
#include <string>
#include <vector>

#include "platform/nn/DirectConvolution.h"
#include "platform/nn/tests/TestSupport.h"

namespace {

using platform::nn::DirectConvolution;
using platform::nn::testing::Pattern;

// As a limit, infinity leaves every finite sum as it is, so these cases test the convolution
// without a clamp.
constexpr float kDirectNoLimit = std::numeric_limits<float>::infinity();
// A whole number that float holds exactly, so the guard check can compare with equality.
constexpr float kDirectUnwritten = -777.0f;

// The table fills this struct by position, so a field added or moved here must be added or moved
// in every row.
struct DirectCase {
    std::size_t images, height, width, inChannels, outChannels, kernelH, kernelW, stride;
    std::size_t padTop, padBottom, padLeft, padRight;
    bool bias, prelu;
    float low, high;
};

// One to four input channels; output channels of one vector and a short one, three and four
// vectors, a block of 32 and a short one after it, and four blocks with a last of four; strides
// 1 and 2, 3x3, 5x5, 7x7 and a 3x5 window; no (VALID), even (SAME) and uneven padding, padding on
// one side only, a left padding wider than the window (columns with no tap inside), a window
// larger than the image, rows too short for one block of pixels and rows whose pixels inside the
// borders leave some over; two images at once; the first convolutions of the body networks.
const DirectCase kDirectCases[] = {
    {1, 9, 11, 1, 5, 3, 3, 1, 1, 1, 1, 1, true, false, 0.0f, 6.0f},
    {1, 13, 7, 2, 37, 5, 5, 2, 1, 2, 2, 1, true, true, -kDirectNoLimit, kDirectNoLimit},
    {1, 10, 10, 4, 64, 7, 7, 1, 3, 3, 3, 3, false, false, -kDirectNoLimit, kDirectNoLimit},
    {1, 17, 19, 3, 32, 5, 5, 2, 1, 2, 1, 2, true, true, -kDirectNoLimit, kDirectNoLimit},
    {2, 6, 9, 3, 16, 3, 3, 2, 0, 0, 0, 0, true, false, -kDirectNoLimit, kDirectNoLimit},
    {1, 5, 5, 4, 8, 7, 7, 1, 3, 3, 3, 3, true, false, -0.5f, 0.5f},
    {1, 12, 30, 3, 100, 3, 3, 1, 1, 1, 1, 1, true, true, 0.0f, kDirectNoLimit},
    {1, 7, 8, 3, 1, 3, 3, 2, 0, 1, 0, 1, true, false, -kDirectNoLimit, kDirectNoLimit},
    {1, 6, 14, 2, 24, 3, 3, 1, 0, 0, 5, 0, true, false, -kDirectNoLimit, kDirectNoLimit},
    {1, 8, 23, 3, 24, 3, 5, 2, 1, 1, 2, 2, true, true, -1.0f, 1.0f},
    {1, 4, 3, 1, 12, 3, 3, 1, 1, 1, 1, 1, true, false, -kDirectNoLimit, kDirectNoLimit},
    {1, 20, 41, 3, 48, 3, 3, 2, 0, 1, 0, 1, true, false, -kDirectNoLimit, kDirectNoLimit},
    {1, 224, 224, 3, 24, 3, 3, 2, 0, 1, 0, 1, true, true, -kDirectNoLimit, kDirectNoLimit},
    {1, 192, 192, 3, 32, 5, 5, 2, 1, 2, 1, 2, true, true, -kDirectNoLimit, kDirectNoLimit},
};

TEST(DirectConvolutionTest, BothKernelsMatchTheDirectSumsOnEveryShapeAndThreadCount) {
    const auto pool = platform::nn::testing::MakeThreadPool(4);
    ASSERT_TRUE(pool);
    for (const auto& c : kDirectCases) {
        DirectConvolution::Shape shape;
        shape.inHeight = c.height;
        shape.inWidth = c.width;
        shape.inChannels = c.inChannels;
        shape.outChannels = c.outChannels;
        shape.kernelHeight = c.kernelH;
        shape.kernelWidth = c.kernelW;
        shape.strideH = shape.strideW = c.stride;
        shape.padTop = c.padTop;
        shape.padLeft = c.padLeft;
        // Bottom and right padding enter only here, through the output size; the shape itself
        // carries just top and left. Height 13 with padding 1 and 2, a window of 5 and stride 2
        // gives (13 + 3 - 5) / 2 + 1 = 6 rows. The arithmetic is unsigned, so a case's padded size
        // must be no smaller than its window.
        shape.outHeight = (c.height + c.padTop + c.padBottom - c.kernelH) / c.stride + 1;
        shape.outWidth = (c.width + c.padLeft + c.padRight - c.kernelW) / c.stride + 1;
        // Weights per output channel: the weights are laid out by output channel, then window row,
        // window column and input channel.
        const std::size_t taps = c.kernelH * c.kernelW * c.inChannels;
        const auto input = Pattern(c.images * c.height * c.width * c.inChannels, 7);
        const auto weights = Pattern(c.outChannels * taps, 8);
        const auto bias = Pattern(c.outChannels, 9);
        const auto slope = Pattern(c.outChannels, 10, 0.05f, 0.5f);
        const std::size_t outCount = c.images * shape.outHeight * shape.outWidth * c.outChannels;
        std::vector<double> expected(outCount);
        for (std::size_t n = 0; n < c.images; ++n)
            for (std::size_t y = 0; y < shape.outHeight; ++y)
                for (std::size_t x = 0; x < shape.outWidth; ++x)
                    for (std::size_t o = 0; o < c.outChannels; ++o) {
                        double sum = c.bias ? bias[o] : 0.0;
                        for (std::size_t i = 0; i < c.kernelH; ++i)
                            for (std::size_t j = 0; j < c.kernelW; ++j) {
                                // Signed, so that a tap in the padding gets a negative position: y
                                // = 0, i = 0 and padTop = 1 give row -1.
                                const long iy = static_cast<long>(y * c.stride + i) - static_cast<long>(c.padTop);
                                const long ix = static_cast<long>(x * c.stride + j) - static_cast<long>(c.padLeft);
                                // Skipping a tap outside the image equals padding with zeros. With
                                // a window 3 wide and a left padding of 5, output column 0 has
                                // taps at columns -5 to -3 only, so its result is the bias alone,
                                // clamped.
                                if (iy < 0 || ix < 0 || iy >= static_cast<long>(c.height) || ix >= static_cast<long>(c.width))
                                    continue;
                                for (std::size_t ch = 0; ch < c.inChannels; ++ch)
                                    sum += static_cast<double>(input[((n * c.height + iy) * c.width + ix) * c.inChannels + ch]) *
                                           weights[((o * c.kernelH + i) * c.kernelW + j) * c.inChannels + ch];
                            }
                        double value = std::min(std::max(sum, static_cast<double>(c.low)), static_cast<double>(c.high));
                        // The clamp comes before the slope, and the order shows in the result:
                        // with limits -1 and 1 and slope 0.25, a sum of -3 becomes -1 and then
                        // -0.25, while the other order would give -0.75. Where the lower limit is
                        // 0, the slope has nothing left to act on.
                        if (c.prelu && value < 0.0) value *= slope[o];
                        expected[((n * shape.outHeight + y) * shape.outWidth + x) * c.outChannels + o] = value;
                    }
        // An empty vector tells the convolution that there is no bias, or no PRELU.
        const std::vector<float> none;
        for (auto kernel : {DirectConvolution::Kernel::Best, DirectConvolution::Kernel::Portable}) {
            // Built once per kernel and run with both thread settings, so the second Run also
            // shows that the first left the convolution usable.
            const DirectConvolution conv(shape, weights, c.bias ? bias : none, c.low, c.high, c.prelu ? slope : none, kernel);
            for (pthreadpool* threads : {static_cast<pthreadpool*>(nullptr), pool.get()}) {
                // The label asks Vectorized() instead of naming the requested kernel, so a failure
                // reports the one that ran.
                const std::string label = std::to_string(c.height) + "x" + std::to_string(c.width) + "x" +
                                          std::to_string(c.inChannels) + " -> " + std::to_string(c.outChannels) + " kernel " +
                                          std::to_string(c.kernelH) + "x" + std::to_string(c.kernelW) + " stride " +
                                          std::to_string(c.stride) + (conv.Vectorized() ? " avx2" : " portable") +
                                          (threads ? " 4 threads" : " 1 thread");
                // Values after the output catch a store past its end.
                std::vector<float> output(outCount + 16, kDirectUnwritten);
                conv.Run(threads, input.data(), output.data(), c.images);
                double worst = 0.0;
                for (std::size_t i = 0; i < outCount; ++i) {
                    const double error = std::fabs(output[i] - expected[i]);
                    if (!(error <= worst)) worst = error;  // a NaN stays
                }
                EXPECT_LE(worst, 1e-5) << label;
                // The first overwritten guard ends the test, while a sum out of tolerance is
                // reported and the remaining cases still run.
                for (std::size_t i = outCount; i < output.size(); ++i) ASSERT_EQ(output[i], kDirectUnwritten) << label << " at " << i;
            }
        }
    }
}

}  // namespace
