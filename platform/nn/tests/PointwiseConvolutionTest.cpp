#include <gtest/gtest.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <pthreadpool.h>
#include <string>
#include <vector>

#include "platform/nn/PointwiseConvolution.h"
#include "platform/nn/tests/TestSupport.h"

namespace {

using platform::nn::PointwiseConvolution;
using platform::nn::testing::Pattern;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kGuard = 12345.0f;

#if defined(__x86_64__)
__attribute__((target("f16c"))) float AsHalf(float value) { return _cvtsh_ss(_cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT)); }
#endif

struct PointwiseCase {
    std::size_t rows, in, out;
    bool bias;
    float low, high;
};

// Rows around the kernel's block of six (every remainder), channel counts around its panel of 16
// (odd ones, last panels of 8 or fewer), depths from one to more than a chunk's worth, weights
// large enough that each panel fetches the next ahead, with and without clamping. Last panels of
// 8 or fewer run twelve rows at a time: row counts of one, two and more such blocks with every
// kind of remainder. Weights past the level-2 cache (over 512 KB) take larger chunks of rows,
// spread evenly and split again for four threads: 64 rows 1632 deep, 49 rows with a last panel
// of eight. Channels ending 1 to 8 past a panel of 16 (17 to 24, 40, 56) end in a panel of 24,
// four rows at a time: 20 and 23 end inside its second and third vectors.
const PointwiseCase kPointwiseCases[] = {
    {1, 1, 1, false, -kInf, kInf},     {5, 3, 7, true, -kInf, kInf},       {6, 17, 16, true, 0.0f, 6.0f},
    {7, 16, 17, false, 0.0f, kInf},    {13, 24, 15, true, -0.5f, 0.5f},    {49, 9, 33, true, -kInf, kInf},
    {8, 11, 24, true, -kInf, kInf},    {9, 7, 40, false, 0.0f, 6.0f},
    {100, 5, 8, true, 0.0f, kInf},     {61, 2304, 9, true, -kInf, kInf},   {3136, 24, 48, true, 0.0f, 6.0f},
    {49, 192, 400, true, 0.0f, 6.0f},  {25, 320, 233, false, -kInf, kInf},
    {12, 20, 8, true, -kInf, kInf},    {23, 9, 5, true, 0.0f, 6.0f},       {24, 144, 24, true, -kInf, kInf},
    {30, 7, 40, false, -0.5f, 0.5f},   {37, 33, 3, true, -kInf, kInf},     {785, 40, 56, true, 0.0f, 6.0f},
    {64, 1632, 96, true, 0.0f, 6.0f},  {49, 1152, 120, true, -kInf, kInf},
    {5, 13, 20, true, -0.5f, 0.5f},    {3, 30, 23, false, -kInf, kInf},   {51, 144, 21, true, 0.0f, 6.0f},
};

// The weights both ways the kernel packs them: as given (floats), and rounded to IEEE halves, as
// the networks store theirs, which the vector kernel then packs as halves.
std::vector<std::vector<float>> BothWeightKinds(std::vector<float> weights) {
    std::vector<std::vector<float>> kinds{weights};
#if defined(__x86_64__)
    if (__builtin_cpu_supports("f16c")) {
        for (float& w : weights) w = AsHalf(w);
        kinds.push_back(std::move(weights));
    }
#endif
    return kinds;
}

// One run's output (kGuard-filled past the results) against the direct sums, within the rounding
// of `depth` products; the guards catch a store past the last row or channel. The run on one
// thread is kept in `single`: however the rows are split over threads, each result is the same
// sum in the same order, so the pooled run must match it bit for bit.
void CheckOutput(const std::vector<float>& output, const std::vector<double>& expected, std::size_t depth,
                 const std::string& label, bool pooled, std::vector<float>& single) {
    double worst = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::fabs(output[i] - expected[i]));
    EXPECT_LE(worst, 1e-4 * std::sqrt(static_cast<double>(depth))) << label;
    for (std::size_t i = expected.size(); i < output.size(); ++i) ASSERT_EQ(output[i], kGuard) << label << " at " << i;
    if (!pooled) single = output;
    else EXPECT_EQ(output, single) << label;
}

std::vector<double> Expected(const PointwiseCase& c, const std::vector<float>& input, const std::vector<float>& weights,
                             const std::vector<float>& bias) {
    std::vector<double> out(c.rows * c.out);
    for (std::size_t r = 0; r < c.rows; ++r)
        for (std::size_t o = 0; o < c.out; ++o) {
            double sum = c.bias ? bias[o] : 0.0;
            for (std::size_t i = 0; i < c.in; ++i) sum += static_cast<double>(input[r * c.in + i]) * weights[o * c.in + i];
            out[r * c.out + o] = std::min(std::max(sum, static_cast<double>(c.low)), static_cast<double>(c.high));
        }
    return out;
}

TEST(PointwiseConvolutionTest, BothKernelsMatchTheDirectSumsOnEveryShapeAndThreadCount) {
    const auto pool = platform::nn::testing::MakeThreadPool(4);
    ASSERT_TRUE(pool);
    for (const auto& c : kPointwiseCases) {
        const auto input = Pattern(c.rows * c.in, 1);
        const auto bias = Pattern(c.out, 3);
        const std::vector<float> noBias;
        for (const auto& weights : BothWeightKinds(Pattern(c.out * c.in, 2))) {
            const auto expected = Expected(c, input, weights, bias);
            for (auto kernel : {PointwiseConvolution::Kernel::Best, PointwiseConvolution::Kernel::Portable}) {
                const PointwiseConvolution conv(weights, c.bias ? bias : noBias, c.in, c.out, c.low, c.high, kernel);
                std::vector<float> single;
                for (pthreadpool* threads : {static_cast<pthreadpool*>(nullptr), pool.get()}) {
                    const std::string label = "rows " + std::to_string(c.rows) + " in " + std::to_string(c.in) + " out " +
                                              std::to_string(c.out) + (conv.Vectorized() ? " avx2" : " portable") +
                                              (conv.HalfWeights() ? " halves" : "") + (threads ? " 4 threads" : " 1 thread");
                    std::vector<float> output(c.rows * c.out + 16, kGuard);
                    conv.Run(threads, input.data(), output.data(), c.rows);
                    CheckOutput(output, expected, c.in, label, threads != nullptr, single);
                }
            }
        }
    }
}

struct ResidualCase {
    std::size_t rows, in, out, residualChannels;
    bool prelu;
};

// Every row count up to two blocks of six and one more, 14, 15 and 19 (the last blocks of five and
// four rows that take the place of a remainder of one to three), then 49 and 196 (7x7 and 14x14
// images);
// output channels of whole panels, a last panel of exactly 8 and odd ones; residuals covering all
// the channels or fewer (after a channel PAD: one panel partly covered, one not at all). Past
// twelve rows the last panels of 8 or fewer run twelve rows at a time: 25 and 30 rows take two
// such blocks and a remainder. 64 rows 1632 deep have weights past the level-2 cache (larger
// chunks of rows) and a last panel of eight. Last panels of 24 (21, 19, 40, 72, 88 channels),
// one with a residual ending inside its second vector.
const ResidualCase kResidualCases[] = {
    {1, 5, 24, 24, true},     {2, 3, 37, 30, false},   {3, 7, 16, 16, true},    {4, 5, 40, 40, false},
    {5, 9, 33, 17, true},     {6, 5, 24, 16, false},   {7, 16, 17, 17, true},   {8, 4, 8, 8, false},
    {9, 6, 37, 30, true},     {10, 5, 48, 48, false},  {11, 5, 37, 30, true},   {12, 3, 24, 24, true},
    {13, 11, 40, 24, false},  {49, 33, 72, 72, true},  {49, 19, 37, 37, false}, {196, 17, 37, 30, true},
    {196, 12, 24, 16, false}, {196, 8, 8, 8, true},    {25, 9, 24, 24, true},   {30, 6, 37, 30, true},
    {24, 5, 8, 8, false},     {64, 1632, 88, 88, true},  {7, 9, 21, 13, true},    {10, 6, 19, 19, false},
    {14, 10, 32, 32, true},   {15, 7, 17, 17, false},  {19, 12, 48, 40, true},
};

TEST(PointwiseConvolutionTest, ResidualAddAndPReluAreAppliedToEveryStoredResult) {
    const auto pool = platform::nn::testing::MakeThreadPool(4);
    ASSERT_TRUE(pool);
    for (const auto& c : kResidualCases) {
        const auto input = Pattern(c.rows * c.in, 7);
        const auto bias = Pattern(c.out, 9);
        const auto residual = Pattern(c.rows * c.residualChannels, 10, -2.0f, 2.0f);
        const auto slope = Pattern((c.out + 15) / 16 * 16, 11, -1.0f, 1.0f);  // padded to whole panels
        for (const auto& weights : BothWeightKinds(Pattern(c.out * c.in, 8))) {
            // The convolution's clamp, the residual (0 past its channels), the ADD's own clamp, then PRELU.
            std::vector<double> expected(c.rows * c.out);
            for (std::size_t r = 0; r < c.rows; ++r)
                for (std::size_t o = 0; o < c.out; ++o) {
                    double sum = bias[o];
                    for (std::size_t i = 0; i < c.in; ++i) sum += static_cast<double>(input[r * c.in + i]) * weights[o * c.in + i];
                    double x = std::min(std::max(sum, 0.0), 6.0) + (o < c.residualChannels ? residual[r * c.residualChannels + o] : 0.0);
                    x = std::min(std::max(x, -1.5), 1.0);
                    if (c.prelu && x < 0) x *= slope[o];
                    expected[r * c.out + o] = x;
                }
            PointwiseConvolution::Residual fused;
            fused.data = residual.data();
            fused.channels = c.residualChannels;
            fused.outputMin = -1.5f;
            fused.outputMax = 1.0f;
            fused.slope = c.prelu ? slope.data() : nullptr;
            for (auto kernel : {PointwiseConvolution::Kernel::Best, PointwiseConvolution::Kernel::Portable}) {
                const PointwiseConvolution conv(weights, bias, c.in, c.out, 0.0f, 6.0f, kernel);
                std::vector<float> single;
                for (pthreadpool* threads : {static_cast<pthreadpool*>(nullptr), pool.get()}) {
                    const std::string label = "rows " + std::to_string(c.rows) + " in " + std::to_string(c.in) + " out " +
                                              std::to_string(c.out) + " residual " + std::to_string(c.residualChannels) +
                                              (c.prelu ? " prelu" : "") + (conv.Vectorized() ? " avx2" : " portable") +
                                              (conv.HalfWeights() ? " halves" : "") + (threads ? " 4 threads" : " 1 thread");
                    std::vector<float> output(c.rows * c.out + 16, kGuard);
                    conv.Run(threads, input.data(), output.data(), c.rows, 0, &fused);
                    CheckOutput(output, expected, c.in, label, threads != nullptr, single);
                }
            }
        }
    }
}

struct SparseWeightCase {
    std::size_t rows, in, out, residualChannels;
    bool prelu;
};

// Row counts around the 32 turned at a time (1, 31, 33, 49, 70, 196), input channels with a
// remainder past whole groups of eight (37), output channels with one (70, 131) and past one
// group of 64 (131, 672), residuals over every channel or fewer; the depths of the networks' layers.
const SparseWeightCase kSparseWeightCases[] = {
    {1, 24, 144, 0, false},     {31, 40, 240, 0, false},   {33, 37, 70, 0, false},      {49, 192, 131, 131, true},
    {70, 112, 672, 100, true},  {196, 672, 112, 112, false}, {32, 1152, 192, 192, true},
};

// A weight kept where (o * in + i) * 2654435761 falls in the first quarter: three in four are zero.
std::vector<float> QuarterKept(std::size_t in, std::size_t out, unsigned seed) {
    auto weights = Pattern(in * out, seed);
    for (std::size_t k = 0; k < weights.size(); ++k)
        if ((static_cast<std::uint32_t>(k) * 2654435761u) >> 30 != 0) weights[k] = 0.0f;
    return weights;
}

TEST(PointwiseConvolutionTest, SparseWeightsGiveTheDenseSumsBitForBit) {
    // Each output is its bias then one fused multiply-add per input channel in order, as the dense
    // kernel sums it (a zero weight adds nothing), then clamped, the residual added, clamped, PRELU.
    const auto pool = platform::nn::testing::MakeThreadPool(4);
    ASSERT_TRUE(pool);
    for (const auto& c : kSparseWeightCases) {
        const auto input = Pattern(c.rows * c.in, 12);
        const auto bias = Pattern(c.out, 13);
        const auto weights = QuarterKept(c.in, c.out, 14);
        const auto residual = Pattern(c.rows * c.residualChannels, 15, -2.0f, 2.0f);
        const auto slope = Pattern((c.out + 15) / 16 * 16, 16, -1.0f, 1.0f);
        std::vector<float> expected(c.rows * c.out);
        for (std::size_t r = 0; r < c.rows; ++r)
            for (std::size_t o = 0; o < c.out; ++o) {
                float sum = bias[o];
                for (std::size_t i = 0; i < c.in; ++i) sum = std::fma(input[r * c.in + i], weights[o * c.in + i], sum);
                float x = std::min(std::max(sum, 0.0f), 6.0f);
                if (c.residualChannels > 0) {
                    x = std::min(std::max(x + (o < c.residualChannels ? residual[r * c.residualChannels + o] : 0.0f), -1.5f), 1.0f);
                    if (c.prelu && x < 0) x *= slope[o];
                }
                expected[r * c.out + o] = x;
            }
        PointwiseConvolution::Residual fused;
        fused.data = residual.data();
        fused.channels = c.residualChannels;
        fused.outputMin = -1.5f;
        fused.outputMax = 1.0f;
        fused.slope = c.prelu ? slope.data() : nullptr;
        const PointwiseConvolution conv(weights, bias, c.in, c.out, 0.0f, 6.0f);
        if (!conv.Vectorized()) GTEST_SKIP() << "no AVX2/FMA here: the dense kernels run";
        for (pthreadpool* threads : {static_cast<pthreadpool*>(nullptr), pool.get()}) {
            const std::string label = "rows " + std::to_string(c.rows) + " in " + std::to_string(c.in) + " out " +
                                      std::to_string(c.out) + (threads ? " 4 threads" : " 1 thread");
            EXPECT_TRUE(conv.SparseWeights()) << label;
            EXPECT_EQ(conv.PackedBytes(), 0u) << label;
            std::vector<float> output(c.rows * c.out + 16, kGuard);
            conv.Run(threads, input.data(), output.data(), c.rows, 0, c.residualChannels > 0 ? &fused : nullptr);
            for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(output[i], expected[i]) << label << " at " << i;
            for (std::size_t i = expected.size(); i < output.size(); ++i) ASSERT_EQ(output[i], kGuard) << label << " at " << i;
        }
    }
}

TEST(PointwiseConvolutionTest, OnlyLayersOfFewNonzeroWeightsAndEnoughChannelsRunSparse) {
    struct Case {
        std::size_t in, out;
        bool quarter;  // three weights in four zero, else none
        PointwiseConvolution::Kernel kernel;
        bool sparse;
    };
    const Case cases[] = {
        {24, 144, true, PointwiseConvolution::Kernel::Best, true},
        {24, 144, false, PointwiseConvolution::Kernel::Best, false},      // dense
        {16, 64, true, PointwiseConvolution::Kernel::Best, false},        // too few channels to gain
        {1536, 64, true, PointwiseConvolution::Kernel::Best, false},      // too deep for the turned block
        {24, 144, true, PointwiseConvolution::Kernel::Portable, false},
    };
    for (const auto& c : cases) {
        const auto weights = c.quarter ? QuarterKept(c.in, c.out, 17) : Pattern(c.in * c.out, 17);
        const PointwiseConvolution conv(weights, {}, c.in, c.out, -kInf, kInf, c.kernel);
        EXPECT_EQ(conv.SparseWeights(), c.sparse && conv.Vectorized()) << c.in << " -> " << c.out;
    }
}

TEST(PointwiseConvolutionTest, WeightsMovedElsewhereGiveTheSameResults) {
    // Moved into memory whose bytes past PackedBytes are NaNs: a read past the packed weights, or
    // a copy short of them, shows in the results.
    const PointwiseCase cases[] = {{13, 24, 15, true, -0.5f, 0.5f}, {49, 144, 24, true, 0.0f, 6.0f}, {9, 7, 40, false, 0.0f, 6.0f}};
    for (const auto& c : cases) {
        const auto input = Pattern(c.rows * c.in, 1);
        const auto bias = Pattern(c.out, 3);
        for (const auto& weights : BothWeightKinds(Pattern(c.out * c.in, 2))) {
            PointwiseConvolution conv(weights, c.bias ? bias : std::vector<float>{}, c.in, c.out, c.low, c.high);
            const std::string label = "in " + std::to_string(c.in) + " out " + std::to_string(c.out) +
                                      (conv.HalfWeights() ? " halves" : " floats");
            std::vector<float> before(c.rows * c.out), after(c.rows * c.out);
            conv.Run(nullptr, input.data(), before.data(), c.rows);
            std::vector<float> memory((conv.PackedBytes() + 64) / sizeof(float) + 64, std::numeric_limits<float>::quiet_NaN());
            char* aligned = reinterpret_cast<char*>(memory.data());
            aligned += (64 - reinterpret_cast<std::uintptr_t>(aligned) % 64) % 64;
            conv.MoveWeightsTo(aligned);
            conv.Run(nullptr, input.data(), after.data(), c.rows);
            EXPECT_EQ(after, before) << label;
        }
    }
}

TEST(PointwiseConvolutionTest, BestKernelUsesAvx2WhereTheProcessorHasIt) {
#if defined(__x86_64__)
    // Weights that are all halves exactly are packed as halves; one that is not keeps them floats.
    const std::vector<float> weights{1.0f, -0.5f, 65504.0f, kInf}, inexact{1.0f, -0.5f, 0.1f, 2.0f};
    const PointwiseConvolution conv(weights, {}, 2, 2, -kInf, kInf);
    EXPECT_EQ(conv.Vectorized(),
              __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c"));
    EXPECT_EQ(conv.HalfWeights(), conv.Vectorized());
    EXPECT_FALSE(PointwiseConvolution(inexact, {}, 2, 2, -kInf, kInf).HalfWeights());
    const PointwiseConvolution portable(weights, {}, 2, 2, -kInf, kInf, PointwiseConvolution::Kernel::Portable);
    EXPECT_FALSE(portable.Vectorized());
    EXPECT_FALSE(portable.HalfWeights());
#else
    GTEST_SKIP() << "no vector kernel on this processor family";
#endif
}

}  // namespace
