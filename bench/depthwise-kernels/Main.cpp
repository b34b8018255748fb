// Two builds of the depthwise kernel in one process, alternating call by call on the same input
// (see bench/compare-depthwise-kernels): each shape warm (the same input and output every run) and
// cold (cycling over copies of the input and output, about 8 MB, so each run finds its own out of
// the level-2 cache, as in a network).
#include <pthreadpool.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Runner.h"
#include "bench/AlignedBuffer.h"
#include "bench/DepthwiseShape.h"

namespace {

using bench::DepthwiseShape;

// Target size for the set of buffers a cold measurement cycles through, counting one input and one
// output per copy.
constexpr std::size_t kColdBytes = 8u << 20;
// Limits memory for tiny shapes: when an input and its output together take less than 128 KiB, the
// set stays below kColdBytes.
constexpr std::size_t kMaxCopies = 64;

using Buffer = bench::AlignedBuffer;
using bench::MakeAligned;

// Takes its argument by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: with 100 runs, the 51st smallest. The list must not be empty,
// which holds because main keeps runs at 1 or more.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median milliseconds per run for each build on one shape.
struct Timing {
    double first = 0.0, second = 0.0;
    bool same = true;  // the two builds' outputs bit for bit
};

// Measures both builds in one loop, so that a drift in machine speed falls on both. With copies at
// 1 every run uses the same buffers (warm); with more, run k uses copy k % copies (cold). Both
// builds read the same input but write outputs of their own, which keeps the results comparable
// afterwards.
Timing Time(const DepthwiseRunner& first, const DepthwiseRunner& second, const DepthwiseCall& call, pthreadpool* pool, int runs,
            std::size_t copies) {
    const std::size_t inCount = call.height * call.width * call.channels;
    const std::size_t outCount = call.outHeight * call.outWidth * call.channels;
    std::vector<Buffer> inputs, firstOut, secondOut;
    for (std::size_t k = 0; k < copies; ++k) {
        inputs.push_back(MakeAligned(inCount));
        for (std::size_t i = 0; i < inCount; ++i) inputs[k][i] = std::sin(static_cast<float>(i) * 0.37f);
        firstOut.push_back(MakeAligned(outCount));
        secondOut.push_back(MakeAligned(outCount));
    }
    // Two untimed passes over each copy, so first-use costs such as page faults on new buffers
    // stay out of the medians.
    for (std::size_t k = 0; k < 2 * copies; ++k) {
        first.Run(pool, inputs[k % copies].get(), firstOut[k % copies].get());
        second.Run(pool, inputs[k % copies].get(), secondOut[k % copies].get());
    }
    std::vector<double> firstMs, secondMs;
    for (int run = 0; run < runs; ++run) {
        const std::size_t k = static_cast<std::size_t>(run) % copies;
        // The elapsed time is worked out before push_back runs, so growth of the vector is not
        // counted.
        auto time = [&](const DepthwiseRunner& runner, float* out, std::vector<double>& ms) {
            const auto start = std::chrono::steady_clock::now();
            runner.Run(pool, inputs[k].get(), out);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        };
        // Each goes first every other run, so neither always finds the caches as the other left them.
        if (run % 2 == 0) time(first, firstOut[k].get(), firstMs), time(second, secondOut[k].get(), secondMs);
        else time(second, secondOut[k].get(), secondMs), time(first, firstOut[k].get(), firstMs);
    }
    Timing timing;
    timing.first = Median(firstMs);
    timing.second = Median(secondMs);
    // Copy 0 is enough to look at, since all copies hold the same input values. The comparison is
    // by bits, so 0.0 and -0.0 count as different.
    timing.same = std::memcmp(firstOut[0].get(), secondOut[0].get(), outCount * sizeof(float)) == 0;
    return timing;
}

}  // namespace

// Arguments are the thread count, the runs per shape, then the shapes. Exits with 0 when all
// results match, 1 when some differ or the pool can't start, and 2 when the shapes are not
// accepted.
int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which max raises to 1.
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    std::vector<DepthwiseShape> shapes;
    if (!bench::DepthwiseShapesFromArguments(argc, argv, 3, "depthwise-kernels", shapes)) return 2;
    // One thread needs no pool: pthreadpool takes a null pool as work for the calling thread.
    pthreadpool* pool = threads > 1 ? pthreadpool_create(static_cast<std::size_t>(threads)) : nullptr;
    if (threads > 1 && !pool) {
        std::fprintf(stderr, "depthwise-kernels: could not start %d threads\n", threads);
        return 1;
    }
    std::printf("%d thread(s), medians of %d runs each, the two builds alternating; ratio: second over first\n", threads, runs);
    std::printf("    input        window | warm first  second  ratio | cold first  second  ratio | results\n");
    double warm[2] = {0.0, 0.0}, cold[2] = {0.0, 0.0};
    bool allSame = true;
    for (const auto& s : shapes) {
        DepthwiseCall call{s.height, s.width, s.channels, s.kernel, s.stride, 0, 0, 0, 0};
        // Output size is the input size over the stride, rounded up, with the padding split
        // between both sides. For height 56, kernel 3 and stride 2: outHeight is 57 / 2 = 28, the
        // total padding 27 * 2 + 3 - 56 = 1, and padTop 0, so the odd row falls at the bottom.
        call.outHeight = (s.height + s.stride - 1) / s.stride;
        call.outWidth = (s.width + s.stride - 1) / s.stride;
        call.padTop = ((call.outHeight - 1) * s.stride + s.kernel - s.height) / 2;
        call.padLeft = ((call.outWidth - 1) * s.stride + s.kernel - s.width) / 2;
        std::vector<float> weights(s.kernel * s.kernel * s.channels), bias(s.channels);
        for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = 0.2f * std::cos(static_cast<float>(i) * 0.11f);
        for (std::size_t i = 0; i < bias.size(); ++i) bias[i] = 0.01f * static_cast<float>(i % 50);
        // The weights and bias are declared before the runners and so outlive them, whether or not
        // a runner keeps the pointers.
        const auto first = MakeFirst(call, weights.data(), bias.data());
        const auto second = MakeSecond(call, weights.data(), bias.data());
        const std::size_t bytes = (s.height * s.width + call.outHeight * call.outWidth) * s.channels * sizeof(float);
        // Rounded up, and at least 2 so that cold runs always change buffers. A 56x56x128 shape at
        // stride 1 has 3211264 bytes per copy, so 8 MiB takes 3 copies.
        const std::size_t copies = std::clamp<std::size_t>((kColdBytes + bytes - 1) / bytes, 2, kMaxCopies);
        const Timing w = Time(*first, *second, call, pool, runs, 1);
        const Timing c = Time(*first, *second, call, pool, runs, copies);
        const bool same = w.same && c.same;
        allSame = allSame && same;
        std::printf("%4zux%4zux%5zu %zux%zu/%zu | %9.4f %7.4f %6.3f | %9.4f %7.4f %6.3f | %s\n", s.height, s.width, s.channels,
                    s.kernel, s.kernel, s.stride, w.first, w.second, w.second / w.first, c.first, c.second, c.second / c.first,
                    same ? "same" : "DIFFERENT");
        // Sums of medians, so slow shapes weigh most in the total ratios.
        warm[0] += w.first;
        warm[1] += w.second;
        cold[0] += c.first;
        cold[1] += c.second;
    }
    std::printf("total: warm %.3f -> %.3f ms (%.3f), cold %.3f -> %.3f ms (%.3f)\n", warm[0], warm[1], warm[1] / warm[0], cold[0],
                cold[1], cold[1] / cold[0]);
    if (pool) pthreadpool_destroy(pool);
    return allSame ? 0 : 1;
}
