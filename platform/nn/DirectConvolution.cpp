/*
 * Computes dense NHWC convolutions by cutting the output into tasks of one row by one block of up
 * to 32 channels. The constructor repacks bias, slopes and weights per block, so that the values
 * one vector step needs lie side by side. Run hands the row and block pairs to the pool, and
 * RunTask turns each pair into a DirectRow and picks the vector kernel by the block's width, or
 * the portable one. Both kernels clip the window to the image instead of copying in padding, then
 * add up, clamp and apply the slopes. Tasks only read the packed data and write disjoint output
 * floats, so they need no locking.
 */
#include "platform/nn/DirectConvolution.h"

#include <algorithm>
#include <cmath>
#include <pthreadpool.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::nn {
namespace {

constexpr std::size_t kDirectLanes = 8;
// RunTask has kernels for one to four vectors only, so a larger block would also need new cases
// there.
constexpr std::size_t kDirectBlock = 32;  // output channels per block: four vectors

// What one task needs, filled in by RunTask. It owns nothing: the pointers lead into the caller's
// images and the convolution's packed_, and must stay valid until the row is done.
struct DirectRow {
    const DirectConvolution::Shape* shape;
    const float* image;  // the input image
    float* out;          // the output row at the block's first channel
    const float* bias;   // the block's: width values, then width slopes, then the weights
    // Also the stride between packed rows, so it must be rounded exactly as the constructor rounds
    // it.
    std::size_t width;   // the block's channels rounded up to 8
    std::size_t count;   // the block's channels
    std::size_t y;
    float outputMin, outputMax;
    bool prelu;
};

// The window taps inside the image: [first, end) of 0..kernel.
void DirectWindowRange(std::ptrdiff_t origin, std::size_t kernel, std::size_t size, std::size_t& first, std::size_t& end) {
    // A tap k reads position origin + k. With size 224 and kernel 3, origin -1 gives [1, 3), as
    // tap 0 falls in the padding, and origin 223 gives [0, 1).
    first = origin < 0 ? static_cast<std::size_t>(-origin) : 0;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(size) - origin;  // taps below this are inside
    end = last <= 0 ? 0 : std::min(kernel, static_cast<std::size_t>(last));
    // A window wholly in the padding before the image has first past kernel. The range then
    // becomes empty rather than negative, so end - first can't wrap around.
    if (end < first) end = first;
}

// Position of the window's first tap along one axis, negative while it starts in the padding;
// hence the signed type.
std::ptrdiff_t DirectOrigin(std::size_t index, std::size_t stride, std::size_t pad) {
    return static_cast<std::ptrdiff_t>(index * stride) - static_cast<std::ptrdiff_t>(pad);
}

// Handles one output channel at a time, reading its weights with a stride of width floats through
// the packed block. Skipped taps stand for zero padding, so a window with no taps inside gives
// just the bias, clamped and sloped.
void DirectRowPortable(const DirectRow& row) {
    const auto& s = *row.shape;
    const std::ptrdiff_t originY = DirectOrigin(row.y, s.strideH, s.padTop);
    std::size_t ky0, ky1;
    DirectWindowRange(originY, s.kernelHeight, s.inHeight, ky0, ky1);
    const float* slope = row.bias + row.width;
    const float* weights = slope + row.width;
    for (std::size_t x = 0; x < s.outWidth; ++x) {
        const std::ptrdiff_t originX = DirectOrigin(x, s.strideW, s.padLeft);
        std::size_t kx0, kx1;
        DirectWindowRange(originX, s.kernelWidth, s.inWidth, kx0, kx1);
        for (std::size_t o = 0; o < row.count; ++o) {
            float sum = row.bias[o];
            for (std::size_t ky = ky0; ky < ky1; ++ky)
                for (std::size_t kx = kx0; kx < kx1; ++kx) {
                    // The casts back to unsigned are fine because ky0 and kx0 already make both
                    // sums at least 0.
                    const float* in = row.image + (static_cast<std::size_t>(originY + static_cast<std::ptrdiff_t>(ky)) * s.inWidth +
                                                   static_cast<std::size_t>(originX + static_cast<std::ptrdiff_t>(kx))) * s.inChannels;
                    const float* w = weights + (ky * s.kernelWidth + kx) * s.inChannels * row.width + o;
                    for (std::size_t c = 0; c < s.inChannels; ++c) sum += in[c] * w[c * row.width];
                }
            float value = std::min(std::max(sum, row.outputMin), row.outputMax);
            // The slope comes after the clamp, so a value first raised to outputMin is still
            // scaled if that bound is negative.
            if (row.prelu && std::signbit(value)) value *= slope[o];
            row.out[x * s.outChannels + o] = value;
        }
    }
}

#if defined(__x86_64__)
// The first `lanes` (1..8) lanes set.
__attribute__((target("avx2,fma"))) inline __m256i DirectMaskFor(std::size_t lanes) {
    // Loading eight values from offset 8 - lanes slides the boundary into place: 3 lanes start at
    // index 5 and take three -1 and five 0.
    alignas(32) static const std::int32_t kBits[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kBits + kDirectLanes - std::min(lanes, kDirectLanes)));
}

// One call's worth of neighbouring pixels. All of them share the same weights and the same rows
// and span, so more than one pixel may be run together only where their windows are clipped alike.
struct DirectPixels {
    const float* in;          // the first pixel's first tap inside the image
    std::size_t pixelStep;    // floats between the windows of neighbouring pixels
    std::size_t inRowStride;  // floats between input rows
    const float* weights;     // the first tap's weights
    std::size_t wRowStride;   // floats between the weights of window rows
    std::size_t rows;         // window rows inside the image
    // Taps and channels can be one flat count because NHWC input and the packed weights both store
    // a window row's channels tap after tap without gaps.
    std::size_t span;         // taps x channels of each window row inside the image
    float* out;
};

// P pixels of one output row by V vectors of channels: each weight vector serves P pixels and each
// broadcast input value V vectors. The last vector stores only the lanes of `lastMask`.
template <std::size_t V, std::size_t P>
__attribute__((target("avx2,fma"))) inline void DirectPixelsAvx2(const DirectRow& row, const DirectPixels& run, __m256i lastMask,
                                                            bool lastFull, __m256 low, __m256 high) {
    // Equals row.width, since RunTask picks V from it; being a constant, it lets the offsets into
    // the packed block be fixed at compile time.
    constexpr std::size_t width = V * kDirectLanes;
    __m256 acc[P][V];
#pragma GCC unroll 16
    for (std::size_t v = 0; v < V; ++v) {
        const __m256 b = _mm256_loadu_ps(row.bias + v * kDirectLanes);
#pragma GCC unroll 16
        for (std::size_t p = 0; p < P; ++p) acc[p][v] = b;
    }
    const float* in = run.in;
    const float* w = run.weights;
    // Both pointers advance by full image and kernel rows, whatever the span, so taps clipped at
    // the left or right are stepped over.
    for (std::size_t r = 0; r < run.rows; ++r, in += run.inRowStride, w += run.wRowStride) {
        for (std::size_t t = 0; t < run.span; ++t) {
            __m256 wv[V];
#pragma GCC unroll 16
            for (std::size_t v = 0; v < V; ++v) wv[v] = _mm256_loadu_ps(w + t * width + v * kDirectLanes);
#pragma GCC unroll 16
            for (std::size_t p = 0; p < P; ++p) {
                const __m256 a = _mm256_broadcast_ss(in + p * run.pixelStep + t);
#pragma GCC unroll 16
                for (std::size_t v = 0; v < V; ++v) acc[p][v] = _mm256_fmadd_ps(a, wv[v], acc[p][v]);
            }
        }
    }
    // Neighbouring pixels lie outChannels floats apart, not width, because the other blocks'
    // channels sit between them.
    const std::size_t outStride = row.shape->outChannels;
    const float* slope = row.bias + width;
    const __m256 zero = _mm256_setzero_ps();
#pragma GCC unroll 16
    for (std::size_t p = 0; p < P; ++p) {
        float* out = run.out + p * outStride;
#pragma GCC unroll 16
        for (std::size_t v = 0; v < V; ++v) {
            __m256 x = _mm256_min_ps(_mm256_max_ps(acc[p][v], low), high);
            // max(x, 0) + slope min(x, 0): one of the two terms is 0, so the sum is exact.
            if (row.prelu)
                x = _mm256_add_ps(_mm256_max_ps(x, zero), _mm256_mul_ps(_mm256_min_ps(x, zero), _mm256_loadu_ps(slope + v * kDirectLanes)));
            // The lanes past the block's channels must not be stored: they belong to the next
            // pixel's first channels, which another task may be writing, or lie past the end of
            // the output.
            if (v + 1 < V || lastFull) _mm256_storeu_ps(out + v * kDirectLanes, x);
            else _mm256_maskstore_ps(out + v * kDirectLanes, lastMask, x);
        }
    }
}

// Computes a whole output row for a block of V vectors. The vertical clipping is the same for the
// entire row and is done once; horizontally, clipped columns go one by one through edge and the
// rest in groups of P.
template <std::size_t V>
__attribute__((target("avx2,fma"))) void DirectRowAvx2(const DirectRow& row) {
    // Twelve sums in registers (eight with one vector): the broadcasts and the weights both stay there.
    constexpr std::size_t P = V == 1 ? 8 : V == 2 ? 6 : V == 3 ? 4 : 3;
    const auto& s = *row.shape;
    const std::ptrdiff_t originY = DirectOrigin(row.y, s.strideH, s.padTop);
    std::size_t ky0, ky1;
    DirectWindowRange(originY, s.kernelHeight, s.inHeight, ky0, ky1);
    const __m256 low = _mm256_set1_ps(row.outputMin), high = _mm256_set1_ps(row.outputMax);
    // For 20 channels, width is 24 and V is 3, which leaves 20 - 16 = 4 lanes in the last vector.
    const std::size_t lastLanes = row.count - (V - 1) * kDirectLanes;
    const __m256i lastMask = DirectMaskFor(lastLanes);
    const bool lastFull = lastLanes == kDirectLanes;
    const float* weights = row.bias + 2 * row.width;
    const std::size_t tapStride = s.inChannels * row.width;  // floats of weights per tap
    DirectPixels run{};
    run.pixelStep = s.strideW * s.inChannels;
    run.inRowStride = s.inWidth * s.inChannels;
    run.wRowStride = s.kernelWidth * tapStride;
    run.rows = ky1 - ky0;
    // With no window row inside the image, the base stays at row 0, because originY may lie
    // outside the image; run.rows is then 0 and nothing is read.
    const float* image = row.image + (ky1 > ky0 ? static_cast<std::size_t>(originY + static_cast<std::ptrdiff_t>(ky0)) : 0) * run.inRowStride;
    // Points run at column x for taps [kx0, kx1). The fields set above hold for the whole row, so
    // only these four change between calls.
    auto at = [&](std::size_t x, std::size_t kx0, std::size_t kx1) {
        run.in = image + static_cast<std::size_t>(DirectOrigin(x, s.strideW, s.padLeft) + static_cast<std::ptrdiff_t>(kx0)) * s.inChannels;
        run.weights = weights + (ky0 * s.kernelWidth + kx0) * tapStride;
        run.span = (kx1 - kx0) * s.inChannels;
        run.out = row.out + x * s.outChannels;
    };
    // One pixel at a time with its window clipped to the image.
    auto edge = [&](std::size_t x) {
        std::size_t kx0, kx1;
        DirectWindowRange(DirectOrigin(x, s.strideW, s.padLeft), s.kernelWidth, s.inWidth, kx0, kx1);
        at(x, kx0, kx1);
        DirectPixelsAvx2<V, 1>(row, run, lastMask, lastFull, low, high);
    };
    // Output columns whose whole window lies inside the image: [inside0, inside1).
    const std::size_t inside0 = std::min(s.outWidth, (s.padLeft + s.strideW - 1) / s.strideW);
    std::size_t inside1 = inside0;
    // Keeps the unsigned subtraction below from wrapping when the kernel is wider than the image
    // plus its left padding; no column counts as inside then. For inWidth 224, padLeft 1, a kernel
    // of 3 and stride 2, inside1 is at most 222 / 2 + 1 = 112.
    if (s.inWidth + s.padLeft >= s.kernelWidth)
        inside1 = std::max(inside0, std::min(s.outWidth, (s.inWidth + s.padLeft - s.kernelWidth) / s.strideW + 1));
    for (std::size_t x = 0; x < inside0; ++x) edge(x);
    std::size_t x = inside0;
    for (; x + P <= inside1; x += P) {
        at(x, 0, s.kernelWidth);
        DirectPixelsAvx2<V, P>(row, run, lastMask, lastFull, low, high);
    }
    // Up to P - 1 unclipped columns left over from the groups.
    for (; x < inside1; ++x) {
        at(x, 0, s.kernelWidth);
        DirectPixelsAvx2<V, 1>(row, run, lastMask, lastFull, low, high);
    }
    for (; x < s.outWidth; ++x) edge(x);
}

// Both features are required, since the kernels are built for avx2 and fma together and would hit
// illegal instructions without either. The answer is worked out once and kept.
bool DirectHasAvx2Fma() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#else
bool DirectHasAvx2Fma() { return false; }
#endif

}  // namespace

// Shared by all tasks of one Run and never changed by them.
struct DirectConvolution::Task {
    const DirectConvolution* self;
    const float* input;
    float* output;
};

DirectConvolution::DirectConvolution(const Shape& shape, std::span<const float> weights, std::span<const float> bias,
                                     float outputMin, float outputMax, std::span<const float> slope, Kernel kernel)
    : shape_(shape), outputMin_(outputMin), outputMax_(outputMax), prelu_(!slope.empty()),
      vectorized_(kernel == Kernel::Best && DirectHasAvx2Fma()), blocks_((shape.outChannels + kDirectBlock - 1) / kDirectBlock) {
    // Input values per full window, and so weights per output channel.
    const std::size_t taps = shape.kernelHeight * shape.kernelWidth * shape.inChannels;
    for (std::size_t b = 0; b < blocks_; ++b) {
        const std::size_t first = b * kDirectBlock, count = std::min(kDirectBlock, shape.outChannels - first);
        const std::size_t width = (count + kDirectLanes - 1) / kDirectLanes * kDirectLanes;
        const std::size_t offset = packed_.size();
        // Offsets are kept rather than pointers because later resizes may move packed_. With 36
        // output channels and 27 taps, block 0 takes 29 x 32 = 928 floats, and block 1, four
        // channels padded to 8, starts at 928.
        blockOffset_.push_back(offset);
        packed_.resize(offset + (2 + taps) * width, 0.0f);
        float* block = packed_.data() + offset;
        for (std::size_t o = 0; o < count; ++o) {
            if (!bias.empty()) block[o] = bias[first + o];
            if (prelu_) block[width + o] = slope[first + o];
            // Turns weights stored channel by channel into rows holding one tap for all the
            // block's channels, so one input value can multiply a whole vector of them.
            for (std::size_t t = 0; t < taps; ++t) block[(2 + t) * width + o] = weights[(first + o) * taps + t];
        }
    }
}

void DirectConvolution::RunTask(void* context, std::size_t row, std::size_t block) {
    const Task& task = *static_cast<const Task*>(context);
    const DirectConvolution& self = *task.self;
    const Shape& s = self.shape_;
    // Rows are numbered through all images: with outHeight 112, row 230 is row 6 of image 2. The
    // output images are contiguous, so call.out can use the number undivided.
    const std::size_t image = row / s.outHeight;
    const std::size_t first = block * kDirectBlock;
    DirectRow call{};
    call.shape = &s;
    call.image = task.input + image * s.inHeight * s.inWidth * s.inChannels;
    call.out = task.output + row * s.outWidth * s.outChannels + first;
    call.bias = self.packed_.data() + self.blockOffset_[block];
    call.count = std::min(kDirectBlock, s.outChannels - first);
    call.width = (call.count + kDirectLanes - 1) / kDirectLanes * kDirectLanes;
    call.y = row % s.outHeight;
    call.outputMin = self.outputMin_;
    call.outputMax = self.outputMax_;
    call.prelu = self.prelu_;
#if defined(__x86_64__)
    if (self.vectorized_) {
        switch (call.width / kDirectLanes) {
        case 1: DirectRowAvx2<1>(call); return;
        case 2: DirectRowAvx2<2>(call); return;
        case 3: DirectRowAvx2<3>(call); return;
        default: DirectRowAvx2<4>(call); return;
        }
    }
#endif
    DirectRowPortable(call);
}

void DirectConvolution::Run(pthreadpool* pool, const float* input, float* output, std::size_t images, std::uint32_t flags) const {
    if (images == 0 || shape_.outHeight == 0 || shape_.outWidth == 0 || shape_.outChannels == 0) return;
    Task task{this, input, output};
    // The call returns only after every task has finished, which is why task can live on this
    // stack frame.
    pthreadpool_parallelize_2d(pool, RunTask, &task, images * shape_.outHeight, blocks_, flags);
}

}  // namespace platform::nn
