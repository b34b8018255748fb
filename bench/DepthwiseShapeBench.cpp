// Our depthwise convolution kernel against XNNPACK's on the depthwise shapes of the game's
// networks, the two alternating run by run on the same input, at the given thread count:
//   depthwise_shape_bench [THREADS [RUNS]]            (1 thread, 200 runs)
//   depthwise_shape_bench THREADS RUNS H W C K S ...  (shapes of your own, five numbers each)
// Each shape (TensorFlow's SAME padding) is timed twice: warm (the same input and output every
// run) and cold (cycling over enough copies of the input and output, about 8 MB, that each run
// finds its own out of the level-2 caches, as in a network, where the input was written by the
// layer before and the output was last touched a whole invoke ago). Each row shows the medians in
// ms, ours over XNNPACK's, our GFLOP/s and the largest difference between the two results. The
// machine's load moves both alike, so compare builds by their ratios, or run two builds in turn
// several times.
#include <xnnpack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <pthreadpool.h>
#include <vector>

#include "platform/nn/DepthwiseConvolution.h"
#include "bench/AlignedBuffer.h"
#include "bench/DepthwiseShape.h"

namespace {

using platform::nn::DepthwiseConvolution;

using bench::DepthwiseShape;

// What the cold runs cycle over: enough copies of the input and output that a copy is long gone
// from every level-2 cache (512 KB a core here) when its turn comes again.
constexpr std::size_t kColdBytes = 8u << 20;
constexpr std::size_t kMaxCopies = 64;

struct PoolDeleter {
    void operator()(pthreadpool* pool) const { pthreadpool_destroy(pool); }
};

using Buffer = bench::AlignedBuffer;
using bench::MakeAligned;

struct OperatorDeleter {
    void operator()(xnn_operator_t op) const { xnn_delete_operator(op); }
};

// TensorFlow's SAME padding.
DepthwiseConvolution::Shape ShapeOf(const DepthwiseShape& c) {
    DepthwiseConvolution::Shape shape;
    shape.inHeight = c.height;
    shape.inWidth = c.width;
    shape.channels = c.channels;
    shape.kernelHeight = shape.kernelWidth = c.kernel;
    shape.strideH = shape.strideW = c.stride;
    shape.outHeight = (c.height + c.stride - 1) / c.stride;
    shape.outWidth = (c.width + c.stride - 1) / c.stride;
    shape.padTop = ((shape.outHeight - 1) * c.stride + c.kernel - c.height) / 2;
    shape.padLeft = ((shape.outWidth - 1) * c.stride + c.kernel - c.width) / 2;
    return shape;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class F>
double Milliseconds(F&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Timing {
    double ours = 0.0, theirs = 0.0, difference = 0.0;
};

// Ours and XNNPACK's alternating over `copies` copies of the input and output; false when XNNPACK
// refuses the shape.
bool Time(const DepthwiseShape& c, pthreadpool* pool, int runs, std::size_t copies, Timing& timing) {
    const DepthwiseConvolution::Shape shape = ShapeOf(c);
    const std::size_t padH = (shape.outHeight - 1) * c.stride + c.kernel - c.height;
    const std::size_t padW = (shape.outWidth - 1) * c.stride + c.kernel - c.width;
    const std::size_t inCount = c.height * c.width * c.channels;
    std::vector<float> weights(c.kernel * c.kernel * c.channels), bias(c.channels);
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = 0.2f * std::cos(static_cast<float>(i) * 0.11f);
    for (std::size_t i = 0; i < bias.size(); ++i) bias[i] = 0.01f * static_cast<float>(i % 50);
    const std::size_t outCount = shape.outHeight * shape.outWidth * c.channels;
    const DepthwiseConvolution conv(shape, weights, bias, 0.0f, 6.0f);
    std::vector<Buffer> inputs, oursOut, theirsOut;
    std::vector<std::unique_ptr<xnn_operator, OperatorDeleter>> theirs;
    for (std::size_t k = 0; k < copies; ++k) {
        inputs.push_back(MakeAligned(inCount));
        for (std::size_t i = 0; i < inCount; ++i) inputs[k][i] = std::sin(static_cast<float>(i) * 0.37f);
        oursOut.push_back(MakeAligned(outCount));
        theirsOut.push_back(MakeAligned(outCount));
        xnn_operator_t op = nullptr;
        const bool made =
            xnn_create_convolution2d_nhwc_f32(static_cast<uint32_t>(shape.padTop), static_cast<uint32_t>(padW - shape.padLeft),
                                              static_cast<uint32_t>(padH - shape.padTop), static_cast<uint32_t>(shape.padLeft),
                                              static_cast<uint32_t>(c.kernel), static_cast<uint32_t>(c.kernel),
                                              static_cast<uint32_t>(c.stride), static_cast<uint32_t>(c.stride), 1, 1,
                                              static_cast<uint32_t>(c.channels), 1, 1, c.channels, c.channels, weights.data(),
                                              bias.data(), 0.0f, 6.0f, XNN_FLAG_DEPTHWISE_CONVOLUTION, &op) == xnn_status_success;
        theirs.emplace_back(op);
        if (!made || xnn_setup_convolution2d_nhwc_f32(op, 1, c.height, c.width, inputs[k].get(), theirsOut[k].get(), pool) !=
                         xnn_status_success) {
            std::fprintf(stderr, "depthwise_shape_bench: XNNPACK refused %zux%zux%zu %zux%zu/%zu\n", c.height, c.width,
                         c.channels, c.kernel, c.kernel, c.stride);
            return false;
        }
    }
    // Two rounds of every copy first, unmeasured: the pool's threads awake, every page touched.
    for (std::size_t k = 0; k < 2 * copies; ++k) {
        conv.Run(pool, inputs[k % copies].get(), oursOut[k % copies].get(), 1, PTHREADPOOL_FLAG_DISABLE_DENORMALS);
        xnn_run_operator(theirs[k % copies].get(), pool);
    }
    std::vector<double> oursMs, theirsMs;
    for (int run = 0; run < runs; ++run) {
        const std::size_t k = static_cast<std::size_t>(run) % copies;
        auto runOurs = [&] {
            oursMs.push_back(Milliseconds(
                [&] { conv.Run(pool, inputs[k].get(), oursOut[k].get(), 1, PTHREADPOOL_FLAG_DISABLE_DENORMALS); }));
        };
        auto runTheirs = [&] { theirsMs.push_back(Milliseconds([&] { xnn_run_operator(theirs[k].get(), pool); })); };
        // Each goes first every other run, so neither always finds the caches as the other left them.
        if (run % 2 == 0) runOurs(), runTheirs();
        else runTheirs(), runOurs();
    }
    timing.difference = 0.0;
    for (std::size_t i = 0; i < outCount; ++i)
        timing.difference = std::max(timing.difference, static_cast<double>(std::fabs(oursOut[0][i] - theirsOut[0][i])));
    timing.ours = Median(oursMs);
    timing.theirs = Median(theirsMs);
    return true;
}

bool Compare(const DepthwiseShape& c, pthreadpool* pool, int runs) {
    const std::size_t bytes = 2 * c.height * c.width * c.channels * sizeof(float);
    const std::size_t copies = std::clamp<std::size_t>((kColdBytes + bytes - 1) / bytes, 2, kMaxCopies);
    Timing w, cold;
    if (!Time(c, pool, runs, 1, w) || !Time(c, pool, runs, copies, cold)) return false;
    const DepthwiseConvolution::Shape shape = ShapeOf(c);
    const double gflop = 2e-6 * static_cast<double>(shape.outHeight * shape.outWidth * c.channels * c.kernel * c.kernel);
    std::printf("%4zux%4zux%5zu %zux%zu/%zu | %8.4f %8.4f %6.3f %6.1f | %8.4f %8.4f %6.3f %6.1f | %.1e\n", c.height, c.width,
                c.channels, c.kernel, c.kernel, c.stride, w.ours, w.theirs, w.ours / w.theirs, gflop / w.ours, cold.ours,
                cold.theirs, cold.ours / cold.theirs, gflop / cold.ours, std::max(w.difference, cold.difference));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    std::vector<DepthwiseShape> shapes;
    if (!bench::DepthwiseShapesFromArguments(argc, argv, 3, "depthwise_shape_bench", shapes)) return 2;
    if (xnn_initialize(nullptr) != xnn_status_success) {
        std::fprintf(stderr, "depthwise_shape_bench: XNNPACK did not start\n");
        return 1;
    }
    std::unique_ptr<pthreadpool, PoolDeleter> pool(threads > 1 ? pthreadpool_create(static_cast<std::size_t>(threads)) : nullptr);
    if (threads > 1 && !pool) {
        std::fprintf(stderr, "depthwise_shape_bench: could not start %d threads\n", threads);
        return 1;
    }
    std::printf("%d thread(s), medians of %d runs each, ours and XNNPACK's alternating; cold: input and output out of "
                "the level-2 caches\n",
                threads, runs);
    std::printf("    input        window | warm ours  XNNPACK  ratio GFLOP/s | cold ours  XNNPACK  ratio GFLOP/s | max difference\n");
    bool ok = true;
    for (const auto& shape : shapes) ok = Compare(shape, pool.get(), runs) && ok;
    return ok ? 0 : 1;
}
