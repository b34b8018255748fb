#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "bodytracking/detection/LandmarkSmoother.h"
#include "bodytracking/detection/OneEuroFilter.h"

using namespace Lumo;

namespace {

constexpr double kFrame = 1.0 / 30;

// The body-landmark settings of the pose runner.
OneEuroFilter BodyFilter() { return OneEuroFilter(0.05f, 80.0f, 1.0f); }

TEST(OneEuroFilterTest, FirstValuePassesAndAStillValueStaysPut) {
    OneEuroFilter filter = BodyFilter();
    EXPECT_FLOAT_EQ(filter.Apply(0, 120.5f, 1 / 200.0f), 120.5f);
    for (int f = 1; f < 30; ++f) EXPECT_FLOAT_EQ(filter.Apply(f * kFrame, 120.5f, 1 / 200.0f), 120.5f);
    // A time that does not advance changes nothing.
    EXPECT_FLOAT_EQ(filter.Apply(29 * kFrame, 500.0f, 1 / 200.0f), 120.5f);
    filter.Reset();
    EXPECT_FLOAT_EQ(filter.Apply(30 * kFrame, 500.0f, 1 / 200.0f), 500.0f);
}

TEST(OneEuroFilterTest, NoiseOnAStillPointIsDamped) {
    // A still point on a 200-pixel person, with a pixel of noise from frame to frame.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    OneEuroFilter filter = BodyFilter();
    double raw = 0, filtered = 0;
    for (int f = 0; f < 300; ++f) {
        const float value = 100.0f + noise(random);
        const float out = filter.Apply(f * kFrame, value, 1 / 200.0f);
        if (f < 30) continue;
        raw += (value - 100.0) * (value - 100.0);
        filtered += (out - 100.0) * (out - 100.0);
    }
    EXPECT_LT(std::sqrt(filtered / 270), 0.7 * std::sqrt(raw / 270));
}

TEST(OneEuroFilterTest, AMovingPointIsHeldBackByAtMostOneFrame) {
    // Steady speeds in person sizes per second (a hand moves about one to three), on a 200-pixel
    // person: the output trails the point by less than a frame's movement.
    for (const float speed : {0.1f, 0.5f, 1.0f, 3.0f}) {
        SCOPED_TRACE(speed);
        OneEuroFilter filter = BodyFilter();
        const float perFrame = speed * 200.0f * static_cast<float>(kFrame);
        float value = 0, out = 0;
        for (int f = 0; f < 60; ++f) out = filter.Apply(f * kFrame, value = f * perFrame, 1 / 200.0f);
        const float lagFrames = (value - out) / perFrame;
        EXPECT_GE(lagFrames, 0.0f);
        EXPECT_LE(lagFrames, 1.0f);
    }
}

TEST(LandmarkSmootherTest, APersonTwiceAsLargeIsFilteredTheSame) {
    // The same movement, in pixels twice as large with a person twice as large: twice the output.
    LandmarkSmoother small(2, 0.05f, 80.0f, 1.0f), large(2, 0.05f, 80.0f, 1.0f);
    for (int f = 0; f < 40; ++f) {
        const float x = 50.0f + 20.0f * std::sin(f * 0.3f);
        const std::vector<cv::Point2f> points{{x, 10.0f}, {0.0f, x}};
        const std::vector<cv::Point2f> doubled{points[0] * 2, points[1] * 2};
        const auto a = small.Apply(f * kFrame, points, LandmarkSmoother::ObjectSize(points));
        const auto b = large.Apply(f * kFrame, doubled, LandmarkSmoother::ObjectSize(doubled));
        ASSERT_EQ(a.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(b[i].x, 2 * a[i].x, 1e-3f);
            EXPECT_NEAR(b[i].y, 2 * a[i].y, 1e-3f);
        }
    }
    EXPECT_FLOAT_EQ(LandmarkSmoother::ObjectSize(std::vector<cv::Point2f>{{0, 0}, {40, 10}, {20, 30}}), 35.0f);
}

}  // namespace
