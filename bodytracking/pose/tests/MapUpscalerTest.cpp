/*
 * Compares MapUpscaler's output, float by float, with cv::resize as the reference.
 */
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/pose/MapUpscaler.h"

using namespace Lumo;

// Pixels computed on demand match a full resize of the same kind.
TEST(MapUpscalerTest, MatchesAFullResize) {
    struct Case {
        const char* name;
        MapUpscaler::Kind kind;
        int interpolation;
        cv::Size from, to;
        int channels;
    };
    // Besides the exact factor 8, the 42x24 source gives uneven factors of about 7.62 and 7.58,
    // where sample positions do not repeat in a short cycle.
    const Case cases[] = {
        {"bicubic x8", MapUpscaler::Kind::Bicubic, cv::INTER_CUBIC, {32, 18}, {256, 144}, 18},
        {"bilinear x8", MapUpscaler::Kind::Bilinear, cv::INTER_LINEAR, {32, 18}, {256, 144}, 34},
        {"bicubic non-integer", MapUpscaler::Kind::Bicubic, cv::INTER_CUBIC, {42, 24}, {320, 182}, 5},
        {"bilinear non-integer", MapUpscaler::Kind::Bilinear, cv::INTER_LINEAR, {42, 24}, {320, 182}, 3},
    };
    for (const auto& c : cases) {
        cv::Mat src(c.from, CV_32FC(c.channels));
        // The one-channel view shares the data, so the plain bounds -1 and 1 apply to all 18 or 34
        // channels.
        cv::randu(src.reshape(1), -1, 1);
        cv::Mat full;
        cv::resize(src, full, c.to, 0, 0, c.interpolation);
        cv::Mat lazy;
        MapUpscaler upscaler;
        upscaler.Begin(src, lazy, c.to, c.kind);
        // The rectangle reaches 3 pixels past each edge, so Fill must clip it to the target.
        // Channels are filled one at a time.
        for (int ch = 0; ch < c.channels; ++ch) upscaler.Fill({-3, -3, c.to.width + 6, c.to.height + 6}, ch);
        double worst = 0;
        for (int y = 0; y < c.to.height; ++y)
            for (int x = 0; x < c.to.width * c.channels; ++x)
                worst = std::max(worst, double(std::abs(full.ptr<float>(y)[x] - lazy.ptr<float>(y)[x])));
        EXPECT_LT(worst, 1e-5) << c.name;
    }
}
