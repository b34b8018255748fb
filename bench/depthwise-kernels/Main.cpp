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

namespace {

struct Shape {
    std::size_t height, width, channels, kernel, stride;
};

// The depthwise layers of the game's networks (pose_detection, pose_landmark_full and _heavy,
// hand_landmark_224_full, palm_detection_192_full).
const Shape kNetworkShapes[] = {
    {112, 112, 24, 3, 1}, {128, 128, 24, 3, 1}, {64, 64, 32, 3, 1},   {112, 112, 64, 3, 2}, {28, 28, 240, 3, 2},
    {128, 128, 96, 3, 2}, {56, 56, 144, 3, 1},  {64, 64, 128, 3, 1},  {64, 64, 192, 3, 1},  {32, 32, 96, 3, 1},
    {28, 28, 96, 3, 1},   {16, 16, 672, 3, 1},  {16, 16, 192, 3, 1},  {14, 14, 480, 3, 1},  {14, 14, 192, 3, 1},
    {8, 8, 288, 3, 1},    {56, 56, 144, 5, 2},  {64, 64, 144, 5, 2},  {64, 64, 192, 5, 2},  {96, 96, 32, 5, 2},
    {48, 48, 64, 5, 2},   {24, 24, 128, 5, 2},  {16, 16, 528, 5, 2},  {16, 16, 960, 5, 2},  {14, 14, 672, 5, 2},
    {12, 12, 256, 5, 2},  {96, 96, 32, 5, 1},   {48, 48, 64, 5, 1},   {32, 32, 192, 5, 1},  {32, 32, 336, 5, 1},
    {28, 28, 240, 5, 1},  {24, 24, 128, 5, 1},  {16, 16, 384, 5, 1},  {16, 16, 528, 5, 1},  {16, 16, 672, 5, 1},
    {16, 16, 960, 5, 1},  {14, 14, 480, 5, 1},  {14, 14, 672, 5, 1},  {12, 12, 256, 5, 1},  {8, 8, 864, 5, 1},
    {8, 8, 1632, 5, 1},   {7, 7, 1152, 5, 1},   {6, 6, 256, 5, 1},
};

constexpr std::size_t kColdBytes = 8u << 20;
constexpr std::size_t kMaxCopies = 64;

using Buffer = bench::AlignedBuffer;
using bench::MakeAligned;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    double first = 0.0, second = 0.0;
    bool same = true;  // the two builds' outputs bit for bit
};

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
    for (std::size_t k = 0; k < 2 * copies; ++k) {
        first.Run(pool, inputs[k % copies].get(), firstOut[k % copies].get());
        second.Run(pool, inputs[k % copies].get(), secondOut[k % copies].get());
    }
    std::vector<double> firstMs, secondMs;
    for (int run = 0; run < runs; ++run) {
        const std::size_t k = static_cast<std::size_t>(run) % copies;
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
    timing.same = std::memcmp(firstOut[0].get(), secondOut[0].get(), outCount * sizeof(float)) == 0;
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    std::vector<Shape> shapes;
    if (argc > 3) {
        if ((argc - 3) % 5 != 0) {
            std::fprintf(stderr, "usage: depthwise-kernels [THREADS [RUNS [H W C K S]...]]\n");
            return 2;
        }
        for (int i = 3; i + 4 < argc; i += 5) {
            Shape s{};
            s.height = static_cast<std::size_t>(std::atoi(argv[i]));
            s.width = static_cast<std::size_t>(std::atoi(argv[i + 1]));
            s.channels = static_cast<std::size_t>(std::atoi(argv[i + 2]));
            s.kernel = static_cast<std::size_t>(std::atoi(argv[i + 3]));
            s.stride = static_cast<std::size_t>(std::atoi(argv[i + 4]));
            if (s.height == 0 || s.width == 0 || s.channels == 0 || s.kernel == 0 || s.stride == 0) {
                std::fprintf(stderr, "depthwise-kernels: every number of a shape must be positive\n");
                return 2;
            }
            shapes.push_back(s);
        }
    } else {
        shapes.assign(std::begin(kNetworkShapes), std::end(kNetworkShapes));
    }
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
        call.outHeight = (s.height + s.stride - 1) / s.stride;
        call.outWidth = (s.width + s.stride - 1) / s.stride;
        call.padTop = ((call.outHeight - 1) * s.stride + s.kernel - s.height) / 2;
        call.padLeft = ((call.outWidth - 1) * s.stride + s.kernel - s.width) / 2;
        std::vector<float> weights(s.kernel * s.kernel * s.channels), bias(s.channels);
        for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = 0.2f * std::cos(static_cast<float>(i) * 0.11f);
        for (std::size_t i = 0; i < bias.size(); ++i) bias[i] = 0.01f * static_cast<float>(i % 50);
        const auto first = MakeFirst(call, weights.data(), bias.data());
        const auto second = MakeSecond(call, weights.data(), bias.data());
        const std::size_t bytes = (s.height * s.width + call.outHeight * call.outWidth) * s.channels * sizeof(float);
        const std::size_t copies = std::clamp<std::size_t>((kColdBytes + bytes - 1) / bytes, 2, kMaxCopies);
        const Timing w = Time(*first, *second, call, pool, runs, 1);
        const Timing c = Time(*first, *second, call, pool, runs, copies);
        const bool same = w.same && c.same;
        allSame = allSame && same;
        std::printf("%4zux%4zux%5zu %zux%zu/%zu | %9.4f %7.4f %6.3f | %9.4f %7.4f %6.3f | %s\n", s.height, s.width, s.channels,
                    s.kernel, s.kernel, s.stride, w.first, w.second, w.second / w.first, c.first, c.second, c.second / c.first,
                    same ? "same" : "DIFFERENT");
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
