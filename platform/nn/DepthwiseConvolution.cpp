#include "platform/nn/DepthwiseConvolution.h"

#include <algorithm>
#include <pthreadpool.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::nn {
namespace {

constexpr std::size_t kLanes = 8;
constexpr std::size_t kPixels = 8;          // output pixels per vector step
constexpr std::size_t kChannelBlock = 64;   // channels per task

struct DepthwiseRow {
    const DepthwiseConvolution::Shape* shape;
    const float* image;    // the input image
    float* out;            // the output row
    const float* weights;  // kernelHeight x kernelWidth x paddedChannels
    const float* bias;
    std::size_t paddedChannels;
    std::size_t y;
    std::size_t firstChannel, endChannel;
    float outputMin, outputMax;
};

// The window rows inside the image: [first, end) of 0..kernelHeight.
void WindowRange(std::ptrdiff_t origin, std::size_t kernel, std::size_t size, std::size_t& first, std::size_t& end) {
    first = origin < 0 ? static_cast<std::size_t>(-origin) : 0;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(size) - origin;  // taps below this are inside
    end = last <= 0 ? 0 : std::min(kernel, static_cast<std::size_t>(last));
    if (end < first) end = first;
}

void RowPortable(const DepthwiseRow& row) {
    const auto& s = *row.shape;
    const std::ptrdiff_t originY = static_cast<std::ptrdiff_t>(row.y * s.strideH) - static_cast<std::ptrdiff_t>(s.padTop);
    std::size_t ky0, ky1;
    WindowRange(originY, s.kernelHeight, s.inHeight, ky0, ky1);
    for (std::size_t x = 0; x < s.outWidth; ++x) {
        const std::ptrdiff_t originX = static_cast<std::ptrdiff_t>(x * s.strideW) - static_cast<std::ptrdiff_t>(s.padLeft);
        std::size_t kx0, kx1;
        WindowRange(originX, s.kernelWidth, s.inWidth, kx0, kx1);
        for (std::size_t c = row.firstChannel; c < row.endChannel; ++c) {
            float sum = row.bias[c];
            for (std::size_t kx = kx0; kx < kx1; ++kx) {
                const float* in = row.image + static_cast<std::size_t>(originX + static_cast<std::ptrdiff_t>(kx)) * s.channels + c;
                for (std::size_t ky = ky0; ky < ky1; ++ky)
                    sum += in[static_cast<std::size_t>(originY + static_cast<std::ptrdiff_t>(ky)) * s.inWidth * s.channels] *
                           row.weights[(ky * s.kernelWidth + kx) * row.paddedChannels + c];
            }
            row.out[x * s.channels + c] = std::min(std::max(sum, row.outputMin), row.outputMax);
        }
    }
}

#if defined(__x86_64__)
// Loads and stores of eight channels, or of the first `count` when the group is the last and short.
struct LaneMask {
    bool full;
    __m256i mask;
};

// The mask of the first min(lanes, 8) lanes.
__attribute__((target("avx2,fma"))) inline LaneMask MaskFor(std::size_t lanes) {
    alignas(32) static const std::int32_t kBits[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    if (lanes >= kLanes) return {true, _mm256_set1_epi32(-1)};
    return {false, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kBits + kLanes - lanes))};
}

__attribute__((target("avx2,fma"))) inline __m256 Load(const float* p, const LaneMask& m) {
    return m.full ? _mm256_loadu_ps(p) : _mm256_maskload_ps(p, m.mask);
}

__attribute__((target("avx2,fma"))) inline void Store(float* p, __m256 v, const LaneMask& m) {
    if (m.full) _mm256_storeu_ps(p, v);
    else _mm256_maskstore_ps(p, m.mask, v);
}

// One output pixel, eight channels, the window clipped to the image.
__attribute__((target("avx2,fma"))) inline __m256 PixelAvx2(const DepthwiseRow& row, std::ptrdiff_t originY, std::size_t ky0,
                                                             std::size_t ky1, std::size_t x, std::size_t c,
                                                             const LaneMask& m) {
    const auto& s = *row.shape;
    const std::ptrdiff_t originX = static_cast<std::ptrdiff_t>(x * s.strideW) - static_cast<std::ptrdiff_t>(s.padLeft);
    std::size_t kx0, kx1;
    WindowRange(originX, s.kernelWidth, s.inWidth, kx0, kx1);
    const std::size_t rowStride = s.inWidth * s.channels;
    __m256 sum = _mm256_loadu_ps(row.bias + c);
    for (std::size_t kx = kx0; kx < kx1; ++kx) {
        const float* in = row.image + static_cast<std::size_t>(originX + static_cast<std::ptrdiff_t>(kx)) * s.channels + c;
        const float* w = row.weights + kx * row.paddedChannels + c;
        for (std::size_t ky = ky0; ky < ky1; ++ky)
            sum = _mm256_fmadd_ps(Load(in + static_cast<std::size_t>(originY + static_cast<std::ptrdiff_t>(ky)) * rowStride, m),
                                  _mm256_loadu_ps(w + ky * s.kernelWidth * row.paddedChannels), sum);
    }
    return sum;
}

__attribute__((target("avx2,fma"))) void EdgeAvx2(const DepthwiseRow& row, std::ptrdiff_t originY, std::size_t ky0,
                                                   std::size_t ky1, std::size_t x, std::size_t c, const LaneMask& m,
                                                   __m256 low, __m256 high) {
    const __m256 v = PixelAvx2(row, originY, ky0, ky1, x, c, m);
    Store(row.out + x * row.shape->channels + c, _mm256_min_ps(_mm256_max_ps(v, low), high), m);
}

// One output pixel (its window clipped to the image), 32 channels at a time in four independent
// sums, the rest eight at a time.
__attribute__((target("avx2,fma"))) void EdgePixelAvx2(const DepthwiseRow& row, std::ptrdiff_t originY, std::size_t ky0,
                                                        std::size_t ky1, std::size_t x, __m256 low, __m256 high) {
    const auto& s = *row.shape;
    const std::ptrdiff_t originX = static_cast<std::ptrdiff_t>(x * s.strideW) - static_cast<std::ptrdiff_t>(s.padLeft);
    std::size_t kx0, kx1;
    WindowRange(originX, s.kernelWidth, s.inWidth, kx0, kx1);
    const std::size_t rowStride = s.inWidth * s.channels, tapRowStride = s.kernelWidth * row.paddedChannels;
    std::size_t c = row.firstChannel;
    for (; c + 4 * kLanes <= row.endChannel; c += 4 * kLanes) {
        __m256 a0 = _mm256_loadu_ps(row.bias + c), a1 = _mm256_loadu_ps(row.bias + c + 8);
        __m256 a2 = _mm256_loadu_ps(row.bias + c + 16), a3 = _mm256_loadu_ps(row.bias + c + 24);
        for (std::size_t kx = kx0; kx < kx1; ++kx) {
            const float* in = row.image + (static_cast<std::size_t>(originY + static_cast<std::ptrdiff_t>(ky0)) * s.inWidth +
                                           static_cast<std::size_t>(originX + static_cast<std::ptrdiff_t>(kx))) * s.channels + c;
            const float* w = row.weights + (ky0 * s.kernelWidth + kx) * row.paddedChannels + c;
            for (std::size_t ky = ky0; ky < ky1; ++ky, in += rowStride, w += tapRowStride) {
                a0 = _mm256_fmadd_ps(_mm256_loadu_ps(in), _mm256_loadu_ps(w), a0);
                a1 = _mm256_fmadd_ps(_mm256_loadu_ps(in + 8), _mm256_loadu_ps(w + 8), a1);
                a2 = _mm256_fmadd_ps(_mm256_loadu_ps(in + 16), _mm256_loadu_ps(w + 16), a2);
                a3 = _mm256_fmadd_ps(_mm256_loadu_ps(in + 24), _mm256_loadu_ps(w + 24), a3);
            }
        }
        float* out = row.out + x * s.channels + c;
        _mm256_storeu_ps(out, _mm256_min_ps(_mm256_max_ps(a0, low), high));
        _mm256_storeu_ps(out + 8, _mm256_min_ps(_mm256_max_ps(a1, low), high));
        _mm256_storeu_ps(out + 16, _mm256_min_ps(_mm256_max_ps(a2, low), high));
        _mm256_storeu_ps(out + 24, _mm256_min_ps(_mm256_max_ps(a3, low), high));
    }
    for (; c < row.endChannel; c += kLanes) EdgeAvx2(row, originY, ky0, ky1, x, c, MaskFor(row.endChannel - c), low, high);
}

// Eight pixels whose windows lie inside the image, eight channels. Window is the window's side
// when every tap is inside (unrolled), else 0.
template <bool Full, std::size_t Window>
__attribute__((target("avx2,fma"))) void InteriorAvx2(const DepthwiseRow& row, std::ptrdiff_t originY, std::size_t ky0,
                                                       std::size_t ky1, std::size_t x, std::size_t c, const LaneMask& m,
                                                       __m256 low, __m256 high) {
    const auto& s = *row.shape;
    const std::size_t kernelWidth = Window ? Window : s.kernelWidth;
    if (Window) ky0 = 0, ky1 = Window;
    const std::size_t pixelStep = s.strideW * s.channels;
    auto load = [&m](const float* p) __attribute__((target("avx2,fma"))) {
        return Full ? _mm256_loadu_ps(p) : _mm256_maskload_ps(p, m.mask);
    };
    const __m256 b = _mm256_loadu_ps(row.bias + c);
    __m256 a0 = b, a1 = b, a2 = b, a3 = b, a4 = b, a5 = b, a6 = b, a7 = b;
    const std::size_t left = x * s.strideW - s.padLeft;
    // Taps column by column, as XNNPACK sums them, so the results stay the same.
    const std::size_t rowStride = s.inWidth * s.channels, tapRowStride = kernelWidth * row.paddedChannels;
#pragma GCC unroll 5
    for (std::size_t kx = 0; kx < kernelWidth; ++kx) {
        const float* in = row.image +
                          (static_cast<std::size_t>(originY + static_cast<std::ptrdiff_t>(ky0)) * s.inWidth + left + kx) * s.channels + c;
        const float* w = row.weights + (ky0 * kernelWidth + kx) * row.paddedChannels + c;
#pragma GCC unroll 5
        for (std::size_t ky = ky0; ky < ky1; ++ky, in += rowStride, w += tapRowStride) {
            const __m256 wv = _mm256_loadu_ps(w);
            a0 = _mm256_fmadd_ps(load(in), wv, a0);
            a1 = _mm256_fmadd_ps(load(in + pixelStep), wv, a1);
            a2 = _mm256_fmadd_ps(load(in + 2 * pixelStep), wv, a2);
            a3 = _mm256_fmadd_ps(load(in + 3 * pixelStep), wv, a3);
            a4 = _mm256_fmadd_ps(load(in + 4 * pixelStep), wv, a4);
            a5 = _mm256_fmadd_ps(load(in + 5 * pixelStep), wv, a5);
            a6 = _mm256_fmadd_ps(load(in + 6 * pixelStep), wv, a6);
            a7 = _mm256_fmadd_ps(load(in + 7 * pixelStep), wv, a7);
        }
    }
    float* out = row.out + x * s.channels + c;
    Store(out, _mm256_min_ps(_mm256_max_ps(a0, low), high), m);
    Store(out + s.channels, _mm256_min_ps(_mm256_max_ps(a1, low), high), m);
    Store(out + 2 * s.channels, _mm256_min_ps(_mm256_max_ps(a2, low), high), m);
    Store(out + 3 * s.channels, _mm256_min_ps(_mm256_max_ps(a3, low), high), m);
    Store(out + 4 * s.channels, _mm256_min_ps(_mm256_max_ps(a4, low), high), m);
    Store(out + 5 * s.channels, _mm256_min_ps(_mm256_max_ps(a5, low), high), m);
    Store(out + 6 * s.channels, _mm256_min_ps(_mm256_max_ps(a6, low), high), m);
    Store(out + 7 * s.channels, _mm256_min_ps(_mm256_max_ps(a7, low), high), m);
}

__attribute__((target("avx2,fma"))) void RowAvx2(const DepthwiseRow& row) {
    const auto& s = *row.shape;
    const std::ptrdiff_t originY = static_cast<std::ptrdiff_t>(row.y * s.strideH) - static_cast<std::ptrdiff_t>(s.padTop);
    std::size_t ky0, ky1;
    WindowRange(originY, s.kernelHeight, s.inHeight, ky0, ky1);
    const __m256 low = _mm256_set1_ps(row.outputMin), high = _mm256_set1_ps(row.outputMax);
    // Output columns whose whole window lies inside the image: [inside0, inside1); they go eight
    // at a time, the others (and those left over) one at a time.
    const std::size_t inside0 = std::min(s.outWidth, (s.padLeft + s.strideW - 1) / s.strideW);
    std::size_t inside1 = inside0;
    if (s.inWidth + s.padLeft >= s.kernelWidth)
        inside1 = std::max(inside0, std::min(s.outWidth, (s.inWidth + s.padLeft - s.kernelWidth) / s.strideW + 1));
    const std::size_t blocksEnd = inside0 + (inside1 - inside0) / kPixels * kPixels;
    for (std::size_t x = 0; x < inside0; ++x) EdgePixelAvx2(row, originY, ky0, ky1, x, low, high);
    const bool wholeRows = ky0 == 0 && ky1 == s.kernelHeight && s.kernelHeight == s.kernelWidth;
    const std::size_t window = wholeRows && (s.kernelWidth == 3 || s.kernelWidth == 5) ? s.kernelWidth : 0;
    for (std::size_t c = row.firstChannel; c < row.endChannel; c += kLanes) {
        const LaneMask m = MaskFor(row.endChannel - c);
        for (std::size_t x = inside0; x < blocksEnd; x += kPixels) {
            if (window == 3) {
                if (m.full) InteriorAvx2<true, 3>(row, originY, ky0, ky1, x, c, m, low, high);
                else InteriorAvx2<false, 3>(row, originY, ky0, ky1, x, c, m, low, high);
            } else if (window == 5) {
                if (m.full) InteriorAvx2<true, 5>(row, originY, ky0, ky1, x, c, m, low, high);
                else InteriorAvx2<false, 5>(row, originY, ky0, ky1, x, c, m, low, high);
            } else if (m.full) {
                InteriorAvx2<true, 0>(row, originY, ky0, ky1, x, c, m, low, high);
            } else {
                InteriorAvx2<false, 0>(row, originY, ky0, ky1, x, c, m, low, high);
            }
        }
    }
    for (std::size_t x = blocksEnd; x < s.outWidth; ++x) EdgePixelAvx2(row, originY, ky0, ky1, x, low, high);
}

bool DepthwiseHasAvx2Fma() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#else
bool DepthwiseHasAvx2Fma() { return false; }
#endif

}  // namespace

struct DepthwiseConvolution::Task {
    const DepthwiseConvolution* self;
    const float* input;
    float* output;
};

DepthwiseConvolution::DepthwiseConvolution(const Shape& shape, std::span<const float> weights, std::span<const float> bias,
                                           float outputMin, float outputMax, Kernel kernel)
    : shape_(shape), paddedChannels_((shape.channels + kLanes - 1) / kLanes * kLanes), outputMin_(outputMin),
      outputMax_(outputMax), vectorized_(kernel == Kernel::Best && DepthwiseHasAvx2Fma()) {
    const std::size_t taps = shape.kernelHeight * shape.kernelWidth;
    weights_.assign(taps * paddedChannels_, 0.0f);
    for (std::size_t t = 0; t < taps; ++t)
        std::copy_n(weights.begin() + static_cast<std::ptrdiff_t>(t * shape.channels), shape.channels,
                    weights_.begin() + static_cast<std::ptrdiff_t>(t * paddedChannels_));
    bias_.assign(paddedChannels_, 0.0f);
    if (!bias.empty()) std::copy_n(bias.begin(), shape.channels, bias_.begin());
}

void DepthwiseConvolution::RunTask(void* context, std::size_t row, std::size_t block) {
    const Task& task = *static_cast<const Task*>(context);
    const DepthwiseConvolution& self = *task.self;
    const Shape& s = self.shape_;
    const std::size_t image = row / s.outHeight;
    DepthwiseRow call{};
    call.shape = &s;
    call.image = task.input + image * s.inHeight * s.inWidth * s.channels;
    call.out = task.output + row * s.outWidth * s.channels;
    call.weights = self.weights_.data();
    call.bias = self.bias_.data();
    call.paddedChannels = self.paddedChannels_;
    call.y = row % s.outHeight;
    call.firstChannel = block * kChannelBlock;
    call.endChannel = std::min(s.channels, call.firstChannel + kChannelBlock);
    call.outputMin = self.outputMin_;
    call.outputMax = self.outputMax_;
#if defined(__x86_64__)
    if (self.vectorized_) {
        RowAvx2(call);
        return;
    }
#endif
    RowPortable(call);
}

void DepthwiseConvolution::Run(pthreadpool* pool, const float* input, float* output, std::size_t images,
                               std::uint32_t flags) const {
    if (images == 0 || shape_.outHeight == 0 || shape_.outWidth == 0 || shape_.channels == 0) return;
    Task task{this, input, output};
    pthreadpool_parallelize_2d(pool, RunTask, &task, images * shape_.outHeight,
                               (shape_.channels + kChannelBlock - 1) / kChannelBlock, flags);
}

}  // namespace platform::nn
