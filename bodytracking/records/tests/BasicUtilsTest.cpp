/*
 * Checks the numeric, rectangle, image and enum helpers against small inputs whose results can be
 * worked out by hand. Most cases sit on an edge: zero sigma, rounding ties, rectangles that leave
 * the image, values outside an enum. Tests that expect a logged error attach a temporary log sink
 * and compare the collected text.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/Colors.h"
#include "bodytracking/records/Extensions.h"
#include "bodytracking/records/ListUtils.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "bodytracking/records/RectExtension.h"
#include "engine/base/Log.h"

using namespace Lumo;

enum class Fruit { Apple, Pear, Plum };
// The order given here is the order in which Next is expected to step through Fruit.
template <>
struct Lumo::EnumValues<Fruit> {
    static constexpr std::array values{Fruit::Apple, Fruit::Pear, Fruit::Plum};
};

TEST(BasicUtilsTest, GaussianAndSigmoid) {
    for (double s : {0.0, 0.2, 5.0}) EXPECT_DOUBLE_EQ(BasicUtils::Gaussian(0, s), 1.0);
    // With sigma 0 the divisor has to be 1e-9 for this distance to give a ratio of 1, so the line
    // pins the size of that guard term.
    EXPECT_DOUBLE_EQ(BasicUtils::Gaussian(1e-9, 0), std::exp(-0.5));
    // The guard term shifts this result by about 3e-9, hence the tolerance of 1e-8.
    EXPECT_NEAR(BasicUtils::Gaussian(0.2, 0.2), std::exp(-0.5), 1e-8);
    EXPECT_FLOAT_EQ(BasicUtils::Sigmoid(0), 0.5f);
    EXPECT_DOUBLE_EQ(BasicUtils::Average({}), 0);
    EXPECT_DOUBLE_EQ(BasicUtils::Average({1, 2, 6}), 3);
    // 1.25 is exact in binary, so this is a true tie and goes to the even digit: 1.2, not 1.3.
    EXPECT_EQ(BasicUtils::ToString(1.25, 1), "1.2");
    EXPECT_EQ(BasicUtils::ToString(3, 2), "3.00");
}

TEST(BasicUtilsTest, AngleBetweenStaysDefinedForParallelVectors) {
    // (0.2, 0.3, 0.7) and three times it: in float the cosine comes out as 1.00000012.
    const glm::vec3 v(0.2f, 0.3f, 0.7f);
    struct Case {
        const char* name;
        glm::vec3 a, b;
        float radians;
    };
    const Case cases[] = {
        {"parallel, cosine rounded above 1", v, v * 3.0f, 0.0f},
        {"opposite, cosine rounded below -1", v, v * -3.0f, std::acos(-1.0f)},
        {"right angle", {1, 0, 0}, {0, 2, 0}, std::acos(0.0f)},
        {"45 degrees", {1, 0, 0}, {1, 1, 0}, std::acos(1.0f / std::sqrt(2.0f))},
    };
    for (const Case& c : cases) {
        const float angle = BasicUtils::AngleBetween(c.a, c.b);
        // acos returns NaN for a cosine even slightly outside -1 to 1, so the first two rows fail
        // here unless the cosine is clamped.
        ASSERT_FALSE(std::isnan(angle)) << c.name;
        EXPECT_NEAR(angle, c.radians, 1e-6f) << c.name;
    }
}

TEST(BasicUtilsTest, NowMsCountsFromYearOne) {
    // 2020-01-01 is about 63.7e9 seconds after 0001-01-01.
    EXPECT_GT(BasicUtils::NowMs(), 63.7e12);
}

TEST(BasicUtilsTest, RectanglesAndSquares) {
    // Half of 4 by 6 taken from the centre (10, 10) gives the corner (8, 7).
    const cv::Rect2d r = BasicUtils::CreateRect({10, 10}, {4, 6});
    EXPECT_EQ(r, cv::Rect2d(8, 7, 4, 6));
    // The rectangle spans x -5 to 5 and y 2 to 102; cut to an 8 by 50 image, 0 to 5 and 2 to 50
    // remain.
    EXPECT_EQ(BasicUtils::BoundedRectInImage({-5, 2, 10, 100}, {8, 50}), cv::Rect(0, 2, 5, 48));
    // An empty overlap comes back as all zeros, without keeping the original corner.
    EXPECT_EQ(BasicUtils::BoundedRectInImage({1, 1, 0, 5}, {8, 50}), cv::Rect(0, 0, 0, 0));
    EXPECT_EQ(BasicUtils::GetMaximalCenteredSquare(cv::Mat(144, 256, CV_8UC4)), cv::Rect(56, 0, 144, 144));
    // The spare 113 rows do not halve evenly; the offset is truncated to 56.
    EXPECT_EQ(BasicUtils::GetMaximalCenteredSquare(cv::Mat(257, 144, CV_8UC4)), cv::Rect(0, 56, 144, 144));
    EXPECT_EQ(OpenCVUtils::Join({0, 0, 10, 10}, {5, 5}), cv::Rect2d(0, 0, 10, 10));
    // The point lies left of and below the box, so the left edge moves to -2 and the height grows
    // to 15.
    EXPECT_EQ(OpenCVUtils::Join({0, 0, 10, 10}, {-2, 15}), cv::Rect2d(-2, 0, 12, 15));
    // Position and size are each truncated toward zero, so -1.7 becomes -1 where a floor would
    // give -2.
    EXPECT_EQ(OpenCVUtils::ToRect2i({-1.7, 2.9, 3.5, 4.1}), cv::Rect(-1, 2, 3, 4));
    EXPECT_FLOAT_EQ(RectExtension::IntersectionOverUnion(cv::Rect(0, 0, 10, 10), cv::Rect(5, 0, 10, 10)), 50.0f / 150);
    EXPECT_DOUBLE_EQ(OpenCVUtils::Cross({1, 0}, {0, 1}), 1);
}

TEST(BasicUtilsTest, RoiWithPaddingLeavesOutsideBlack) {
    cv::Mat frame(4, 4, CV_8UC4, cv::Scalar(9, 9, 9, 9));
    // The region starts at column 2 of a 4-wide frame, so its columns 0 and 1 come from the frame
    // and 2 and 3 lie outside.
    const cv::Mat roi = BasicUtils::GetRoiWithPadding(frame, {2, 0, 4, 4});
    ASSERT_EQ(roi.size(), cv::Size(4, 4));
    EXPECT_EQ(roi.at<cv::Vec4b>(1, 1), cv::Vec4b(9, 9, 9, 9));
    EXPECT_EQ(roi.at<cv::Vec4b>(1, 2), cv::Vec4b(0, 0, 0, 0));
    const cv::Mat whole = BasicUtils::GetRoiWithPadding(frame, {0, 0, 4, 4});
    // A region that fits entirely shares the frame's pixels, so writing to it would change the
    // frame.
    EXPECT_EQ(whole.data, frame.data);
    std::vector<std::string> errors;
    const int sink = engine::Log::AddSink([&](engine::LogLevel, std::string_view m) { errors.emplace_back(m); });
    EXPECT_TRUE(BasicUtils::GetRoiWithPadding(frame, {0, 0, 0, 4}).empty());
    // The sink holds a reference to the local errors list and has to be removed before that list
    // goes away.
    engine::Log::RemoveSink(sink);
    EXPECT_EQ(errors, std::vector<std::string>{"Invalid roi"});
}

TEST(BasicUtilsTest, FlipAndDarken) {
    cv::Mat frame = (cv::Mat_<uchar>(2, 2) << 1, 2, 3, 4);
    // The flips build on each other: the top-left value goes from 1 to 2, then 4, and flipping
    // both axes brings back 1.
    BasicUtils::FlipFrame(frame, true, false);
    EXPECT_EQ(frame.at<uchar>(0, 0), 2);
    BasicUtils::FlipFrame(frame, false, true);
    EXPECT_EQ(frame.at<uchar>(0, 0), 4);
    BasicUtils::FlipFrame(frame, true, true);
    EXPECT_EQ(frame.at<uchar>(0, 0), 1);
    cv::Mat image(2, 2, CV_8UC4, cv::Scalar(200, 100, 50, 255));
    BasicUtils::DrawBlackBackground(image, {0, 0, 1, 2}, 0.5);
    // Alpha is halved along with the colours: 127.5 rounds to 128.
    EXPECT_EQ(image.at<cv::Vec4b>(0, 0), cv::Vec4b(100, 50, 25, 128));
    EXPECT_EQ(image.at<cv::Vec4b>(0, 1), cv::Vec4b(200, 100, 50, 255));
}

TEST(BasicUtilsTest, NextWrapsAndDebugColoursCycle) {
    EXPECT_EQ(Extensions::Next(Fruit::Pear), Fruit::Plum);
    EXPECT_EQ(Extensions::Next(Fruit::Plum), Fruit::Apple);
    // A value that is not in the list restarts at the first one.
    EXPECT_EQ(Extensions::Next(static_cast<Fruit>(7)), Fruit::Apple);
    // An int has no value list, which is reported at run time by the exception.
    EXPECT_THROW(Extensions::Next(3), std::invalid_argument);
    EXPECT_EQ(BasicUtils::GetDebugColor(19), Colors::whiteColor);
    EXPECT_EQ(BasicUtils::GetDebugColor(2), Colors::pink2Color);
    EXPECT_EQ(ListUtils::Repeated(7, 3), (std::vector<int>{7, 7, 7}));
    const auto dict = BasicUtils::ToDictionary(std::vector<char>{'a', 'b'});
    EXPECT_EQ(dict.at(1), 'b');
}
