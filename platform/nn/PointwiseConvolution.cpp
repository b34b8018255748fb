#include "platform/nn/PointwiseConvolution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <pthreadpool.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::nn {
namespace {

constexpr std::size_t kPanel = 16;   // output channels per packed panel
// Channels ending 1 to 8 past a panel of 16 (17 to 24, 33 to 40...) end in one panel of 24: four
// rows by three vectors keep twelve sums, where a last panel of 8 or fewer takes another pass over
// the input with a broadcast per multiply.
constexpr std::size_t kWidePanel = 24;
constexpr std::size_t kWideRowBlock = 4;
constexpr std::size_t kRowBlock = 6;  // rows per kernel call
// Rows of input one task keeps in the level-2 cache while it runs every panel of its columns.
constexpr std::size_t kChunkBytes = 96 * 1024;
// Weights past this (half the level-2 cache) come from memory or the level-3 cache at each run:
// while a call works through one panel, the next is fetched ahead, a share of it before each
// block of rows, where the panels are shallow enough that a share stays short and the call has
// rows enough to spread it over.
constexpr std::size_t kFetchAheadWeightBytes = 256 * 1024;
constexpr std::size_t kFetchAheadMaxDepth = 320;
constexpr std::size_t kFetchAheadMinRows = 24;
// Weights past the level-2 cache are read from the level-3 cache once per chunk of rows: there a
// chunk takes as many rows as fit this share of the level-2 cache beside one panel.
constexpr std::size_t kLargeWeightBytes = 512 * 1024;
constexpr std::size_t kLargeChunkBytes = 320 * 1024;

// The sparse form: rows turned to channels 32 at a time, for layers with at most a third of their
// weights nonzero and an input of at most kSparseMaxDepth channels (the turned block lives on the
// stack); output channels 64 at a time between the sums and their turn back to rows.
constexpr std::size_t kSparseRows = 32;
constexpr std::size_t kSparseMaxDepth = 1280;
constexpr std::size_t kSparseOutputs = 64;
constexpr std::size_t kSparseMinChannels = 16;  // in x out / (in + out), at least

struct PanelCall {
    std::size_t rows;
    std::size_t depth;
    const float* input;
    std::size_t inStride;
    const float* panel;  // width bias values, then depth x width weights (floats, or halves: see WeightsOf)
    std::size_t width;   // weights per packed row: kPanel or kWidePanel
    float* output;
    std::size_t outStride;
    std::size_t columns;  // 1..width
    float outputMin, outputMax;
    // The fused ADD: null, or the residual of the block's first row at this panel's channels.
    const float* residual;
    std::size_t residualStride;
    std::size_t residualColumns;  // 0..width of this panel's channels read from it
    float addMin, addMax;
    const float* slope;  // at this panel's channels, or null
    const char* next;    // the panel the thread runs next, to fetch ahead, or null
    std::size_t nextLines;  // its cache lines
};

// The packed weights of a panel after its bias: floats, or IEEE halves where every weight of the
// layer is one exactly (the networks store theirs so), converted as they are loaded; the sums are
// the same either way, and the halves take half the cache and memory traffic.
template <class W>
const W* WeightsOf(const PanelCall& call) {
    return reinterpret_cast<const W*>(call.panel + call.width);
}

// The fused ADD and PRELU on one result: `added` (0 past the residual's channels), the ADD's
// clamp, then PRELU as the interpreter's other kernels compute it: the slope (when there is one)
// applies where the sign bit is set.
float AddAndPRelu(float value, float added, float addMin, float addMax, const float* slope) {
    const float x = std::min(std::max(value + added, addMin), addMax);
    return slope && std::signbit(x) ? x * *slope : x;
}

float FinishPortable(const PanelCall& call, float value, std::size_t row, std::size_t c) {
    if (!call.residual) return value;
    const float residual = c < call.residualColumns ? call.residual[row * call.residualStride + c] : 0.0f;
    return AddAndPRelu(value, residual, call.addMin, call.addMax, call.slope ? call.slope + c : nullptr);
}

void PanelPortable(const PanelCall& call) {
    for (std::size_t r = 0; r < call.rows; ++r) {
        float sum[kWidePanel];
        std::copy_n(call.panel, call.width, sum);
        const float* in = call.input + r * call.inStride;
        const float* w = WeightsOf<float>(call);
        for (std::size_t i = 0; i < call.depth; ++i, w += call.width)
            for (std::size_t c = 0; c < call.width; ++c) sum[c] += in[i] * w[c];
        float* out = call.output + r * call.outStride;
        for (std::size_t c = 0; c < call.columns; ++c)
            out[c] = FinishPortable(call, std::min(std::max(sum[c], call.outputMin), call.outputMax), r, c);
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma,f16c"))) inline void StorePanelRow(float* out, __m256 low, __m256 high, std::size_t columns) {
    // Eight ones then eight zeros: read from 8 - n, the first n lanes are set.
    alignas(32) static const std::int32_t kMask[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    // A masked store costs many times a plain one: a last panel of exactly eight channels takes none.
    if (columns >= kPanel) {
        _mm256_storeu_ps(out, low);
        _mm256_storeu_ps(out + 8, high);
    } else if (columns == 8) {
        _mm256_storeu_ps(out, low);
    } else if (columns > 8) {
        _mm256_storeu_ps(out, low);
        _mm256_maskstore_ps(out + 8, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMask + 16 - columns)), high);
    } else {
        _mm256_maskstore_ps(out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMask + 8 - columns)), low);
    }
}

__attribute__((target("avx2,fma,f16c"))) inline __m256 Clamp(__m256 v, __m256 low, __m256 high) {
    return _mm256_min_ps(_mm256_max_ps(v, low), high);
}

// Eight packed weights, 16- (halves) or 32-byte (floats) aligned.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline __m256 LoadWeights(const float* w) { return _mm256_load_ps(w); }
__attribute__((target("avx2,fma,f16c"), always_inline)) inline __m256 LoadWeights(const std::uint16_t* w) {
    return _mm256_cvtph_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(w)));
}

// The fused ADD and PRELU on eight channels of one row: the first `lanes` (of 8) of `residual`
// added (0 past them), the ADD's clamp, then the eight slopes from `slope`, or none when null.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline __m256 AddAndPRelu8(__m256 v, const float* residual, std::size_t lanes,
                                                                             float addMin, float addMax, const float* slope) {
    alignas(32) static const std::int32_t kMask[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    __m256 sum = v;
    if (lanes == 8) sum = _mm256_add_ps(v, _mm256_loadu_ps(residual));
    else if (lanes > 0)
        sum = _mm256_add_ps(v, _mm256_maskload_ps(residual, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMask + 8 - lanes))));
    const __m256 x = Clamp(sum, _mm256_set1_ps(addMin), _mm256_set1_ps(addMax));
    if (!slope) return x;
    // max(x, 0) + slope min(x, 0): one of the two terms is 0, so the sum is exact.
    const __m256 zero = _mm256_setzero_ps();
    return _mm256_add_ps(_mm256_max_ps(x, zero), _mm256_mul_ps(_mm256_min_ps(x, zero), _mm256_loadu_ps(slope)));
}

// The fused ADD and PRELU on eight channels (from `first` of the panel) of one row.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline __m256 FinishAvx2(const PanelCall& call, __m256 v, std::size_t row,
                                                            std::size_t first) {
    const std::size_t lanes = call.residualColumns > first ? std::min<std::size_t>(8, call.residualColumns - first) : 0;
    return AddAndPRelu8(v, call.residual + row * call.residualStride + first, lanes, call.addMin, call.addMax,
                        call.slope ? call.slope + first : nullptr);
}

__attribute__((target("avx2,fma,f16c"), always_inline)) inline void FinishRow(const PanelCall& call, float* out, std::size_t row, __m256 low,
                                                          __m256 high) {
    if (call.residual) {
        low = FinishAvx2(call, low, row, 0);
        high = FinishAvx2(call, high, row, 8);
    }
    StorePanelRow(out, low, high, call.columns);
}

// Rows (up to six) by 16 columns, or 8 when Half (a last panel of at most 8 channels): up to 12
// accumulators, two weight vectors and one broadcast input stay in the 16 registers (each
// broadcast is used right away, so none is kept live across the others).
template <int Rows, bool Half, class W>
__attribute__((target("avx2,fma,f16c"), always_inline)) inline void PanelAvx2(const PanelCall& call) {
    const float* a[6];
    float* o[6];
    for (int r = 0; r < Rows; ++r) {
        a[r] = call.input + static_cast<std::size_t>(r) * call.inStride;
        o[r] = call.output + static_cast<std::size_t>(r) * call.outStride;
    }
    __m256 c00 = _mm256_load_ps(call.panel), c01 = Half ? _mm256_setzero_ps() : _mm256_load_ps(call.panel + 8);
    __m256 c10 = c00, c11 = c01, c20 = c00, c21 = c01, c30 = c00, c31 = c01, c40 = c00, c41 = c01, c50 = c00, c51 = c01;
    const W* w = WeightsOf<W>(call);
    const std::size_t depth = call.depth;
    for (std::size_t i = 0; i < depth; ++i, w += kPanel) {
        const __m256 b0 = LoadWeights(w);
        const __m256 b1 = Half ? b0 : LoadWeights(w + 8);
        __m256 x = _mm256_broadcast_ss(a[0] + i);
        c00 = _mm256_fmadd_ps(x, b0, c00);
        if (!Half) c01 = _mm256_fmadd_ps(x, b1, c01);
        if (Rows > 1) {
            x = _mm256_broadcast_ss(a[1] + i);
            c10 = _mm256_fmadd_ps(x, b0, c10);
            if (!Half) c11 = _mm256_fmadd_ps(x, b1, c11);
        }
        if (Rows > 2) {
            x = _mm256_broadcast_ss(a[2] + i);
            c20 = _mm256_fmadd_ps(x, b0, c20);
            if (!Half) c21 = _mm256_fmadd_ps(x, b1, c21);
        }
        if (Rows > 3) {
            x = _mm256_broadcast_ss(a[3] + i);
            c30 = _mm256_fmadd_ps(x, b0, c30);
            if (!Half) c31 = _mm256_fmadd_ps(x, b1, c31);
        }
        if (Rows > 4) {
            x = _mm256_broadcast_ss(a[4] + i);
            c40 = _mm256_fmadd_ps(x, b0, c40);
            if (!Half) c41 = _mm256_fmadd_ps(x, b1, c41);
        }
        if (Rows > 5) {
            x = _mm256_broadcast_ss(a[5] + i);
            c50 = _mm256_fmadd_ps(x, b0, c50);
            if (!Half) c51 = _mm256_fmadd_ps(x, b1, c51);
        }
    }
    const __m256 low = _mm256_set1_ps(call.outputMin), high = _mm256_set1_ps(call.outputMax);
    FinishRow(call, o[0], 0, Clamp(c00, low, high), Clamp(c01, low, high));
    if (Rows > 1) FinishRow(call, o[1], 1, Clamp(c10, low, high), Clamp(c11, low, high));
    if (Rows > 2) FinishRow(call, o[2], 2, Clamp(c20, low, high), Clamp(c21, low, high));
    if (Rows > 3) FinishRow(call, o[3], 3, Clamp(c30, low, high), Clamp(c31, low, high));
    if (Rows > 4) FinishRow(call, o[4], 4, Clamp(c40, low, high), Clamp(c41, low, high));
    if (Rows > 5) FinishRow(call, o[5], 5, Clamp(c50, low, high), Clamp(c51, low, high));
}

// Twelve rows by eight columns, for a last panel of at most eight channels: six rows of it would
// leave six sums, too few to keep both FMA units busy. Four row pointers three rows apart and the
// stride address all twelve rows, so no register is spilled.
template <class W>
__attribute__((target("avx2,fma,f16c"))) void HalfPanelTwelveRows(const PanelCall& call) {
    constexpr int kRows = 2 * kRowBlock;
    const __m256 bias = _mm256_load_ps(call.panel);
    __m256 c[kRows];
#pragma GCC unroll 12
    for (int r = 0; r < kRows; ++r) c[r] = bias;
    const std::size_t s = call.inStride;
    const float* p0 = call.input;
    const float* p3 = p0 + 3 * s;
    const float* p6 = p0 + 6 * s;
    const float* p9 = p0 + 9 * s;
    const W* w = WeightsOf<W>(call);
    for (const W* const end = w + call.depth * kPanel; w != end; w += kPanel, ++p0, ++p3, ++p6, ++p9) {
        const __m256 b = LoadWeights(w);
        c[0] = _mm256_fmadd_ps(_mm256_broadcast_ss(p0), b, c[0]);
        c[1] = _mm256_fmadd_ps(_mm256_broadcast_ss(p0 + s), b, c[1]);
        c[2] = _mm256_fmadd_ps(_mm256_broadcast_ss(p0 + 2 * s), b, c[2]);
        c[3] = _mm256_fmadd_ps(_mm256_broadcast_ss(p3), b, c[3]);
        c[4] = _mm256_fmadd_ps(_mm256_broadcast_ss(p3 + s), b, c[4]);
        c[5] = _mm256_fmadd_ps(_mm256_broadcast_ss(p3 + 2 * s), b, c[5]);
        c[6] = _mm256_fmadd_ps(_mm256_broadcast_ss(p6), b, c[6]);
        c[7] = _mm256_fmadd_ps(_mm256_broadcast_ss(p6 + s), b, c[7]);
        c[8] = _mm256_fmadd_ps(_mm256_broadcast_ss(p6 + 2 * s), b, c[8]);
        c[9] = _mm256_fmadd_ps(_mm256_broadcast_ss(p9), b, c[9]);
        c[10] = _mm256_fmadd_ps(_mm256_broadcast_ss(p9 + s), b, c[10]);
        c[11] = _mm256_fmadd_ps(_mm256_broadcast_ss(p9 + 2 * s), b, c[11]);
    }
    const __m256 low = _mm256_set1_ps(call.outputMin), high = _mm256_set1_ps(call.outputMax);
#pragma GCC unroll 12
    for (int r = 0; r < kRows; ++r)
        FinishRow(call, call.output + static_cast<std::size_t>(r) * call.outStride, r, Clamp(c[r], low, high), _mm256_setzero_ps());
}

// Rows (up to four) by the 24 columns of a wide panel: twelve sums, three weight vectors and one
// broadcast in the 16 registers.
template <int Rows, class W>
__attribute__((target("avx2,fma,f16c"), always_inline)) inline void WidePanelAvx2(const PanelCall& call) {
    alignas(32) static const std::int32_t kMask[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    const float* a[kWideRowBlock];
    for (int r = 0; r < Rows; ++r) a[r] = call.input + static_cast<std::size_t>(r) * call.inStride;
    __m256 c[kWideRowBlock][3];
#pragma GCC unroll 4
    for (int r = 0; r < Rows; ++r) {
        c[r][0] = _mm256_load_ps(call.panel);
        c[r][1] = _mm256_load_ps(call.panel + 8);
        c[r][2] = _mm256_load_ps(call.panel + 16);
    }
    const W* w = WeightsOf<W>(call);
    for (std::size_t i = 0; i < call.depth; ++i, w += kWidePanel) {
        const __m256 b0 = LoadWeights(w), b1 = LoadWeights(w + 8), b2 = LoadWeights(w + 16);
#pragma GCC unroll 4
        for (int r = 0; r < Rows; ++r) {
            const __m256 x = _mm256_broadcast_ss(a[r] + i);
            c[r][0] = _mm256_fmadd_ps(x, b0, c[r][0]);
            c[r][1] = _mm256_fmadd_ps(x, b1, c[r][1]);
            c[r][2] = _mm256_fmadd_ps(x, b2, c[r][2]);
        }
    }
    const __m256 low = _mm256_set1_ps(call.outputMin), high = _mm256_set1_ps(call.outputMax);
#pragma GCC unroll 4
    for (int r = 0; r < Rows; ++r) {
        float* out = call.output + static_cast<std::size_t>(r) * call.outStride;
#pragma GCC unroll 3
        for (std::size_t v = 0; v < 3; ++v) {
            __m256 x = Clamp(c[r][v], low, high);
            if (call.residual) x = FinishAvx2(call, x, static_cast<std::size_t>(r), 8 * v);
            if (call.columns >= 8 * (v + 1)) _mm256_storeu_ps(out + 8 * v, x);
            else if (call.columns > 8 * v)
                _mm256_maskstore_ps(out + 8 * v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMask + 8 - (call.columns - 8 * v))), x);
        }
    }
}

template <class W>
__attribute__((target("avx2,fma,f16c"))) void WidePanelRowsAvx2(PanelCall call) {
    std::size_t rows = call.rows;
    for (; rows >= kWideRowBlock; rows -= kWideRowBlock) {
        WidePanelAvx2<4, W>(call);
        call.input += kWideRowBlock * call.inStride;
        call.output += kWideRowBlock * call.outStride;
        if (call.residual) call.residual += kWideRowBlock * call.residualStride;
    }
    switch (rows) {
    case 3: WidePanelAvx2<3, W>(call); break;
    case 2: WidePanelAvx2<2, W>(call); break;
    case 1: WidePanelAvx2<1, W>(call); break;
    default: break;
    }
}

// Every row of the call, six at a time, then the rest: one call per task and panel, so the
// setup is paid once and not per block of rows.
template <bool Half, class W>
__attribute__((target("avx2,fma,f16c"))) void PanelRowsAvx2(PanelCall call) {
    std::size_t rows = call.rows;
    const std::size_t residualStep = kRowBlock * call.residualStride;
    // The next panel's lines (bias, then one per input channel), a share before each block.
    const char* next = call.next;
    const std::size_t lines = call.next ? call.nextLines : 0;
    const std::size_t share = (lines * kRowBlock + rows - 1) / std::max<std::size_t>(rows, 1) + 1;
    std::size_t fetched = 0;
    auto fetchAhead = [&] {
        for (const std::size_t end = std::min(lines, fetched + share); fetched < end; ++fetched)
            _mm_prefetch(next + fetched * 64, _MM_HINT_T1);
    };
    // A half panel is the last one: nothing to fetch ahead.
    if (Half) {
        for (; rows >= 2 * kRowBlock; rows -= 2 * kRowBlock) {
            HalfPanelTwelveRows<W>(call);
            call.input += 2 * kRowBlock * call.inStride;
            call.output += 2 * kRowBlock * call.outStride;
            if (call.residual) call.residual += 2 * residualStep;
        }
    }
    // Blocks of six rows, the last few of five or four where six would leave one to three rows
    // over: a block of three rows or fewer keeps too few sums to hide the FMA latency (49 rows
    // run as 6 x 6 + 5 + 4 + 4, not 8 x 6 + 1). shortRows: the rows those last blocks take.
    const std::size_t over = rows % kRowBlock;
    const std::size_t shortRows = over == 1 ? (rows >= 13 ? 13 : rows == 7 ? 7 : 0) : (over == 2 || over == 3) && rows >= 8 ? kRowBlock + over : 0;
    for (const std::size_t stop = shortRows ? shortRows : kRowBlock - 1; rows > stop; rows -= kRowBlock) {
        fetchAhead();
        PanelAvx2<6, Half, W>(call);
        call.input += kRowBlock * call.inStride;
        call.output += kRowBlock * call.outStride;
        if (call.residual) call.residual += residualStep;
    }
    // 13 (5 + 4 + 4), 9 (5 + 4), 8 (4 + 4) or 7 (4 + 3) rows left.
    if (shortRows) {
        fetchAhead();
        if (rows % 4 == 1) {
            PanelAvx2<5, Half, W>(call);
            call.input += 5 * call.inStride;
            call.output += 5 * call.outStride;
            if (call.residual) call.residual += 5 * call.residualStride;
            rows -= 5;
        }
        for (; rows >= 7; rows -= 4) {
            PanelAvx2<4, Half, W>(call);
            call.input += 4 * call.inStride;
            call.output += 4 * call.outStride;
            if (call.residual) call.residual += 4 * call.residualStride;
        }
    }
    fetchAhead();
    switch (rows) {
    case 5: PanelAvx2<5, Half, W>(call); break;
    case 4: PanelAvx2<4, Half, W>(call); break;
    case 3: PanelAvx2<3, Half, W>(call); break;
    case 2: PanelAvx2<2, Half, W>(call); break;
    case 1: PanelAvx2<1, Half, W>(call); break;
    default: break;
    }
}

template <class W>
__attribute__((target("avx2,fma,f16c"))) void RunPanelAvx2(const PanelCall& call) {
    if (call.width == kWidePanel) WidePanelRowsAvx2<W>(call);
    else if (call.columns > 8) PanelRowsAvx2<false, W>(call);
    else PanelRowsAvx2<true, W>(call);
}

// One sparse task's work: rows [firstRow, firstRow + rows) of output channels [first, end).
struct SparseCall {
    const float* input;
    std::size_t depth;
    float* output;
    std::size_t outChannels;
    std::size_t firstRow, rows;
    std::size_t first, end;
    const std::uint32_t* start;
    const std::uint32_t* offset;
    const float* value;
    const float* bias;
    float outputMin, outputMax;
    const PointwiseConvolution::Residual* residual;
};

__attribute__((target("avx2,fma,f16c"), always_inline)) inline void Turn8(__m256& r0, __m256& r1, __m256& r2, __m256& r3, __m256& r4,
                                                                    __m256& r5, __m256& r6, __m256& r7) {
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1), t2 = _mm256_unpacklo_ps(r2, r3),
                 t3 = _mm256_unpackhi_ps(r2, r3), t4 = _mm256_unpacklo_ps(r4, r5), t5 = _mm256_unpackhi_ps(r4, r5),
                 t6 = _mm256_unpacklo_ps(r6, r7), t7 = _mm256_unpackhi_ps(r6, r7);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE), s2 = _mm256_shuffle_ps(t1, t3, 0x44),
                 s3 = _mm256_shuffle_ps(t1, t3, 0xEE), s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE),
                 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r0 = _mm256_permute2f128_ps(s0, s4, 0x20);
    r1 = _mm256_permute2f128_ps(s1, s5, 0x20);
    r2 = _mm256_permute2f128_ps(s2, s6, 0x20);
    r3 = _mm256_permute2f128_ps(s3, s7, 0x20);
    r4 = _mm256_permute2f128_ps(s0, s4, 0x31);
    r5 = _mm256_permute2f128_ps(s1, s5, 0x31);
    r6 = _mm256_permute2f128_ps(s2, s6, 0x31);
    r7 = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// An 8x8 tile turned: `from` rows `fromStride` floats apart become `to` rows `toStride` apart.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline void TurnTile(const float* from, std::size_t fromStride, float* to,
                                                                       std::size_t toStride) {
    __m256 r0 = _mm256_loadu_ps(from), r1 = _mm256_loadu_ps(from + fromStride), r2 = _mm256_loadu_ps(from + 2 * fromStride),
           r3 = _mm256_loadu_ps(from + 3 * fromStride), r4 = _mm256_loadu_ps(from + 4 * fromStride),
           r5 = _mm256_loadu_ps(from + 5 * fromStride), r6 = _mm256_loadu_ps(from + 6 * fromStride),
           r7 = _mm256_loadu_ps(from + 7 * fromStride);
    Turn8(r0, r1, r2, r3, r4, r5, r6, r7);
    _mm256_storeu_ps(to, r0);
    _mm256_storeu_ps(to + toStride, r1);
    _mm256_storeu_ps(to + 2 * toStride, r2);
    _mm256_storeu_ps(to + 3 * toStride, r3);
    _mm256_storeu_ps(to + 4 * toStride, r4);
    _mm256_storeu_ps(to + 5 * toStride, r5);
    _mm256_storeu_ps(to + 6 * toStride, r6);
    _mm256_storeu_ps(to + 7 * toStride, r7);
}

// One result finished as the dense kernel finishes it: clamped, then the fused ADD and PRELU.
float FinishSparse(const SparseCall& call, float value, std::size_t row, std::size_t c) {
    const float x = std::min(std::max(value, call.outputMin), call.outputMax);
    const auto* residual = call.residual;
    if (!residual) return x;
    const float added = c < residual->channels ? residual->data[row * residual->channels + c] : 0.0f;
    return AddAndPRelu(x, added, residual->outputMin, residual->outputMax, residual->slope ? residual->slope + c : nullptr);
}

// Eight channels from c of one row, the same in eight lanes.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline __m256 FinishSparse8(const SparseCall& call, __m256 v, std::size_t row,
                                                                              std::size_t c) {
    const __m256 x = Clamp(v, _mm256_set1_ps(call.outputMin), _mm256_set1_ps(call.outputMax));
    const auto* residual = call.residual;
    if (!residual) return x;
    const std::size_t lanes = residual->channels > c ? std::min<std::size_t>(8, residual->channels - c) : 0;
    return AddAndPRelu8(x, residual->data + row * residual->channels + c, lanes, residual->outputMin, residual->outputMax,
                        residual->slope ? residual->slope + c : nullptr);
}

// The four vectors of one output channel's sums over a turned block of 32 rows.
struct SparseSums32 {
    __m256 v[4];
};

// Adds the nonzero weights [k, end) of one output channel times their turned input channels.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline void AddWeights(const SparseCall& call, const char* turned,
                                                                         std::uint32_t k, std::uint32_t end, SparseSums32& sums) {
    for (; k < end; ++k) {
        const __m256 w = _mm256_broadcast_ss(call.value + k);
        const auto* p = reinterpret_cast<const float*>(turned + call.offset[k]);
#pragma GCC unroll 4
        for (int v = 0; v < 4; ++v) sums.v[v] = _mm256_fmadd_ps(_mm256_load_ps(p + 8 * v), w, sums.v[v]);
    }
}

// The sums of output channels o and o + 1 (when `two`) over the turned block, from their biases:
// the two channels' weights in step while both have some left (eight independent sums), then the
// rest of each.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline void SparseSums(const SparseCall& call, const char* turned,
                                                                         std::size_t o, bool two, float* to) {
    SparseSums32 a, b;
#pragma GCC unroll 4
    for (int v = 0; v < 4; ++v) {
        a.v[v] = _mm256_broadcast_ss(call.bias + o);
        b.v[v] = two ? _mm256_broadcast_ss(call.bias + o + 1) : a.v[v];
    }
    std::uint32_t ka = call.start[o], kb = two ? call.start[o + 1] : 0;
    const std::uint32_t ea = call.start[o + 1], eb = two ? call.start[o + 2] : 0;
    for (; ka < ea && kb < eb; ++ka, ++kb) {
        AddWeights(call, turned, ka, ka + 1, a);
        AddWeights(call, turned, kb, kb + 1, b);
    }
    AddWeights(call, turned, ka, ea, a);
    AddWeights(call, turned, kb, eb, b);
#pragma GCC unroll 4
    for (int v = 0; v < 4; ++v) _mm256_store_ps(to + 8 * v, a.v[v]);
    if (!two) return;
#pragma GCC unroll 4
    for (int v = 0; v < 4; ++v) _mm256_store_ps(to + kSparseRows + 8 * v, b.v[v]);
}

__attribute__((target("avx2,fma,f16c"))) void SparseAvx2(const SparseCall& call) {
    alignas(64) float turned[kSparseMaxDepth * kSparseRows];
    alignas(64) float sums[kSparseOutputs * kSparseRows];
    const std::size_t rows = call.rows, depth = call.depth, outs = call.outChannels;
    const float* in = call.input + call.firstRow * depth;
    // Rows to channels: whole 8x8 tiles turned, the rest one by one; rows past the block's zero.
    const std::size_t wholeRows = rows / 8 * 8, wholeDepth = depth / 8 * 8;
    for (std::size_t p = 0; p < wholeRows; p += 8)
        for (std::size_t c = 0; c < wholeDepth; c += 8) TurnTile(in + p * depth + c, depth, turned + c * kSparseRows + p, kSparseRows);
    for (std::size_t c = 0; c < depth; ++c)
        for (std::size_t p = c < wholeDepth ? wholeRows : 0; p < kSparseRows; ++p)
            turned[c * kSparseRows + p] = p < rows ? in[p * depth + c] : 0.0f;
    float* out = call.output + call.firstRow * outs;
    for (std::size_t first = call.first; first < call.end; first += kSparseOutputs) {
        const std::size_t count = std::min(kSparseOutputs, call.end - first);
        for (std::size_t o = 0; o < count; o += 2)
            SparseSums(call, reinterpret_cast<const char*>(turned), first + o, o + 1 < count, sums + o * kSparseRows);
        // Channels back to rows, finished: whole tiles turned, the rest one by one.
        const std::size_t wholeOuts = count / 8 * 8;
        for (std::size_t c = 0; c < wholeOuts; c += 8)
            for (std::size_t p = 0; p < wholeRows; p += 8) {
                alignas(32) float tile[64];
                TurnTile(sums + c * kSparseRows + p, kSparseRows, tile, 8);
                for (std::size_t r = 0; r < 8; ++r)
                    _mm256_storeu_ps(out + (p + r) * outs + first + c,
                                     FinishSparse8(call, _mm256_load_ps(tile + 8 * r), call.firstRow + p + r, first + c));
            }
        for (std::size_t c = 0; c < count; ++c)
            for (std::size_t p = c < wholeOuts ? wholeRows : 0; p < rows; ++p)
                out[p * outs + first + c] = FinishSparse(call, sums[c * kSparseRows + p], call.firstRow + p, first + c);
    }
}

// True when the float is an IEEE half exactly (finite, or infinite), so packing it as one loses nothing.
__attribute__((target("avx2,fma,f16c"))) bool IsHalf(float value) {
    const __m128i half = _mm_cvtps_ph(_mm_set_ss(value), _MM_FROUND_TO_NEAREST_INT);
    const float back = _mm_cvtss_f32(_mm_cvtph_ps(half));
    return std::memcmp(&back, &value, sizeof value) == 0;
}

__attribute__((target("avx2,fma,f16c"))) std::uint16_t ToHalf(float value) {
    return static_cast<std::uint16_t>(_mm_extract_epi16(_mm_cvtps_ph(_mm_set_ss(value), _MM_FROUND_TO_NEAREST_INT), 0));
}

bool HasAvx2Fma() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c");
    return has;
}
#else
bool HasAvx2Fma() { return false; }
#endif

}  // namespace

struct PointwiseConvolution::Task {
    const PointwiseConvolution* self;
    const float* input;
    float* output;
    std::size_t rows, rowsPerTask;  // sparse: groups of kSparseOutputs output channels per task
    const Residual* residual;
};

PointwiseConvolution::PointwiseConvolution(std::span<const float> weights, std::span<const float> bias,
                                           std::size_t inChannels, std::size_t outChannels, float outputMin,
                                           float outputMax, Kernel kernel)
    : inChannels_(inChannels), outChannels_(outChannels),
      lastWidth_(outChannels > kPanel && (outChannels - 1) % kPanel < kWidePanel - kPanel ? kWidePanel : kPanel),
      panels_(lastWidth_ == kWidePanel ? (outChannels - 1) / kPanel : (outChannels + kPanel - 1) / kPanel),
      outputMin_(outputMin), outputMax_(outputMax), vectorized_(kernel == Kernel::Best && HasAvx2Fma()) {
#if defined(__x86_64__)
    const auto nonzero = static_cast<std::size_t>(std::count_if(weights.begin(), weights.end(), [](float w) { return w != 0.0f; }));
    // Turning the rows costs about as much as the zeros save where input or output channels are
    // few (16 to 64, 24 to 16: 1.1-1.5x slower); from 24 to 144 on it is 0.6-0.9 of the dense time.
    sparse_ = vectorized_ && inChannels <= kSparseMaxDepth && nonzero * 3 <= weights.size() &&
              inChannels * outChannels >= kSparseMinChannels * (inChannels + outChannels);
    if (sparse_) {
        sparseStart_.reserve(outChannels + 1);
        sparseOffset_.reserve(nonzero);
        sparseValue_.reserve(nonzero);
        for (std::size_t o = 0; o < outChannels; ++o) {
            sparseStart_.push_back(static_cast<std::uint32_t>(sparseValue_.size()));
            for (std::size_t i = 0; i < inChannels; ++i) {
                const float w = weights[o * inChannels + i];
                if (w == 0.0f) continue;
                sparseOffset_.push_back(static_cast<std::uint32_t>(i * kSparseRows * sizeof(float)));
                sparseValue_.push_back(w);
            }
        }
        sparseStart_.push_back(static_cast<std::uint32_t>(sparseValue_.size()));
        sparseBias_.assign(outChannels, 0.0f);
        if (!bias.empty()) std::copy_n(bias.begin(), outChannels, sparseBias_.begin());
        return;
    }
    halfWeights_ = vectorized_ && std::all_of(weights.begin(), weights.end(), IsHalf);
#endif
    const std::size_t weightBytes = halfWeights_ ? sizeof(std::uint16_t) : sizeof(float);
    panelBytes_ = kPanel * (sizeof(float) + inChannels * weightBytes);
    const std::size_t lastBytes = lastWidth_ * (sizeof(float) + inChannels * weightBytes);
    packedBytes_ = (panels_ - 1) * panelBytes_ + lastBytes;
    storage_.assign(packedBytes_ / sizeof(float) + 16, 0.0f);
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    packed_ = reinterpret_cast<char*>(storage_.data()) + (64 - address % 64) % 64;
    for (std::size_t p = 0; p < panels_; ++p) {
        auto* panel = reinterpret_cast<float*>(packed_ + p * panelBytes_);
        const std::size_t width = PanelWidth(p);
        auto* halves = reinterpret_cast<std::uint16_t*>(panel + width);
        float* floats = panel + width;
        for (std::size_t c = 0; c < width && p * kPanel + c < outChannels; ++c) {
            const std::size_t o = p * kPanel + c;
            if (!bias.empty()) panel[c] = bias[o];
            for (std::size_t i = 0; i < inChannels; ++i) {
                const float w = weights[o * inChannels + i];
#if defined(__x86_64__)
                if (halfWeights_) {
                    halves[i * width + c] = ToHalf(w);
                    continue;
                }
#endif
                floats[i * width + c] = w;
            }
        }
    }
}

std::size_t PointwiseConvolution::RowsPerTask(std::size_t rows, std::size_t threads) const {
    // As many rows as fit the chunk, fewer when that leaves some threads without enough tasks.
    std::size_t perTask = std::max<std::size_t>(1, kChunkBytes / (inChannels_ * sizeof(float) * kRowBlock)) * kRowBlock;
    const std::size_t wanted = threads > 1 ? threads * 4 : 1;
    const std::size_t rowBytes = inChannels_ * sizeof(float);
    if (panels_ * panelBytes_ > kLargeWeightBytes) {
        // Fewer, larger chunks, the rows spread evenly over them (no short last chunk), as many as
        // the threads need.
        const std::size_t fit = kLargeChunkBytes > panelBytes_ + rowBytes * kRowBlock ? (kLargeChunkBytes - panelBytes_) / rowBytes : 0;
        std::size_t chunks = (rows + std::max(fit, perTask) - 1) / std::max(fit, perTask);
        auto spread = [&] { return ((rows + chunks - 1) / chunks + kRowBlock - 1) / kRowBlock * kRowBlock; };
        while (spread() > kRowBlock && ((rows + spread() - 1) / spread()) * panels_ < wanted) ++chunks;
        return spread();
    }
    if (threads > 1 && rows > kStripeMinRows) {
        // One stripe of rows per thread, cut into chunks: pthreadpool hands each thread one run of
        // tasks in order, so thread t takes the t-th stripe and reads the rows it wrote in the step
        // before, where that step split its rows alike, instead of lines another core holds.
        std::size_t chunks = (rows + perTask - 1) / perTask;
        chunks = (chunks + threads - 1) / threads * threads;
        while ((rows + chunks - 1) / chunks > kRowBlock && chunks * panels_ < wanted) chunks += threads;
        return (rows + chunks - 1) / chunks;
    }
    perTask = std::min(perTask, (rows + kRowBlock - 1) / kRowBlock * kRowBlock);
    while (perTask > kRowBlock && ((rows + perTask - 1) / perTask) * panels_ < wanted)
        perTask = std::max(kRowBlock, perTask / 2 / kRowBlock * kRowBlock);
    return perTask;
}

void PointwiseConvolution::MoveWeightsTo(char* memory) {
    if (packedBytes_ == 0) return;  // sparse: nothing packed
    std::memcpy(memory, packed_, packedBytes_);
    packed_ = memory;
    storage_ = {};
}

void PointwiseConvolution::RunTask(void* context, std::size_t chunk, std::size_t panel) {
    const Task& task = *static_cast<const Task*>(context);
    const PointwiseConvolution& self = *task.self;
    const std::size_t first = chunk * task.rowsPerTask;
    const std::size_t end = std::min(task.rows, first + task.rowsPerTask);
    PanelCall call{};
    call.depth = self.inChannels_;
    call.inStride = self.inChannels_;
    const std::size_t width = self.PanelWidth(panel);
    call.panel = reinterpret_cast<const float*>(self.packed_ + panel * self.panelBytes_);
    call.width = width;
    call.outStride = self.outChannels_;
    call.columns = std::min(width, self.outChannels_ - panel * kPanel);
    call.outputMin = self.outputMin_;
    call.outputMax = self.outputMax_;
    const Residual* residual = task.residual;
    if (residual) {
        call.residualStride = residual->channels;
        call.residualColumns = residual->channels > panel * kPanel ? std::min(width, residual->channels - panel * kPanel) : 0;
        call.addMin = residual->outputMin;
        call.addMax = residual->outputMax;
        call.slope = residual->slope ? residual->slope + panel * kPanel : nullptr;
    }
    call.rows = end - first;
    if (call.rows >= kFetchAheadMinRows && panel + 1 < self.panels_ && self.inChannels_ <= kFetchAheadMaxDepth &&
        self.panels_ * self.panelBytes_ > kFetchAheadWeightBytes) {
        call.next = self.packed_ + (panel + 1) * self.panelBytes_;
        const std::size_t nextBytes = self.panelBytes_ / kPanel * self.PanelWidth(panel + 1);
        call.nextLines = (nextBytes + 63) / 64;
    }
    call.input = task.input + first * self.inChannels_;
    call.output = task.output + first * self.outChannels_ + panel * kPanel;
    if (residual) call.residual = residual->data + first * residual->channels + panel * kPanel;
#if defined(__x86_64__)
    if (self.vectorized_) {
        if (self.halfWeights_) RunPanelAvx2<std::uint16_t>(call);
        else RunPanelAvx2<float>(call);
        return;
    }
#endif
    PanelPortable(call);
}

void PointwiseConvolution::RunSparseTask(void* context, std::size_t block, std::size_t part) {
#if defined(__x86_64__)
    const Task& task = *static_cast<const Task*>(context);
    const PointwiseConvolution& self = *task.self;
    SparseCall call{};
    call.input = task.input;
    call.depth = self.inChannels_;
    call.output = task.output;
    call.outChannels = self.outChannels_;
    call.firstRow = block * kSparseRows;
    call.rows = std::min(kSparseRows, task.rows - call.firstRow);
    call.first = part * task.rowsPerTask * kSparseOutputs;
    call.end = std::min(self.outChannels_, call.first + task.rowsPerTask * kSparseOutputs);
    call.start = self.sparseStart_.data();
    call.offset = self.sparseOffset_.data();
    call.value = self.sparseValue_.data();
    call.bias = self.sparseBias_.data();
    call.outputMin = self.outputMin_;
    call.outputMax = self.outputMax_;
    call.residual = task.residual;
    SparseAvx2(call);
#else
    (void)context, (void)block, (void)part;
#endif
}

void PointwiseConvolution::Run(pthreadpool* pool, const float* input, float* output, std::size_t rows,
                               std::uint32_t flags, const Residual* residual) const {
    if (rows == 0) return;
    if (sparse_) {
        // Blocks of rows, and the output channels in parts (whole 64s) until every thread has a few tasks.
        const std::size_t threads = pthreadpool_get_threads_count(pool);
        const std::size_t blocks = (rows + kSparseRows - 1) / kSparseRows;
        const std::size_t groups = (outChannels_ + kSparseOutputs - 1) / kSparseOutputs;
        std::size_t parts = 1;
        while (threads > 1 && blocks * parts < 4 * threads && parts < groups) ++parts;
        const std::size_t perPart = (groups + parts - 1) / parts;
        Task task{this, input, output, rows, perPart, residual};
        pthreadpool_parallelize_2d(pool, RunSparseTask, &task, blocks, (groups + perPart - 1) / perPart, flags);
        return;
    }
    Task task{this, input, output, rows, RowsPerTask(rows, pthreadpool_get_threads_count(pool)), residual};
    const std::size_t chunks = (rows + task.rowsPerTask - 1) / task.rowsPerTask;
    pthreadpool_parallelize_2d(pool, RunTask, &task, chunks, panels_, flags);
}

}  // namespace platform::nn
