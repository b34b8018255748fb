// Two versions of our 1x1 convolution kernel in one process: the working tree's and an earlier
// one (its sources copied into the namespace platform::nn_baseline by bench/compare-pointwise-kernels,
// which builds and runs this file). Each 1x1 layer of the networks whose `network_time_bench
// --steps` listings are given runs on both, call by call, the order swapped every call, each on
// its own copies of the weights and output (about 8 MB of them, so a call finds its own out of the
// level-2 cache, as in a network), the two sides' copies allocated in turn. Both see the same
// machine at the same moments, so a load that moves one moves the other: the same kernel against
// itself came out within 1-3% per network, single shapes within 5% but for a few.
//   pointwise_kernel_ab THREADS RUNS STEPS...
// prints per layer shape the medians in ms and the working tree's over the baseline's, then per
// network the sum over its layers (each shape as many times as the network has it). A fused ADD
// after a channel PAD reads a residual of the convolution's input channels.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <pthreadpool.h>
#include <string>
#include <vector>

#include "baseline/PointwiseConvolution.h"
#include "platform/nn/PointwiseConvolution.h"
#include "bench/AlignedBuffer.h"

namespace {

struct Layer {
    std::size_t rows, in, out, residualChannels;
    bool prelu;
    int count;
};

using Buffer = bench::AlignedBuffer;
using bench::MakeAligned;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The CONV_2D 1x1 steps of one listing, in order, each shape once with its count.
std::vector<Layer> ReadLayers(const char* path) {
    std::ifstream file(path);
    std::vector<Layer> layers;
    std::map<std::string, std::size_t> seen;
    std::string line;
    while (std::getline(file, line)) {
        const auto at = line.find("CONV_2D 1x1");
        if (at == std::string::npos) continue;
        const std::string rest = line.substr(at + 11);
        const auto shape = rest.find("1x");
        std::size_t n, h, w, c, n2, h2, w2, o;
        if (shape == std::string::npos ||
            std::sscanf(rest.c_str() + shape, "%zux%zux%zux%zu -> %zux%zux%zux%zu", &n, &h, &w, &c, &n2, &h2, &w2, &o) != 8 ||
            h != h2 || w != w2)
            continue;  // strided or resized: not the kernel's
        if (auto it = seen.find(rest); it != seen.end()) {
            ++layers[it->second].count;
            continue;
        }
        const bool add = rest.find("ADD") < shape, pad = rest.find("PAD") < shape;
        seen[rest] = layers.size();
        layers.push_back({h * w, c, o, add ? (pad ? c : o) : 0, rest.find("PRELU") < shape, 1});
    }
    return layers;
}

template <class Conv>
struct Side {
    std::vector<std::unique_ptr<Conv>> convs;
    std::vector<Buffer> outputs;
    typename Conv::Residual residual;
    std::vector<double> ms;
};

// One more copy of the weights and output; the two sides take turns, so neither has all its
// memory allocated first.
template <class Conv>
void AddCopy(Side<Conv>& side, const Layer& layer, const std::vector<float>& weights, const std::vector<float>& bias) {
    side.convs.push_back(std::make_unique<Conv>(weights, bias, layer.in, layer.out, 0.0f, 6.0f));
    side.outputs.push_back(MakeAligned(layer.rows * layer.out));
}

template <class Conv>
void SetResidual(Side<Conv>& side, const Layer& layer, const float* residual, const float* slope) {
    side.residual.data = residual;
    side.residual.channels = layer.residualChannels;
    side.residual.outputMin = -1e30f;
    side.residual.outputMax = 1e30f;
    side.residual.slope = slope;
}

template <class Conv>
double Call(Side<Conv>& side, std::size_t k, pthreadpool* pool, const float* input, const Layer& layer) {
    const auto start = std::chrono::steady_clock::now();
    side.convs[k]->Run(pool, input, side.outputs[k].get(), layer.rows, PTHREADPOOL_FLAG_DISABLE_DENORMALS,
                       layer.residualChannels ? &side.residual : nullptr);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Result {
    double baseline, branch;
    bool same;
};

Result Compare(const Layer& layer, pthreadpool* pool, int runs) {
    Buffer input = MakeAligned(layer.rows * layer.in);
    for (std::size_t i = 0; i < layer.rows * layer.in; ++i) input[i] = std::sin(static_cast<float>(i) * 0.37f);
    std::vector<float> weights(layer.in * layer.out), bias(layer.out);
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = 0.2f * std::cos(static_cast<float>(i) * 0.11f);
    for (std::size_t i = 0; i < bias.size(); ++i) bias[i] = 0.01f * static_cast<float>(i % 50);
    Buffer residual = MakeAligned(layer.rows * layer.residualChannels);
    for (std::size_t i = 0; i < layer.rows * layer.residualChannels; ++i) residual[i] = std::cos(static_cast<float>(i) * 0.23f);
    std::vector<float> slope((layer.out + 15) / 16 * 16, 0.25f);
    const std::size_t bytes = (layer.in * layer.out + layer.rows * layer.out) * sizeof(float);
    const std::size_t copies = std::clamp<std::size_t>((8u << 20) / bytes + 1, 2, 64);
    Side<platform::nn_baseline::PointwiseConvolution> baseline;
    Side<platform::nn::PointwiseConvolution> branch;
    const float* slopes = layer.prelu ? slope.data() : nullptr;
    for (std::size_t k = 0; k < copies; ++k) {
        if (k % 2 == 0) AddCopy(baseline, layer, weights, bias), AddCopy(branch, layer, weights, bias);
        else AddCopy(branch, layer, weights, bias), AddCopy(baseline, layer, weights, bias);
    }
    SetResidual(baseline, layer, residual.get(), slopes);
    SetResidual(branch, layer, residual.get(), slopes);
    // Two unmeasured rounds over every copy first: the pool's threads awake, every page touched.
    for (int run = -2 * static_cast<int>(copies); run < runs; ++run) {
        const std::size_t k = static_cast<std::size_t>(run + 2 * static_cast<int>(copies)) % copies;
        double a, b;
        if (run % 2 == 0) {
            a = Call(baseline, k, pool, input.get(), layer);
            b = Call(branch, k, pool, input.get(), layer);
        } else {
            b = Call(branch, k, pool, input.get(), layer);
            a = Call(baseline, k, pool, input.get(), layer);
        }
        if (run < 0) continue;
        baseline.ms.push_back(a);
        branch.ms.push_back(b);
    }
    const bool same = std::memcmp(baseline.outputs[0].get(), branch.outputs[0].get(), layer.rows * layer.out * sizeof(float)) == 0;
    return {Median(baseline.ms), Median(branch.ms), same};
}

struct PoolDeleter {
    void operator()(pthreadpool* pool) const { pthreadpool_destroy(pool); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pointwise_kernel_ab THREADS RUNS STEPS...\n");
        return 2;
    }
    const int threads = std::max(1, std::atoi(argv[1]));
    const int runs = std::max(1, std::atoi(argv[2]));
    std::unique_ptr<pthreadpool, PoolDeleter> pool(threads > 1 ? pthreadpool_create(static_cast<std::size_t>(threads)) : nullptr);
    if (threads > 1 && !pool) {
        std::fprintf(stderr, "pointwise_kernel_ab: could not start %d threads\n", threads);
        return 1;
    }
    bool same = true;
    std::vector<std::string> sums;
    for (int f = 3; f < argc; ++f) {
        const auto layers = ReadLayers(argv[f]);
        if (layers.empty()) {
            std::fprintf(stderr, "pointwise_kernel_ab: no 1x1 layers in %s\n", argv[f]);
            return 1;
        }
        std::printf("%s, %d thread(s), medians of %d calls\n", argv[f], threads, runs);
        std::printf("  rows    in ->  out fused       layers | baseline   branch  ratio\n");
        double baselineSum = 0.0, branchSum = 0.0;
        for (const auto& layer : layers) {
            const Result r = Compare(layer, pool.get(), runs);
            same = same && r.same;
            baselineSum += layer.count * r.baseline;
            branchSum += layer.count * r.branch;
            const char* fused = layer.residualChannels ? (layer.prelu ? "+add+prelu" : "+add") : "";
            std::printf("%6zu %5zu -> %4zu %-11s %6d | %8.4f %8.4f %6.3f%s\n", layer.rows, layer.in, layer.out, fused, layer.count,
                        r.baseline, r.branch, r.branch / r.baseline, r.same ? "" : "  results differ");
        }
        char line[512];
        std::snprintf(line, sizeof line, "%s: baseline %.3f ms branch %.3f ms ratio %.3f", argv[f], baselineSum, branchSum,
                      branchSum / baselineSum);
        sums.emplace_back(line);
        std::fflush(stdout);
    }
    std::printf("1x1 layers added up, %d thread(s):\n", threads);
    for (const auto& s : sums) std::printf("  %s\n", s.c_str());
    if (!same) std::printf("the two kernels' results differ\n");
    return same ? 0 : 1;
}
