#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct pthreadpool;

namespace platform::nn {

// A 1x1 convolution of stride 1 over rows of channels (NHWC pixels one after another):
//   output[r][o] = clamp(bias[o] + sum_i input[r][i] * weights[o][i], outputMin, outputMax).
// The weights are packed once, in panels of 16 output channels (the last of 24 where 8 or fewer
// would be left), as halves where each is one exactly; Run splits the rows and panels over the
// pool's threads. The AVX2/FMA kernel runs where the processor has AVX2, FMA and F16C, else a
// portable one computing the same sums.
class PointwiseConvolution {
public:
    enum class Kernel { Best, Portable };

    // At more than one thread, Run splits more rows than this into one stripe per thread, in order
    // (a layer of weights past the level-2 cache excepted); fewer, it splits them by panels first.
    static constexpr std::size_t kStripeMinRows = 256;

    // weights: outChannels x inChannels; bias: outChannels values or empty.
    PointwiseConvolution(std::span<const float> weights, std::span<const float> bias, std::size_t inChannels,
                         std::size_t outChannels, float outputMin, float outputMax, Kernel kernel = Kernel::Best);
    // Not copied: the packed weights would stay the original's.
    PointwiseConvolution(const PointwiseConvolution&) = delete;
    PointwiseConvolution& operator=(const PointwiseConvolution&) = delete;

    std::size_t InChannels() const { return inChannels_; }
    std::size_t OutChannels() const { return outChannels_; }
    // True when Run uses the AVX2/FMA kernel.
    bool Vectorized() const { return vectorized_; }
    // True when the weights are packed as IEEE halves (every one is one exactly, and the AVX2
    // kernel converts them as it loads them): the same sums in half the memory.
    bool HalfWeights() const { return halfWeights_; }

    // True when Run multiplies only the nonzero weights, kept per output channel (a layer with at
    // most a third of its weights nonzero, as pruned networks leave them, and channels enough):
    // 32 rows at a time are turned to channels of 32 values, each output channel sums its nonzero
    // weights times those in input order from its bias, as the dense kernel does (a zero weight
    // times a finite value adds nothing), and the sums are turned back to rows. Then PackedBytes
    // is 0.
    bool SparseWeights() const { return sparse_; }

    // The packed weights' size, and their move to `memory` (PackedBytes bytes on a 64-byte
    // boundary, outliving this convolution; the Interpreter keeps every layer's in one arena).
    std::size_t PackedBytes() const { return packedBytes_; }
    void MoveWeightsTo(char* memory);

    // An ADD (and PRELU) done in the same pass, as each result is stored:
    //   output = prelu(clamp(convolution + residual, outputMin, outputMax)).
    struct Residual {
        const float* data = nullptr;  // rows x channels; channels past these add 0
        std::size_t channels = 0;
        float outputMin = 0.0f, outputMax = 0.0f;
        // OutChannels values (PRELU: x < 0 becomes slope x), or null; read up to the next multiple
        // of 16 past OutChannels, so the array is padded to one (the values past OutChannels unused)
        const float* slope = nullptr;
    };

    // input: rows x InChannels floats; output: rows x OutChannels. pool may be null (this thread
    // alone); flags are pthreadpool's.
    void Run(pthreadpool* pool, const float* input, float* output, std::size_t rows, std::uint32_t flags = 0,
             const Residual* residual = nullptr) const;

private:
    std::size_t RowsPerTask(std::size_t rows, std::size_t threads) const;
    struct Task;
    static void RunTask(void* context, std::size_t chunk, std::size_t panel);
    static void RunSparseTask(void* context, std::size_t block, std::size_t part);

    std::size_t PanelWidth(std::size_t panel) const { return panel + 1 == panels_ ? lastWidth_ : 16; }

    std::size_t inChannels_, outChannels_;
    std::size_t lastWidth_;  // output channels of the last panel: 16, or 24 (8 or fewer past a panel of 16)
    std::size_t panels_;
    float outputMin_, outputMax_;
    bool vectorized_;
    bool halfWeights_ = false;
    // Per panel (panelBytes_ apart): its width of bias values (floats), then as many weights per
    // input channel, floats or halves (zeros past outChannels).
    std::vector<float> storage_;
    std::size_t panelBytes_ = 0;   // a panel of 16 channels
    std::size_t packedBytes_ = 0;  // every panel's
    char* packed_ = nullptr;       // 64-byte aligned into storage_, or where MoveWeightsTo put them
    // The sparse form: by output channel, where its nonzero weights start (and the last ends);
    // by nonzero weight, its value and its input channel's byte offset in a turned block.
    bool sparse_ = false;
    std::vector<std::uint32_t> sparseStart_;
    std::vector<std::uint32_t> sparseOffset_;
    std::vector<float> sparseValue_;
    std::vector<float> sparseBias_;
};

}  // namespace platform::nn
