#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace Lumo {

// Upscales interleaved float maps (H x W x C) to a larger size on demand: only the pixels and
// channels the decoder reads are computed. Each computed value equals what a full bicubic
// (A = -0.75) or bilinear resize with half-pixel centres and replicated borders gives, to float
// rounding. The destination keeps stale values elsewhere.
class MapUpscaler {
public:
    enum class Kind { Bicubic, Bilinear };

    // Makes dst a CV_32F matrix of dstSize with src's channels (reallocated only when that
    // changes) and forgets which values were computed.
    void Begin(const cv::Mat& src, cv::Mat& dst, cv::Size dstSize, Kind kind);
    // Computes one channel of the pixels in the rectangle (clamped to the destination), always.
    void Fill(cv::Rect area, int channel);
    // Computes one value unless it was computed since Begin.
    void FillPixel(int x, int y, int channel);

private:
    struct Taps {
        int index[4];
        float weight[4];
    };
    Taps MakeTaps(int dstIndex, int srcSize, double scale) const;

    const cv::Mat* src_ = nullptr;
    cv::Mat* dst_ = nullptr;
    Kind kind_ = Kind::Bilinear;
    int taps_ = 2;
    std::vector<Taps> columns_;
    std::vector<Taps> rows_;
    // A value is computed when its stamp equals generation_.
    std::vector<std::uint32_t> stamps_;
    std::uint32_t generation_ = 0;
    std::vector<float> horizontal_;
};

}  // namespace Lumo
