// Our 1x1 convolution kernel against XNNPACK's on each 1x1 shape of the game's networks, the two
// alternating run by run on the same input, at the given thread count:
//   pointwise_shape_bench [THREADS [RUNS]]                (1 thread, 100 runs)
//   pointwise_shape_bench THREADS RUNS ROWS IN OUT ...    (shapes of your own, three numbers each)
// Each shape is timed twice: warm (the same weights and output every run) and cold (RUNS runs
// cycling over enough copies of the weights and output, about 8 MB, that each run finds its
// own evicted from the level-2 caches, as in a network, where each layer's weights are read once
// per invoke). The weights are IEEE halves, as the networks store theirs. Each row shows the
// medians in ms, ours over XNNPACK's, our GFLOP/s and the largest difference between the two
// results; the last rows add the shapes up, each as many times as the networks run it. XNNPACK
// has no fused ADD or PRELU: on those shapes it runs the convolution alone. The machine's load
// moves both alike, so compare builds by their ratios, or run two builds in turn several times.
#include <xnnpack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <immintrin.h>
#include <memory>
#include <new>
#include <pthreadpool.h>
#include <vector>

#include "platform/nn/PointwiseConvolution.h"
#include "bench/AlignedBuffer.h"

namespace {

using platform::nn::PointwiseConvolution;

enum class Fused { None, Add, AddPrelu };

struct PointwiseShape {
    std::size_t rows, in, out;
    Fused fused;
    std::size_t residualChannels;  // of the fused ADD (fewer than out after a channel PAD)
    int layers;                    // how many layers of the networks have this shape
};

// The 1x1 layers of hand_landmark_224_full, pose_detection, pose_landmark_heavy,
// pose_landmark_full and palm_detection_192_full (rows are the image's pixels).
const PointwiseShape kNetworkShapes[] = {
    {4, 288, 288, Fused::Add, 288, 14},        {16, 288, 288, Fused::Add, 288, 13},
    {36, 256, 256, Fused::None, 0, 1},         {36, 256, 256, Fused::AddPrelu, 256, 4},
    {49, 192, 1152, Fused::None, 0, 8},        {49, 288, 6, Fused::None, 0, 1},
    {49, 288, 72, Fused::None, 0, 1},          {49, 672, 192, Fused::None, 0, 2},
    {49, 1152, 192, Fused::Add, 192, 6},       {64, 144, 864, Fused::None, 0, 4},
    {64, 192, 288, Fused::Add, 192, 1},        {64, 272, 1632, Fused::None, 0, 8},
    {64, 288, 288, Fused::Add, 288, 7},        {64, 528, 144, Fused::None, 0, 1},
    {64, 864, 144, Fused::Add, 144, 3},        {64, 864, 288, Fused::None, 0, 1},
    {64, 864, 48, Fused::None, 0, 1},          {64, 960, 272, Fused::None, 0, 1},
    {64, 1632, 272, Fused::Add, 272, 7},       {64, 1632, 288, Fused::Add, 288, 1},
    {64, 1632, 48, Fused::None, 0, 1},         {144, 128, 256, Fused::None, 0, 1},
    {144, 256, 108, Fused::None, 0, 1},        {144, 256, 256, Fused::None, 0, 1},
    {144, 256, 256, Fused::AddPrelu, 256, 6},  {144, 256, 6, Fused::None, 0, 1},
    {196, 48, 2, Fused::None, 0, 1},           {196, 48, 24, Fused::None, 0, 1},
    {196, 80, 480, Fused::None, 0, 6},         {196, 112, 192, Fused::None, 0, 1},
    {196, 112, 672, Fused::None, 0, 6},        {196, 192, 192, Fused::Add, 192, 2},
    {196, 240, 80, Fused::None, 0, 2},         {196, 480, 112, Fused::None, 0, 2},
    {196, 480, 80, Fused::Add, 80, 4},         {196, 672, 112, Fused::Add, 112, 4},
    {196, 1152, 192, Fused::Add, 192, 1},      {256, 64, 384, Fused::None, 0, 3},
    {256, 88, 48, Fused::None, 0, 1},          {256, 88, 528, Fused::None, 0, 3},
    {256, 96, 192, Fused::Add, 96, 1},         {256, 112, 672, Fused::None, 0, 6},
    {256, 160, 192, Fused::None, 0, 1},        {256, 160, 48, Fused::None, 0, 1},
    {256, 160, 960, Fused::None, 0, 6},        {256, 192, 192, Fused::Add, 192, 7},
    {256, 192, 64, Fused::None, 0, 1},         {256, 336, 112, Fused::None, 0, 1},
    {256, 384, 64, Fused::Add, 64, 2},         {256, 384, 88, Fused::None, 0, 1},
    {256, 528, 88, Fused::Add, 88, 2},         {256, 672, 112, Fused::Add, 112, 5},
    {256, 672, 160, Fused::None, 0, 1},        {256, 960, 160, Fused::Add, 160, 5},
    {576, 64, 128, Fused::None, 0, 1},         {576, 128, 128, Fused::AddPrelu, 128, 6},
    {576, 128, 2, Fused::None, 0, 1},          {576, 128, 36, Fused::None, 0, 1},
    {576, 256, 128, Fused::None, 0, 1},        {784, 24, 2, Fused::None, 0, 1},
    {784, 24, 24, Fused::None, 0, 1},          {784, 40, 240, Fused::None, 0, 4},
    {784, 40, 96, Fused::None, 0, 1},          {784, 96, 96, Fused::Add, 96, 2},
    {784, 144, 40, Fused::None, 0, 2},         {784, 192, 96, Fused::Add, 96, 1},
    {784, 240, 40, Fused::Add, 40, 2},         {1024, 32, 192, Fused::None, 0, 2},
    {1024, 32, 48, Fused::None, 0, 1},         {1024, 48, 96, Fused::None, 0, 1},
    {1024, 56, 336, Fused::None, 0, 4},        {1024, 56, 48, Fused::None, 0, 1},
    {1024, 56, 96, Fused::None, 0, 1},         {1024, 96, 96, Fused::Add, 96, 6},
    {1024, 144, 32, Fused::None, 0, 1},        {1024, 192, 32, Fused::Add, 32, 1},
    {1024, 192, 56, Fused::None, 0, 1},        {1024, 336, 56, Fused::Add, 56, 3},
    {2304, 32, 64, Fused::None, 0, 1},         {2304, 64, 64, Fused::AddPrelu, 64, 4},
    {3136, 24, 144, Fused::None, 0, 4},        {3136, 64, 24, Fused::None, 0, 2},
    {3136, 144, 24, Fused::Add, 24, 2},        {4096, 24, 144, Fused::None, 0, 2},
    {4096, 24, 48, Fused::None, 0, 1},         {4096, 32, 128, Fused::None, 0, 1},
    {4096, 32, 192, Fused::None, 0, 3},        {4096, 32, 48, Fused::None, 0, 1},
    {4096, 48, 39, Fused::None, 0, 2},         {4096, 48, 8, Fused::None, 0, 2},
    {4096, 64, 24, Fused::None, 0, 1},         {4096, 96, 32, Fused::None, 0, 1},
    {4096, 128, 32, Fused::Add, 32, 1},        {4096, 144, 24, Fused::Add, 24, 1},
    {4096, 192, 32, Fused::Add, 32, 2},        {9216, 32, 32, Fused::AddPrelu, 32, 4},
    {12544, 16, 64, Fused::None, 0, 2},        {12544, 24, 16, Fused::None, 0, 2},
    {16384, 8, 8, Fused::Add, 8, 4},           {16384, 16, 64, Fused::None, 0, 1},
    {16384, 16, 8, Fused::None, 0, 1},         {16384, 24, 16, Fused::None, 0, 1},
    {16384, 24, 24, Fused::None, 0, 1},        {16384, 24, 8, Fused::None, 0, 1},
    {16384, 24, 96, Fused::None, 0, 1},        {65536, 8, 8, Fused::Add, 8, 4},
};

// What the cold runs cycle over: enough copies of the weights and output that a copy is long
// gone from every level-2 cache (512 KB a core here) when its turn comes again.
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

struct Totals {
    double ours = 0.0, theirs = 0.0;
};

const char* FusedName(const PointwiseShape& s) {
    switch (s.fused) {
    case Fused::Add: return "+add";
    case Fused::AddPrelu: return "+add+prelu";
    default: return "";
    }
}

// The networks store their weights as IEEE halves, which our kernel then packs as halves: so do these.
__attribute__((target("f16c"))) float AsHalf(float value) { return _cvtsh_ss(_cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT)); }

// Ours and XNNPACK's alternating over `copies` copies of the weights and output; false when
// XNNPACK refuses the shape.
bool Time(const PointwiseShape& s, pthreadpool* pool, int runs, std::size_t copies, Timing& timing) {
    Buffer input = MakeAligned(s.rows * s.in);
    std::vector<float> weights(s.out * s.in), bias(s.out);
    for (std::size_t i = 0; i < s.rows * s.in; ++i) input[i] = std::sin(static_cast<float>(i) * 0.37f);
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = AsHalf(0.2f * std::cos(static_cast<float>(i) * 0.11f));
    for (std::size_t i = 0; i < bias.size(); ++i) bias[i] = 0.01f * static_cast<float>(i % 50);
    Buffer residualData = MakeAligned(s.rows * s.residualChannels);
    std::vector<float> slope;
    PointwiseConvolution::Residual residual;
    if (s.fused != Fused::None) {
        for (std::size_t i = 0; i < s.rows * s.residualChannels; ++i) residualData[i] = std::cos(static_cast<float>(i) * 0.23f);
        residual.data = residualData.get();
        residual.channels = s.residualChannels;
        residual.outputMin = -1e30f;
        residual.outputMax = 1e30f;
        if (s.fused == Fused::AddPrelu) {
            slope.assign((s.out + 15) / 16 * 16, 0.25f);
            residual.slope = slope.data();
        }
    }
    const std::size_t outCount = s.rows * s.out;
    std::vector<std::unique_ptr<PointwiseConvolution>> ours;
    std::vector<std::unique_ptr<xnn_operator, OperatorDeleter>> theirs;
    std::vector<Buffer> oursOut, theirsOut;
    for (std::size_t k = 0; k < copies; ++k) {
        ours.push_back(std::make_unique<PointwiseConvolution>(weights, bias, s.in, s.out, 0.0f, 6.0f));
        oursOut.push_back(MakeAligned(outCount));
        theirsOut.push_back(MakeAligned(outCount));
        xnn_operator_t op = nullptr;
        const bool made = xnn_create_convolution2d_nhwc_f32(0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, s.in, s.out, s.in, s.out,
                                                            weights.data(), bias.data(), 0.0f, 6.0f, 0, &op) == xnn_status_success;
        theirs.emplace_back(op);
        if (!made || xnn_setup_convolution2d_nhwc_f32(op, 1, s.rows, 1, input.get(), theirsOut[k].get(), pool) != xnn_status_success) {
            std::fprintf(stderr, "pointwise_shape_bench: XNNPACK refused %zu rows %zu -> %zu\n", s.rows, s.in, s.out);
            return false;
        }
    }
    const PointwiseConvolution::Residual* fused = s.fused != Fused::None ? &residual : nullptr;
    std::vector<double> oursMs, theirsMs;
    // Two rounds of every copy first, unmeasured: the pool's threads awake, every page touched.
    for (std::size_t k = 0; k < 2 * copies; ++k) {
        ours[k % copies]->Run(pool, input.get(), oursOut[k % copies].get(), s.rows, PTHREADPOOL_FLAG_DISABLE_DENORMALS, fused);
        xnn_run_operator(theirs[k % copies].get(), pool);
    }
    for (int run = 0; run < runs; ++run) {
        const std::size_t k = static_cast<std::size_t>(run) % copies;
        auto runOurs = [&] {
            oursMs.push_back(Milliseconds([&] {
                ours[k]->Run(pool, input.get(), oursOut[k].get(), s.rows, PTHREADPOOL_FLAG_DISABLE_DENORMALS, fused);
            }));
        };
        auto runTheirs = [&] {
            theirsMs.push_back(Milliseconds([&] { xnn_run_operator(theirs[k].get(), pool); }));
        };
        // Each goes first every other run, so neither always finds the caches as the other left them.
        if (run % 2 == 0) runOurs(), runTheirs();
        else runTheirs(), runOurs();
    }
    // Without a fused ADD the two compute the same thing.
    timing.difference = 0.0;
    if (s.fused == Fused::None)
        for (std::size_t i = 0; i < outCount; ++i)
            timing.difference = std::max(timing.difference, static_cast<double>(std::fabs(oursOut[0][i] - theirsOut[0][i])));
    timing.ours = Median(oursMs);
    timing.theirs = Median(theirsMs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    std::vector<PointwiseShape> shapes;
    if (argc > 3) {
        if ((argc - 3) % 3 != 0) {
            std::fprintf(stderr, "usage: pointwise_shape_bench [THREADS [RUNS [ROWS IN OUT]...]]\n");
            return 2;
        }
        for (int i = 3; i + 2 < argc; i += 3) {
            PointwiseShape s{};
            s.rows = static_cast<std::size_t>(std::atoi(argv[i]));
            s.in = static_cast<std::size_t>(std::atoi(argv[i + 1]));
            s.out = static_cast<std::size_t>(std::atoi(argv[i + 2]));
            s.fused = Fused::None;
            s.layers = 1;
            if (s.rows == 0 || s.in == 0 || s.out == 0) {
                std::fprintf(stderr, "pointwise_shape_bench: every number of a shape must be positive\n");
                return 2;
            }
            shapes.push_back(s);
        }
    } else {
        shapes.assign(std::begin(kNetworkShapes), std::end(kNetworkShapes));
    }
    if (xnn_initialize(nullptr) != xnn_status_success) {
        std::fprintf(stderr, "pointwise_shape_bench: XNNPACK did not start\n");
        return 1;
    }
    std::unique_ptr<pthreadpool, PoolDeleter> pool(threads > 1 ? pthreadpool_create(static_cast<std::size_t>(threads)) : nullptr);
    if (threads > 1 && !pool) {
        std::fprintf(stderr, "pointwise_shape_bench: could not start %d threads\n", threads);
        return 1;
    }
    std::printf("%d thread(s), medians of %d runs each, ours and XNNPACK's alternating; cold: weights and output out of "
                "the level-2 caches\n",
                threads, runs);
    std::printf("  rows    in ->  out fused       | warm ours  XNNPACK  ratio GFLOP/s | cold ours  XNNPACK  ratio GFLOP/s | max difference\n");
    Totals warm, cold;
    bool ok = true;
    for (const auto& s : shapes) {
        const std::size_t bytes = (s.in * s.out + s.rows * s.out) * sizeof(float);
        const std::size_t copies = std::clamp<std::size_t>((kColdBytes + bytes - 1) / bytes, 2, kMaxCopies);
        Timing w, c;
        if (!Time(s, pool.get(), runs, 1, w) || !Time(s, pool.get(), runs, copies, c)) {
            ok = false;
            continue;
        }
        const double gflop = 2e-6 * static_cast<double>(s.rows * s.in * s.out);
        std::printf("%6zu %5zu -> %4zu %-11s | %8.4f %8.4f %6.3f %7.1f | %8.4f %8.4f %6.3f %7.1f | %.1e\n", s.rows, s.in, s.out,
                    FusedName(s), w.ours, w.theirs, w.ours / w.theirs, gflop / w.ours, c.ours, c.theirs, c.ours / c.theirs,
                    gflop / c.ours, std::max(w.difference, c.difference));
        warm.ours += s.layers * w.ours;
        warm.theirs += s.layers * w.theirs;
        cold.ours += s.layers * c.ours;
        cold.theirs += s.layers * c.theirs;
    }
    std::printf("total, each shape times its layers: warm ours %.3f ms XNNPACK %.3f ms ratio %.3f; cold ours %.3f ms XNNPACK "
                "%.3f ms ratio %.3f\n",
                warm.ours, warm.theirs, warm.ours / warm.theirs, cold.ours, cold.theirs, cold.ours / cold.theirs);
    return ok ? 0 : 1;
}
