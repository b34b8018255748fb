#include "platform/nn/DepthwiseConvolution.h"

#include <algorithm>
#include <cstdint>
#include <pthreadpool.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/nn/PointwiseConvolution.h"

namespace platform::nn {
namespace {

constexpr std::size_t kLanes = 8;
constexpr std::size_t kChannelBlock = 64;     // channels per task of the portable kernel
constexpr std::size_t kBandFloats = 32768;    // a band's zero-padded copy on the stack (128 KB)
constexpr std::size_t kTasksPerThread = 4;     // bands are made smaller until there are this many
constexpr std::size_t kWholeTasksPerThread = 1;  // the same, for 3x3 windows at stride 1 (see PlanBands)
constexpr std::size_t kPanelTasksPerThread = 2;  // the same, for small images split by channels
constexpr std::size_t kMaxGroupsPerTask = 8;   // groups of eight channels copied together (or read in place)
constexpr std::size_t kWantedBandRows = 8;     // output rows a band of many groups should still have
constexpr std::size_t kInPlaceGroups = 16;     // groups of eight channels a task reads in place, at most
constexpr std::size_t kInPlaceMinWidth = 14;   // output columns an image read in place has at least
constexpr std::size_t kPrefetchBlocks = 2;     // blocks of whole pixels the input is fetched ahead
constexpr std::size_t kInPlaceWholeGroups = 160;  // of 3x3 windows at stride 1, which read whole pixels

constexpr std::size_t kWholeMinChannels = 24;  // on 8 or 16, reading the pixels whole was 1.1-1.4x slower

// 3x3 windows at stride 1 on whole groups of eight channels, three groups or more: read in place
// pixel by pixel.
bool WholePixels(const DepthwiseConvolution::Shape& s) {
    return s.kernelHeight == 3 && s.kernelWidth == 3 && s.strideH == 1 && s.strideW == 1 && s.channels % kLanes == 0 &&
           s.channels >= kWholeMinChannels;
}

// Groups of eight channels a task reads in place, at most.
std::size_t InPlaceGroupCap(const DepthwiseConvolution::Shape& s) { return WholePixels(s) ? kInPlaceWholeGroups : kInPlaceGroups; }

// The window rows inside the image: [first, end) of 0..kernelHeight.
void WindowRange(std::ptrdiff_t origin, std::size_t kernel, std::size_t size, std::size_t& first, std::size_t& end) {
    first = origin < 0 ? static_cast<std::size_t>(-origin) : 0;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(size) - origin;  // taps below this are inside
    end = last <= 0 ? 0 : std::min(kernel, static_cast<std::size_t>(last));
    if (end < first) end = first;
}

// The columns a band's copy holds: every column the output row's windows read, padding included.
std::size_t BandColumns(const DepthwiseConvolution::Shape& s) { return (s.outWidth - 1) * s.strideW + s.kernelWidth; }

std::size_t BandInputRows(const DepthwiseConvolution::Shape& s, std::size_t outRows) {
    return (outRows - 1) * s.strideH + s.kernelHeight;
}

struct PortableRow {
    const DepthwiseConvolution::Shape* shape;
    const float* image;    // the input image
    float* out;            // the output row
    const float* weights;  // by group of eight channels: kernelHeight x kernelWidth x 8
    const float* bias;
    std::size_t y;
    std::size_t firstChannel, endChannel;
    float outputMin, outputMax;
};

void RowPortable(const PortableRow& row) {
    const auto& s = *row.shape;
    const std::size_t taps = s.kernelHeight * s.kernelWidth;
    const std::ptrdiff_t originY = static_cast<std::ptrdiff_t>(row.y * s.strideH) - static_cast<std::ptrdiff_t>(s.padTop);
    std::size_t ky0, ky1;
    WindowRange(originY, s.kernelHeight, s.inHeight, ky0, ky1);
    for (std::size_t x = 0; x < s.outWidth; ++x) {
        const std::ptrdiff_t originX = static_cast<std::ptrdiff_t>(x * s.strideW) - static_cast<std::ptrdiff_t>(s.padLeft);
        std::size_t kx0, kx1;
        WindowRange(originX, s.kernelWidth, s.inWidth, kx0, kx1);
        for (std::size_t c = row.firstChannel; c < row.endChannel; ++c) {
            const float* w = row.weights + (c / kLanes) * taps * kLanes + c % kLanes;
            float sum = row.bias[c];
            // Taps column by column, as XNNPACK sums them.
            for (std::size_t kx = kx0; kx < kx1; ++kx) {
                const float* in = row.image + static_cast<std::size_t>(originX + static_cast<std::ptrdiff_t>(kx)) * s.channels + c;
                for (std::size_t ky = ky0; ky < ky1; ++ky)
                    sum += in[static_cast<std::size_t>(originY + static_cast<std::ptrdiff_t>(ky)) * s.inWidth * s.channels] *
                           w[(ky * s.kernelWidth + kx) * kLanes];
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

// A copy of input rows and columns of a few groups of eight channels, each group apart and eight
// channels to a pixel, with the padding (and the channels past the last) as zeros, so that every
// window over it is whole and every load a plain one; a zero tap adds nothing to a sum.
struct Copy {
    const DepthwiseConvolution::Shape* shape;
    const float* image;
    std::size_t channel, groups;  // the first channel, groups of eight from it
    std::ptrdiff_t firstRow;      // the input row of the copy's first
    std::size_t firstColumn;      // the padded column of the copy's first
    std::size_t columns;
    float* to;                    // by group: rows x columns x 8
    std::size_t groupStride;      // floats from one group's copy to the next
};

// Copied rows [first, first + count) of every group.
__attribute__((target("avx2,fma"))) void CopyRowsAvx2(const Copy& c, std::size_t first, std::size_t count) {
    const auto& s = *c.shape;
    const std::size_t columns = c.columns, groups = c.groups, groupStride = c.groupStride, channels = s.channels;
    const std::size_t rowStride = columns * kLanes;
    // Copied columns [left, inside) are in the image.
    const std::size_t left = std::min(columns, s.padLeft > c.firstColumn ? s.padLeft - c.firstColumn : 0);
    const std::size_t inside =
        std::max(left, std::min(columns, s.padLeft + s.inWidth > c.firstColumn ? s.padLeft + s.inWidth - c.firstColumn : 0));
    const __m256 zero = _mm256_setzero_ps();
    const std::size_t last = groups - 1;
    const LaneMask lastMask = MaskFor(channels - c.channel - last * kLanes);
    for (std::size_t r = first; r < first + count; ++r) {
        float* const to = c.to + r * rowStride;
        const std::ptrdiff_t iy = c.firstRow + static_cast<std::ptrdiff_t>(r);
        if (iy < 0 || iy >= static_cast<std::ptrdiff_t>(s.inHeight)) {
            for (std::size_t g = 0; g < groups; ++g) {
                float* plane = to + g * groupStride;
                for (std::size_t x = 0; x < columns; ++x) _mm256_storeu_ps(plane + x * kLanes, zero);
            }
            continue;
        }
        for (std::size_t g = 0; g < groups; ++g) {
            float* plane = to + g * groupStride;
            for (std::size_t x = 0; x < left; ++x) _mm256_storeu_ps(plane + x * kLanes, zero);
            for (std::size_t x = inside; x < columns; ++x) _mm256_storeu_ps(plane + x * kLanes, zero);
        }
        if (left == inside) continue;
        const float* from =
            c.image + (static_cast<std::size_t>(iy) * s.inWidth + c.firstColumn + left - s.padLeft) * channels + c.channel;
        for (std::size_t x = left; x < inside; ++x, from += channels) {
            float* column = to + x * kLanes;
            for (std::size_t g = 0; g < last; ++g) _mm256_storeu_ps(column + g * groupStride, _mm256_loadu_ps(from + g * kLanes));
            _mm256_storeu_ps(column + last * groupStride, Load(from + last * kLanes, lastMask));
        }
    }
}

// Asks for the image pixels of copied rows [first, first + count) ahead of their copy.
__attribute__((target("avx2,fma"))) void PrefetchRows(const Copy& c, std::size_t first, std::size_t count) {
    const auto& s = *c.shape;
    for (std::size_t r = first; r < first + count; ++r) {
        const std::ptrdiff_t iy = c.firstRow + static_cast<std::ptrdiff_t>(r);
        if (iy < 0 || iy >= static_cast<std::ptrdiff_t>(s.inHeight)) continue;
        const float* from = c.image + static_cast<std::size_t>(iy) * s.inWidth * s.channels + c.channel;
        for (std::size_t x = 0; x < s.inWidth; ++x)
            for (std::size_t f = 0; f < c.groups * kLanes; f += 16)
                _mm_prefetch(reinterpret_cast<const char*>(from + x * s.channels + f), _MM_HINT_T0);
    }
}

// One group of eight channels: its weights (kernelHeight x kernelWidth x 8), bias and clamp.
struct Group {
    const float* weights;
    __m256 bias, low, high;
    LaneMask mask;  // of the output's channels
};

// Rows x P output pixels of a K x K window at stride S over a copy (its rows `rowStride` floats
// apart): a window column's K weights stay in registers while the pixels' input columns pass,
// and each input row loaded serves every output row whose window covers it. Each sum takes its
// taps column by column, as XNNPACK sums them, so the results stay the same.
// In place, the input is the image itself, its pixels as far apart as the output's.
// Each starts on a cache line: placed as the code around it falls, the same block has run up to
// 10% slower.
template <std::size_t K, std::size_t S, std::size_t Rows, std::size_t P, bool InPlace = false>
__attribute__((target("avx2,fma"), noinline, aligned(64))) void BlockAvx2(const Group& g, const float* in,
                                                                          std::size_t rowStride, float* out,
                                                                          std::size_t outRowStride,
                                                                          std::size_t outPixelStride) {
    constexpr std::size_t inRows = (Rows - 1) * S + K;
    const std::size_t pixel = InPlace ? outPixelStride : kLanes;
    __m256 acc[Rows][P];
#pragma GCC unroll 8
    for (std::size_t o = 0; o < Rows; ++o)
#pragma GCC unroll 8
        for (std::size_t p = 0; p < P; ++p) acc[o][p] = g.bias;
#pragma GCC unroll 8
    for (std::size_t kx = 0; kx < K; ++kx) {
        __m256 w[K];
#pragma GCC unroll 8
        for (std::size_t ky = 0; ky < K; ++ky) w[ky] = _mm256_loadu_ps(g.weights + (ky * K + kx) * kLanes);
#pragma GCC unroll 8
        for (std::size_t r = 0; r < inRows; ++r) {
            const float* row = in + r * rowStride + kx * pixel;
#pragma GCC unroll 8
            for (std::size_t p = 0; p < P; ++p) {
                const __m256 v = _mm256_loadu_ps(row + p * S * pixel);
#pragma GCC unroll 8
                for (std::size_t o = 0; o < Rows; ++o)
                    if (r >= o * S && r - o * S < K) acc[o][p] = _mm256_fmadd_ps(v, w[r - o * S], acc[o][p]);
            }
        }
    }
#pragma GCC unroll 8
    for (std::size_t o = 0; o < Rows; ++o)
#pragma GCC unroll 8
        for (std::size_t p = 0; p < P; ++p)
            Store(out + o * outRowStride + p * outPixelStride, _mm256_min_ps(_mm256_max_ps(acc[o][p], g.low), g.high), g.mask);
}

// `count` output pixels of Rows rows, four at a time (two for more than two rows).
template <std::size_t K, std::size_t S, std::size_t Rows>
__attribute__((target("avx2,fma"), always_inline)) inline void PixelsAvx2(const Group& g, const float* in,
                                                                           std::size_t rowStride, std::size_t count, float* out,
                                                                           std::size_t outRowStride,
                                                                           std::size_t outPixelStride) {
    constexpr std::size_t P = Rows > 2 ? 2 : 4;
    std::size_t x = 0;
    for (; x + P <= count; x += P, in += P * S * kLanes, out += P * outPixelStride)
        BlockAvx2<K, S, Rows, P>(g, in, rowStride, out, outRowStride, outPixelStride);
    switch (count - x) {
        case 3: BlockAvx2<K, S, Rows, 3>(g, in, rowStride, out, outRowStride, outPixelStride); break;
        case 2: BlockAvx2<K, S, Rows, 2>(g, in, rowStride, out, outRowStride, outPixelStride); break;
        case 1: BlockAvx2<K, S, Rows, 1>(g, in, rowStride, out, outRowStride, outPixelStride); break;
        default: break;
    }
}

// PixelsAvx2 on `rows` rows, 1 to MaxRows.
template <std::size_t K, std::size_t S, std::size_t MaxRows>
__attribute__((target("avx2,fma"), always_inline)) inline void RowsAvx2(std::size_t rows, const Group& g, const float* in,
                                                                         std::size_t rowStride, std::size_t count, float* out,
                                                                         std::size_t outRowStride, std::size_t outPixelStride) {
    if constexpr (MaxRows > 1) {
        if (rows < MaxRows) return RowsAvx2<K, S, MaxRows - 1>(rows, g, in, rowStride, count, out, outRowStride, outPixelStride);
    }
    PixelsAvx2<K, S, MaxRows>(g, in, rowStride, count, out, outRowStride, outPixelStride);
}

// The task of one band of output rows and a few groups of eight channels.
struct Band {
    const DepthwiseConvolution::Shape* shape;
    const float* image;
    float* out;  // the band's first output row, at its first channel
    std::size_t y0, rows, channel, groups;
    const Group* group;
    float* scratch;  // room for the band's copy
};

// The band copied whole (the rows of each pair just before it, those of the next pair fetched
// while it runs), its rows two at a time (one when a single row is left); 5x5 windows at stride
// 1 four rows by two pixels at a time, the same eight sums, each input row loaded serving four
// output rows, not two.
template <std::size_t K, std::size_t S>
__attribute__((target("avx2,fma"))) void CopiedBandAvx2(const Band& band) {
    const auto& s = *band.shape;
    Copy copy{&s, band.image, band.channel, band.groups, 0, 0, BandColumns(s), band.scratch, 0};
    copy.firstRow = static_cast<std::ptrdiff_t>(band.y0 * S) - static_cast<std::ptrdiff_t>(s.padTop);
    const std::size_t inRows = BandInputRows(s, band.rows), rowStride = copy.columns * kLanes;
    copy.groupStride = inRows * rowStride;
    const std::size_t outRowStride = s.outWidth * s.channels;
    std::size_t copied = 0;
    constexpr std::size_t kStep = K == 5 && S == 1 ? 4 : 2;
    for (std::size_t y = 0; y < band.rows; y += kStep) {
        const std::size_t pair = std::min<std::size_t>(kStep, band.rows - y), needed = (y + pair - 1) * S + K;
        CopyRowsAvx2(copy, copied, needed - copied);
        copied = needed;
        PrefetchRows(copy, copied, std::min(kStep * S, inRows - copied));
        if (y + kStep >= band.rows && band.channel + band.groups * kLanes < s.channels) {
            // The last pair: the first rows of the next channels, likely this thread's next task.
            Copy next = copy;
            next.channel += band.groups * kLanes;
            next.groups = std::min(band.groups, (s.channels - next.channel + kLanes - 1) / kLanes);
            PrefetchRows(next, 0, std::min(K + S, inRows));
        }
        for (std::size_t g = 0; g < band.groups; ++g) {
            const float* in = band.scratch + g * copy.groupStride + y * S * rowStride;
            float* to = band.out + y * outRowStride + g * kLanes;
            RowsAvx2<K, S, kStep>(pair, band.group[g], in, rowStride, s.outWidth, to, outRowStride, s.channels);
        }
    }
}

// Rows x P output pixels of a 3x3 window at stride 1 over whole pixels, `groups` groups of eight
// channels one after another, so that the image is read in order. rows[r] is input row r at the
// window's first column, each pixel `pixel` floats on; with ZeroFirst (ZeroLast) the first (last)
// column is padding, taken as zeros without a load. The same sums as BlockAvx2's: the zero taps
// are multiplied in. Each row's pointer passes an empty asm at every window column, which keeps
// the compiler from holding the columns two window columns share in registers (it spills then).
// A part of `ahead` (two lines of each of Rows rows aheadRowBytes apart) is fetched at each group.
template <std::size_t Rows, std::size_t P, bool ZeroFirst, bool ZeroLast>
__attribute__((target("avx2,fma"), noinline, aligned(64))) void WholeBlockAvx2(const Group* group, std::size_t groups,
                                                                               const float* const* rows, std::size_t pixel,
                                                                               float* out, std::size_t outRowStride,
                                                                               std::size_t outPixel, const char* ahead,
                                                                               std::size_t aheadRowBytes) {
    constexpr std::size_t K = 3, inRows = Rows + K - 1;
    const float* row[inRows];
#pragma GCC unroll 4
    for (std::size_t r = 0; r < inRows; ++r) row[r] = rows[r];
    const __m256 zero = _mm256_setzero_ps();
    for (std::size_t gi = 0; gi < groups; ++gi, out += kLanes, ahead += 128) {
#pragma GCC unroll 2
        for (std::size_t o = 0; o < Rows; ++o) {
            _mm_prefetch(ahead + o * aheadRowBytes, _MM_HINT_T0);
            _mm_prefetch(ahead + o * aheadRowBytes + 64, _MM_HINT_T0);
        }
        const Group& g = group[gi];
        __m256 acc[Rows][P];
#pragma GCC unroll 8
        for (std::size_t o = 0; o < Rows; ++o)
#pragma GCC unroll 8
            for (std::size_t p = 0; p < P; ++p) acc[o][p] = g.bias;
#pragma GCC unroll 8
        for (std::size_t kx = 0; kx < K; ++kx) {
            __m256 w[K];
#pragma GCC unroll 8
            for (std::size_t ky = 0; ky < K; ++ky) w[ky] = _mm256_loadu_ps(g.weights + (ky * K + kx) * kLanes);
#pragma GCC unroll 8
            for (std::size_t r = 0; r < inRows; ++r) {
                const float* at = row[r] + kx * pixel;
                asm("" : "+r"(at));
#pragma GCC unroll 8
                for (std::size_t p = 0; p < P; ++p) {
                    const std::size_t q = p + kx;
                    const __m256 v = (ZeroFirst && q == 0) || (ZeroLast && q == P + K - 2) ? zero : _mm256_loadu_ps(at + p * pixel);
#pragma GCC unroll 8
                    for (std::size_t o = 0; o < Rows; ++o)
                        if (r >= o && r - o < K) acc[o][p] = _mm256_fmadd_ps(v, w[r - o], acc[o][p]);
                }
            }
        }
#pragma GCC unroll 8
        for (std::size_t o = 0; o < Rows; ++o)
#pragma GCC unroll 8
            for (std::size_t p = 0; p < P; ++p)
                _mm256_storeu_ps(out + o * outRowStride + p * outPixel, _mm256_min_ps(_mm256_max_ps(acc[o][p], g.low), g.high));
#pragma GCC unroll 4
        for (std::size_t r = 0; r < inRows; ++r) row[r] += kLanes;
    }
}

using WholeBlock = void (*)(const Group*, std::size_t, const float* const*, std::size_t, float*, std::size_t, std::size_t,
                            const char*, std::size_t);

// The block of `rows` output rows (1 or 2) and `pixels` (1 to 4), its first or last column padding.
template <std::size_t Rows, std::size_t P>
WholeBlock WholeBlockOfColumns(bool zeroFirst, bool zeroLast) {
    if (zeroFirst) return zeroLast ? WholeBlockAvx2<Rows, P, true, true> : WholeBlockAvx2<Rows, P, true, false>;
    return zeroLast ? WholeBlockAvx2<Rows, P, false, true> : WholeBlockAvx2<Rows, P, false, false>;
}

template <std::size_t Rows>
WholeBlock WholeBlockOf(std::size_t pixels, bool zeroFirst, bool zeroLast) {
    switch (pixels) {
        case 4: return WholeBlockOfColumns<Rows, 4>(zeroFirst, zeroLast);
        case 3: return WholeBlockOfColumns<Rows, 3>(zeroFirst, zeroLast);
        case 2: return WholeBlockOfColumns<Rows, 2>(zeroFirst, zeroLast);
        default: return WholeBlockOfColumns<Rows, 1>(zeroFirst, zeroLast);
    }
}

// `count` output pixels from x0 of Rows rows read in place (their windows inside the image), four
// at a time, every group of the band at each.
template <std::size_t K, std::size_t S, std::size_t Rows>
__attribute__((target("avx2,fma"))) void InPlacePixelsAvx2(const Band& band, std::size_t y, std::size_t x0, std::size_t count) {
    const auto& s = *band.shape;
    const std::size_t c = s.channels, rowStride = s.inWidth * c, outRowStride = s.outWidth * c;
    const std::size_t iy = (band.y0 + y) * S - s.padTop, ix = x0 * S - s.padLeft;
    const float* in = band.image + (iy * s.inWidth + ix) * c + band.channel;
    float* out = band.out + y * outRowStride + x0 * c;
    constexpr std::size_t P = 4;
    std::size_t x = 0;
    for (; x + P <= count; x += P, in += P * S * c, out += P * c)
        for (std::size_t g = 0; g < band.groups; ++g)
            BlockAvx2<K, S, Rows, P, true>(band.group[g], in + g * kLanes, rowStride, out + g * kLanes, outRowStride, c);
    const std::size_t left = count - x;
    for (std::size_t g = 0; g < band.groups && left > 0; ++g) {
        const float* from = in + g * kLanes;
        float* to = out + g * kLanes;
        if (left == 3) BlockAvx2<K, S, Rows, 3, true>(band.group[g], from, rowStride, to, outRowStride, c);
        else if (left == 2) BlockAvx2<K, S, Rows, 2, true>(band.group[g], from, rowStride, to, outRowStride, c);
        else BlockAvx2<K, S, Rows, 1, true>(band.group[g], from, rowStride, to, outRowStride, c);
    }
}

// `count` output pixels from x0 of Rows rows from a copy of the input they read, with its padding:
// as many groups copied at once as the scratch holds.
template <std::size_t K, std::size_t S, std::size_t Rows>
__attribute__((target("avx2,fma"))) void CopiedPixelsAvx2(const Band& band, std::size_t y, std::size_t x0, std::size_t count,
                                                           std::size_t scratchFloats) {
    const auto& s = *band.shape;
    const std::size_t inRows = (Rows - 1) * S + K, columns = (count - 1) * S + K, rowStride = columns * kLanes;
    const std::size_t outRowStride = s.outWidth * s.channels;
    const std::size_t batch = std::max<std::size_t>(1, scratchFloats / (inRows * rowStride));
    Copy copy{&s, band.image, 0, 0, 0, x0 * S, columns, band.scratch, inRows * rowStride};
    copy.firstRow = static_cast<std::ptrdiff_t>((band.y0 + y) * S) - static_cast<std::ptrdiff_t>(s.padTop);
    for (std::size_t first = 0; first < band.groups; first += batch) {
        copy.channel = band.channel + first * kLanes;
        copy.groups = std::min(batch, band.groups - first);
        CopyRowsAvx2(copy, 0, inRows);
        for (std::size_t g = 0; g < copy.groups; ++g)
            PixelsAvx2<K, S, Rows>(band.group[first + g], band.scratch + g * copy.groupStride, rowStride, count,
                                   band.out + y * outRowStride + x0 * s.channels + (first + g) * kLanes, outRowStride,
                                   s.channels);
    }
}

// The output columns whose windows lie inside the image's columns: [first, end).
void InsideColumns(const DepthwiseConvolution::Shape& s, std::size_t& first, std::size_t& end) {
    first = std::min(s.outWidth, (s.padLeft + s.strideW - 1) / s.strideW);
    end = s.inWidth + s.padLeft >= s.kernelWidth ? std::min(s.outWidth, (s.inWidth + s.padLeft - s.kernelWidth) / s.strideW + 1) : 0;
    end = std::max(end, first);
}

// The band read in place two rows at a time where the windows lie inside the image; the pixels
// whose windows reach into the padding, and rows whose windows do, from small copies.
template <std::size_t K, std::size_t S>
__attribute__((target("avx2,fma"))) void InPlaceBandAvx2(const Band& band, std::size_t scratchFloats) {
    const auto& s = *band.shape;
    std::size_t first, end;
    InsideColumns(s, first, end);
    for (std::size_t y = 0; y < band.rows; y += 2) {
        const std::size_t pair = std::min<std::size_t>(2, band.rows - y), inRows = (pair - 1) * S + K;
        const std::ptrdiff_t iy = static_cast<std::ptrdiff_t>((band.y0 + y) * S) - static_cast<std::ptrdiff_t>(s.padTop);
        const bool inside = iy >= 0 && iy + static_cast<std::ptrdiff_t>(inRows) <= static_cast<std::ptrdiff_t>(s.inHeight);
        auto copied = [&](std::size_t x0, std::size_t count) {
            if (count == 0) return;
            if (pair == 2) CopiedPixelsAvx2<K, S, 2>(band, y, x0, count, scratchFloats);
            else CopiedPixelsAvx2<K, S, 1>(band, y, x0, count, scratchFloats);
        };
        if (!inside || first == end) {
            copied(0, s.outWidth);
            continue;
        }
        copied(0, first);
        if (pair == 2) InPlacePixelsAvx2<K, S, 2>(band, y, first, end - first);
        else InPlacePixelsAvx2<K, S, 1>(band, y, first, end - first);
        copied(end, s.outWidth - end);
    }
}

// 3x3 windows at stride 1 on whole pixels: two output rows by four pixels at a time, every group
// of the band at each, read in place, so the image is read in order, pixel by pixel. Rows of
// padding read a row of zeros, a column of it on either side is left out of the loads; a window
// wider in padding than that reads a copy of its pixels, zero-padded.
__attribute__((target("avx2,fma"))) void WholePixelsBandAvx2(const Band& band) {
    constexpr std::size_t K = 3, P = 4;
    const auto& s = *band.shape;
    const std::size_t c = s.channels, width = band.groups * kLanes, rowStride = s.inWidth * c;
    const std::size_t outRowStride = s.outWidth * c, pixels = s.inHeight * s.inWidth;
    const auto height = static_cast<std::ptrdiff_t>(s.inHeight), inWidth = static_cast<std::ptrdiff_t>(s.inWidth);
    // The scratch: a row of zeros as long as a block's window, then room for a window's copy.
    float* const zeros = band.scratch;
    float* const copy = band.scratch + (P + K - 1) * c;
    if (band.y0 < s.padTop || band.y0 + band.rows + K - 1 > s.padTop + s.inHeight)
        for (std::size_t q = 0; q < P + K - 1; ++q) std::fill_n(zeros + q * c, width, 0.0f);
    for (std::size_t y = 0; y < band.rows; y += 2) {
        const std::size_t pair = std::min<std::size_t>(2, band.rows - y), inRows = pair + K - 1;
        const std::ptrdiff_t iy = static_cast<std::ptrdiff_t>(band.y0 + y) - static_cast<std::ptrdiff_t>(s.padTop);
        float* out = band.out + y * outRowStride;
        for (std::size_t x = 0; x < s.outWidth; x += P, out += P * c) {
            const std::size_t n = std::min(P, s.outWidth - x), columns = n + K - 1;
            const std::ptrdiff_t ix = static_cast<std::ptrdiff_t>(x) - static_cast<std::ptrdiff_t>(s.padLeft);
            // The rows this pair reads first a few blocks ahead, a part at each group (all at once,
            // the prefetches queue up in front of the block's loads); past the row's end, those of
            // the next pair.
            std::ptrdiff_t column = ix + static_cast<std::ptrdiff_t>(kPrefetchBlocks * P + K - 1), row = iy + K - 1;
            if (column >= inWidth) column -= inWidth, row += 2;
            const char* ahead = reinterpret_cast<const char*>(zeros);
            std::size_t aheadRow = 0;
            if (row >= 0 && column >= 0 &&
                (static_cast<std::size_t>(row) + pair) * s.inWidth + static_cast<std::size_t>(column) + P <= pixels) {
                ahead = reinterpret_cast<const char*>(
                    band.image + (static_cast<std::size_t>(row) * s.inWidth + static_cast<std::size_t>(column)) * c + band.channel);
                aheadRow = rowStride * sizeof(float);
            }
            const float* rows[4];
            std::size_t pixel = c;
            const bool zeroFirst = ix == -1, zeroLast = ix + static_cast<std::ptrdiff_t>(columns) == inWidth + 1;
            WholeBlock block;
            if (ix >= -1 && ix + static_cast<std::ptrdiff_t>(columns) <= inWidth + 1) {
                for (std::size_t r = 0; r < inRows; ++r) {
                    const std::ptrdiff_t sy = iy + static_cast<std::ptrdiff_t>(r);
                    // The first column's address, never loaded when it is padding.
                    rows[r] = sy < 0 || sy >= height
                                  ? zeros
                                  : reinterpret_cast<const float*>(
                                        reinterpret_cast<std::uintptr_t>(band.image + static_cast<std::size_t>(sy) * rowStride + band.channel) +
                                        static_cast<std::uintptr_t>(ix * static_cast<std::ptrdiff_t>(c * sizeof(float))));
                }
                block = pair == 2 ? WholeBlockOf<2>(n, zeroFirst, zeroLast) : WholeBlockOf<1>(n, zeroFirst, zeroLast);
            } else {
                // The window's pixels, the band's channels of each together, zeros for the padding.
                float* to = copy;
                for (std::size_t r = 0; r < inRows; ++r) {
                    const std::ptrdiff_t sy = iy + static_cast<std::ptrdiff_t>(r);
                    rows[r] = to;
                    for (std::size_t q = 0; q < columns; ++q, to += width) {
                        const std::ptrdiff_t sx = ix + static_cast<std::ptrdiff_t>(q);
                        if (sy < 0 || sy >= height || sx < 0 || sx >= inWidth) {
                            std::fill_n(to, width, 0.0f);
                            continue;
                        }
                        std::copy_n(band.image + (static_cast<std::size_t>(sy) * s.inWidth + static_cast<std::size_t>(sx)) * c + band.channel,
                                    width, to);
                    }
                }
                pixel = width;
                block = pair == 2 ? WholeBlockOf<2>(n, false, false) : WholeBlockOf<1>(n, false, false);
            }
            block(band.group, band.groups, rows, pixel, out, outRowStride, c, ahead, aheadRow);
        }
    }
}

// Any other window or stride: the band copied whole, one row, four pixels at a time.
template <std::size_t P>
__attribute__((target("avx2,fma"))) inline void AnyBlockAvx2(const DepthwiseConvolution::Shape& s, const Group& g,
                                                              const float* in, std::size_t rowStride, float* out) {
    __m256 acc[P];
#pragma GCC unroll 4
    for (std::size_t p = 0; p < P; ++p) acc[p] = g.bias;
    for (std::size_t kx = 0; kx < s.kernelWidth; ++kx)
        for (std::size_t ky = 0; ky < s.kernelHeight; ++ky) {
            const __m256 w = _mm256_loadu_ps(g.weights + (ky * s.kernelWidth + kx) * kLanes);
            const float* tap = in + ky * rowStride + kx * kLanes;
#pragma GCC unroll 4
            for (std::size_t p = 0; p < P; ++p)
                acc[p] = _mm256_fmadd_ps(_mm256_loadu_ps(tap + p * s.strideW * kLanes), w, acc[p]);
        }
#pragma GCC unroll 4
    for (std::size_t p = 0; p < P; ++p) Store(out + p * s.channels, _mm256_min_ps(_mm256_max_ps(acc[p], g.low), g.high), g.mask);
}

__attribute__((target("avx2,fma"))) void AnyBandAvx2(const Band& band) {
    const auto& s = *band.shape;
    Copy copy{&s, band.image, band.channel, band.groups, 0, 0, BandColumns(s), band.scratch, 0};
    copy.firstRow = static_cast<std::ptrdiff_t>(band.y0 * s.strideH) - static_cast<std::ptrdiff_t>(s.padTop);
    const std::size_t rowStride = copy.columns * kLanes;
    copy.groupStride = BandInputRows(s, band.rows) * rowStride;
    CopyRowsAvx2(copy, 0, BandInputRows(s, band.rows));
    for (std::size_t g = 0; g < band.groups; ++g)
        for (std::size_t y = 0; y < band.rows; ++y) {
            const float* in = band.scratch + g * copy.groupStride + y * s.strideH * rowStride;
            float* row = band.out + y * s.outWidth * s.channels + g * kLanes;
            std::size_t x = 0;
            for (; x + 4 <= s.outWidth; x += 4)
                AnyBlockAvx2<4>(s, band.group[g], in + x * s.strideW * kLanes, rowStride, row + x * s.channels);
            for (; x < s.outWidth; ++x) AnyBlockAvx2<1>(s, band.group[g], in + x * s.strideW * kLanes, rowStride, row + x * s.channels);
        }
}

struct BandJob {
    const DepthwiseConvolution::Shape* shape;
    const float* input;
    float* output;
    const float* weights;  // by group of eight channels
    const float* bias;
    std::size_t bandRows, bands, groupsPerTask, groups;
    float outputMin, outputMax;
    bool inPlace;
};

__attribute__((target("avx2,fma"))) void RunBandAvx2(void* context, std::size_t bandIndex, std::size_t task) {
    const BandJob& job = *static_cast<const BandJob*>(context);
    const auto& s = *job.shape;
    const std::size_t image = bandIndex / job.bands, firstGroup = task * job.groupsPerTask;
    Band band;
    band.shape = &s;
    band.image = job.input + image * s.inHeight * s.inWidth * s.channels;
    band.y0 = bandIndex % job.bands * job.bandRows;
    band.rows = std::min(s.outHeight - band.y0, job.bandRows);
    band.channel = firstGroup * kLanes;
    band.groups = std::min(job.groupsPerTask, job.groups - firstGroup);
    band.out = job.output + ((image * s.outHeight + band.y0) * s.outWidth) * s.channels + band.channel;
    // In place, a copy of one pair of rows of a group at least; otherwise the band's.
    // Whole pixels: a row of zeros and a window's copy, four rows of six pixels.
    const bool whole = job.inPlace && WholePixels(s);
    const std::size_t scratch = whole          ? 6 * s.channels + 4 * 6 * band.groups * kLanes
                                : job.inPlace ? BandInputRows(s, std::min<std::size_t>(2, band.rows)) * BandColumns(s) * kLanes
                                              : band.groups * BandInputRows(s, band.rows) * BandColumns(s) * kLanes;
    alignas(32) float local[kBandFloats];
    std::vector<float> large;  // a copy too large for the stack
    band.scratch = local;
    if (scratch > kBandFloats) {
        large.resize(scratch);
        band.scratch = large.data();
    }
    Group groups[std::max({kMaxGroupsPerTask, kInPlaceGroups, kInPlaceWholeGroups})];
    const std::size_t taps = s.kernelHeight * s.kernelWidth;
    for (std::size_t g = 0; g < band.groups; ++g) {
        const std::size_t channel = band.channel + g * kLanes;
        groups[g].weights = job.weights + (firstGroup + g) * taps * kLanes;
        groups[g].bias = _mm256_loadu_ps(job.bias + channel);
        groups[g].low = _mm256_set1_ps(job.outputMin);
        groups[g].high = _mm256_set1_ps(job.outputMax);
        groups[g].mask = MaskFor(s.channels - channel);
    }
    band.group = groups;
    const bool square = s.kernelHeight == s.kernelWidth && s.strideH == s.strideW;
    const std::size_t k = square ? s.kernelWidth : 0, stride = s.strideW;
    const std::size_t room = std::max(scratch, kBandFloats);
    if (whole) WholePixelsBandAvx2(band);
    else if (job.inPlace && k == 3 && stride == 1) InPlaceBandAvx2<3, 1>(band, room);
    else if (job.inPlace && k == 3 && stride == 2) InPlaceBandAvx2<3, 2>(band, room);
    else if (job.inPlace && k == 5 && stride == 2) InPlaceBandAvx2<5, 2>(band, room);
    else if (k == 3 && stride == 1) CopiedBandAvx2<3, 1>(band);
    else if (k == 3 && stride == 2) CopiedBandAvx2<3, 2>(band);
    else if (k == 5 && stride == 1) CopiedBandAvx2<5, 1>(band);
    else if (k == 5 && stride == 2) CopiedBandAvx2<5, 2>(band);
    else AnyBandAvx2(band);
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
        for (std::size_t c = 0; c < shape.channels; ++c)
            weights_[(c / kLanes * taps + t) * kLanes + c % kLanes] = weights[t * shape.channels + c];
    bias_.assign(paddedChannels_, 0.0f);
    if (!bias.empty()) std::copy_n(bias.begin(), shape.channels, bias_.begin());
    // The image read in place where that is faster than a band's copy, on whole groups of eight
    // channels (a load past the last channel could leave the image): 3x3 windows at stride 1 on
    // whole pixels, the padding as zeros (WholePixels); 3x3 windows at stride 2 or at stride 1 on
    // 16 channels or fewer, and 5x5 windows at stride 2 on 64 channels or fewer (on more, the
    // seven rows a pair of output rows reads outgrow the level-2 cache), their borders copied, on
    // images wide enough that few windows reach into the padding.
    const bool square = shape.kernelHeight == shape.kernelWidth && shape.strideH == shape.strideW;
    const std::size_t k = square ? shape.kernelWidth : 0, stride = shape.strideW;
    inPlace_ = vectorized_ && shape.channels % kLanes == 0 &&
               (WholePixels(shape) || (shape.outWidth >= kInPlaceMinWidth && ((k == 3 && (stride == 2 || stride == 1)) ||
                                                                (k == 5 && stride == 2 && shape.channels <= 64))));
}

DepthwiseConvolution::Bands DepthwiseConvolution::PlanBands(std::size_t threads, std::size_t images) const {
    // As many groups of eight channels to a task as fit on the stack with several rows (the
    // copy then reads whole cache lines of each pixel), and as many output rows as fit with
    // them; smaller when that leaves too few tasks to keep every thread busy. An even number of
    // rows when more than one and fewer than all, as rows go two at a time (a band of every row
    // keeps an odd count: split, its last band would copy K input rows for one output row).
    const std::size_t groups = paddedChannels_ / kLanes, columns = BandColumns(shape_);
    // Small images at more than one thread (the pixels of every image no more than the rows the
    // 1x1 kernel splits by panels): every row of two groups to a task, one panel of the 1x1
    // kernel. pthreadpool hands each thread one run of tasks in order, so thread t reads the
    // channels it wrote in the step before. 3x3 windows at stride 1, which read whole pixels in
    // order, keep their bands of rows while every thread has one (split by channels, they were up
    // to 1.5x slower).
    const bool whole = inPlace_ && WholePixels(shape_);
    if (threads > 1 && images * shape_.inHeight * shape_.inWidth <= PointwiseConvolution::kStripeMinRows &&
        (groups + 1) / 2 >= kPanelTasksPerThread * threads && (!whole || shape_.outHeight < 2 * threads)) {
        Bands plan;
        plan.rows = shape_.outHeight;
        plan.groupsPerTask = 2;
        return plan;
    }
    if (inPlace_) {
        // Nothing copied but the borders: every row, the groups split evenly into tasks of at
        // most kInPlaceGroups; shorter bands (of two rows at least), then fewer groups, until
        // every thread has several tasks.
        Bands plan;
        const std::size_t cap = InPlaceGroupCap(shape_), parts = (groups + cap - 1) / cap;
        plan.groupsPerTask = (groups + parts - 1) / parts;
        plan.rows = shape_.outHeight;
        auto tasks = [&] {
            return (groups + plan.groupsPerTask - 1) / plan.groupsPerTask * ((shape_.outHeight + plan.rows - 1) / plan.rows);
        };
        // 3x3 windows at stride 1 keep their pixels whole: bands down to two rows, one for each
        // thread (more, shorter, came out slower: each reads its rows in order), and the groups
        // split only when that leaves a thread without a band.
        const std::size_t wanted = (whole ? kWholeTasksPerThread : kTasksPerThread) * threads;
        while (threads > 1 && tasks() < wanted) {
            if (plan.rows > 2) plan.rows = std::max<std::size_t>(2, (plan.rows + 1) / 2);
            else if (plan.groupsPerTask > 1 && (!whole || tasks() < threads)) plan.groupsPerTask = (plan.groupsPerTask + 1) / 2;
            else break;
        }
        if (plan.rows > 2) plan.rows = (plan.rows + 1) & ~std::size_t{1};
        return plan;
    }
    auto fitRows = [&](std::size_t perTask) {
        const std::size_t fit = kBandFloats / (perTask * columns * kLanes);
        const std::size_t rows = fit > shape_.kernelHeight ? (fit - shape_.kernelHeight) / shape_.strideH + 1 : 1;
        return std::min(rows, shape_.outHeight);
    };
    Bands plan;
    plan.groupsPerTask = std::min(kMaxGroupsPerTask, groups);
    while (plan.groupsPerTask > 1 && fitRows(plan.groupsPerTask) < std::min(kWantedBandRows, shape_.outHeight))
        plan.groupsPerTask /= 2;
    plan.rows = fitRows(plan.groupsPerTask);
    auto tasks = [&] {
        return (groups + plan.groupsPerTask - 1) / plan.groupsPerTask * ((shape_.outHeight + plan.rows - 1) / plan.rows);
    };
    // Shorter bands first, down to four rows; then fewer groups, down to two (a pixel's whole
    // cache line); then the rest.
    while (threads > 1 && tasks() < kTasksPerThread * threads) {
        if (plan.rows > 4) plan.rows -= 2;
        else if (plan.groupsPerTask > 2) plan.groupsPerTask /= 2;
        else if (plan.rows > 2) --plan.rows;
        else if (plan.groupsPerTask > 1) plan.groupsPerTask /= 2;
        else break;
    }
    if (plan.rows > 2 && plan.rows < shape_.outHeight) plan.rows &= ~std::size_t{1};
    return plan;
}

void DepthwiseConvolution::RunTask(void* context, std::size_t row, std::size_t block) {
    const Task& task = *static_cast<const Task*>(context);
    const DepthwiseConvolution& self = *task.self;
    const Shape& s = self.shape_;
    const std::size_t image = row / s.outHeight;
    PortableRow call{};
    call.shape = &s;
    call.image = task.input + image * s.inHeight * s.inWidth * s.channels;
    call.out = task.output + row * s.outWidth * s.channels;
    call.weights = self.weights_.data();
    call.bias = self.bias_.data();
    call.y = row % s.outHeight;
    call.firstChannel = block * kChannelBlock;
    call.endChannel = std::min(s.channels, call.firstChannel + kChannelBlock);
    call.outputMin = self.outputMin_;
    call.outputMax = self.outputMax_;
    RowPortable(call);
}

void DepthwiseConvolution::Run(pthreadpool* pool, const float* input, float* output, std::size_t images,
                               std::uint32_t flags) const {
    if (images == 0 || shape_.outHeight == 0 || shape_.outWidth == 0 || shape_.channels == 0) return;
#if defined(__x86_64__)
    if (vectorized_) {
        const Bands plan = PlanBands(pthreadpool_get_threads_count(pool), images);
        BandJob job{&shape_, input, output, weights_.data(), bias_.data(), plan.rows, 0, plan.groupsPerTask,
                    paddedChannels_ / kLanes, outputMin_, outputMax_, inPlace_};
        job.bands = (shape_.outHeight + plan.rows - 1) / plan.rows;
        pthreadpool_parallelize_2d(pool, RunBandAvx2, &job, images * job.bands,
                                   (job.groups + plan.groupsPerTask - 1) / plan.groupsPerTask, flags);
        return;
    }
#endif
    Task task{this, input, output};
    pthreadpool_parallelize_2d(pool, RunTask, &task, images * shape_.outHeight,
                               (shape_.channels + kChannelBlock - 1) / kChannelBlock, flags);
}

}  // namespace platform::nn
