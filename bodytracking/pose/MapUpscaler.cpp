/*
 * Resizes float maps lazily. Begin must come first: it precomputes, for each destination column
 * and row, the source indices and weights to blend. FillPixel then computes single values and
 * remembers them through stamps, while Fill computes whole rectangles without reading or setting
 * stamps. Begin stores only the addresses of src and dst, so both matrices must stay alive and in
 * place until the last fill.
 */
#include "bodytracking/pose/MapUpscaler.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

void MapUpscaler::Begin(const cv::Mat& src, cv::Mat& dst, cv::Size dstSize, Kind kind) {
    dst.create(dstSize, CV_MAKETYPE(CV_32F, src.channels()));
    src_ = &src;
    dst_ = &dst;
    kind_ = kind;
    taps_ = kind == Kind::Bicubic ? 4 : 2;
    const double scaleX = static_cast<double>(src.cols) / dstSize.width;
    const double scaleY = static_cast<double>(src.rows) / dstSize.height;
    columns_.resize(static_cast<std::size_t>(dstSize.width));
    rows_.resize(static_cast<std::size_t>(dstSize.height));
    for (int x = 0; x < dstSize.width; ++x) columns_[x] = MakeTaps(x, src.cols, scaleX);
    for (int y = 0; y < dstSize.height; ++y) rows_[y] = MakeTaps(y, src.rows, scaleY);
    const std::size_t values = static_cast<std::size_t>(dstSize.area()) * src.channels();
    // Raising the generation invalidates every stamp without touching the array. When the size
    // changes or the counter wraps to 0, stamps are reset to 0 and counting restarts at 1, so a
    // cleared stamp never looks current.
    if (stamps_.size() != values || ++generation_ == 0) {
        stamps_.assign(values, 0);
        generation_ = 1;
    }
}

MapUpscaler::Taps MapUpscaler::MakeTaps(int dstIndex, int srcSize, double scale) const {
    Taps taps{};
    // Maps pixel centres: from 4 to 8 pixels the scale is 0.5, so index 3 gives 3.5 * 0.5 - 0.5 =
    // 1.25, which is source index 1 with fraction 0.25, and bilinear weights 0.75 and 0.25.
    float f = static_cast<float>((dstIndex + 0.5) * scale - 0.5);
    int s = static_cast<int>(std::floor(f));
    f -= static_cast<float>(s);
    if (kind_ == Kind::Bilinear) {
        // Beyond either border the edge pixel takes the full weight.
        if (s < 0) s = 0, f = 0;
        if (s >= srcSize - 1) s = srcSize - 1, f = 0;
        taps.index[0] = s;
        taps.index[1] = std::min(s + 1, srcSize - 1);
        taps.weight[0] = 1.0f - f;
        taps.weight[1] = f;
        return taps;
    }
    constexpr float A = -0.75f;
    // Cubic weights for the neighbours at s - 1 to s + 2. A fraction of 0 gives 0, 1, 0, 0, and
    // 0.5 gives -0.09375, 0.59375, 0.59375, -0.09375. The last weight is the remainder, so that
    // they sum to 1.
    taps.weight[0] = ((A * (f + 1) - 5 * A) * (f + 1) + 8 * A) * (f + 1) - 4 * A;
    taps.weight[1] = ((A + 2) * f - (A + 3)) * f * f + 1;
    taps.weight[2] = ((A + 2) * (1 - f) - (A + 3)) * (1 - f) * (1 - f) + 1;
    taps.weight[3] = 1.0f - taps.weight[0] - taps.weight[1] - taps.weight[2];
    for (int k = 0; k < 4; ++k) taps.index[k] = std::clamp(s - 1 + k, 0, srcSize - 1);
    return taps;
}

void MapUpscaler::FillPixel(int x, int y, int channel) {
    const int channels = src_->channels();
    const std::size_t value = (static_cast<std::size_t>(y) * dst_->cols + x) * channels + channel;
    if (stamps_[value] == generation_) return;
    stamps_[value] = generation_;
    const Taps& cx = columns_[x];
    const Taps& cy = rows_[y];
    float sum = 0;
    for (int j = 0; j < taps_; ++j) {
        const float* row = src_->ptr<float>(cy.index[j]) + channel;
        float horizontal = 0;
        for (int i = 0; i < taps_; ++i) horizontal += row[static_cast<std::ptrdiff_t>(cx.index[i]) * channels] * cx.weight[i];
        sum += horizontal * cy.weight[j];
    }
    dst_->ptr<float>(y)[static_cast<std::ptrdiff_t>(x) * channels + channel] = sum;
}

void MapUpscaler::Fill(cv::Rect area, int channel) {
    // Separable: one horizontal pass over the source rows the area needs, then the vertical
    // pass; the sums run in the same order as FillPixel's, so both give the same values.
    const cv::Rect inside = area & cv::Rect(0, 0, dst_->cols, dst_->rows);
    if (inside.empty()) return;
    const int channels = src_->channels();
    // Source indices never decrease with y, so the first tap of the top row and the last tap of
    // the bottom row bound the source rows needed. For bilinear 4 to 8, rows 2 and 3 need source
    // rows 0 to 2.
    const int firstRow = rows_[inside.y].index[0];
    const int lastRow = rows_[inside.y + inside.height - 1].index[taps_ - 1];
    horizontal_.resize(static_cast<std::size_t>(lastRow - firstRow + 1) * inside.width);
    for (int r = firstRow; r <= lastRow; ++r) {
        const float* row = src_->ptr<float>(r) + channel;
        float* out = horizontal_.data() + static_cast<std::size_t>(r - firstRow) * inside.width;
        for (int x = 0; x < inside.width; ++x) {
            const Taps& cx = columns_[inside.x + x];
            float sum = 0;
            for (int i = 0; i < taps_; ++i) sum += row[static_cast<std::ptrdiff_t>(cx.index[i]) * channels] * cx.weight[i];
            out[x] = sum;
        }
    }
    for (int y = inside.y; y < inside.y + inside.height; ++y) {
        const Taps& cy = rows_[y];
        float* out = dst_->ptr<float>(y) + channel;
        for (int x = 0; x < inside.width; ++x) {
            float sum = 0;
            for (int j = 0; j < taps_; ++j)
                sum += horizontal_[static_cast<std::size_t>(cy.index[j] - firstRow) * inside.width + x] * cy.weight[j];
            out[static_cast<std::ptrdiff_t>(inside.x + x) * channels] = sum;
        }
    }
}

}  // namespace Lumo
