#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/hands/SSDDecoder.h"

using namespace Lumo;

namespace {

// The ball network's settings: 128 x 128, ratio 1 with a second square box, two layers.
SSDDecoder BallDecoder(double threshold = 0.5) {
    return SSDDecoder({128, 128}, {"ball", "other"}, {0.125, 0.25, 0.5}, {1.0}, true, {0.1, 0.1, 0.2, 0.2}, threshold, 0.01);
}

// Empty maps of one layer with rows x grid cells and two boxes per cell.
std::vector<cv::Mat> Layer(int rows, int grid) {
    return {cv::Mat::zeros(rows, grid * 2, CV_32FC1), cv::Mat::zeros(rows, grid * 2, CV_32FC2),
            cv::Mat::zeros(rows, grid * 2, CV_32FC4)};
}

void SetBox(std::vector<cv::Mat>& maps, int layer, int r, int column, float score, cv::Vec4f t, int label = 0) {
    maps[3 * layer].at<float>(r, column) = score;
    maps[3 * layer + 1].at<cv::Vec2f>(r, column)[label] = 1;
    maps[3 * layer + 2].at<cv::Vec4f>(r, column) = t;
}

}  // namespace

TEST(SSDDecoderTest, TooFewMapsGiveNothing) {
    const SSDDecoder decoder = BallDecoder();
    EXPECT_TRUE(decoder.Decode({}).empty());
    auto maps = Layer(8, 8);
    maps.pop_back();
    EXPECT_TRUE(decoder.Decode(maps).empty());
}

TEST(SSDDecoderTest, DefaultBoxesOfTheBallSettings) {
    const SSDDecoder decoder = BallDecoder();
    auto maps = Layer(8, 8);
    auto second = Layer(4, 4);
    maps.insert(maps.end(), second.begin(), second.end());
    struct Case {
        int layer, r, column;
        double side;
        cv::Point2d centre;
    };
    const Case cases[] = {
        {0, 3, 2 * 2 + 0, 16, {40, 56}},
        // The second box for aspect ratio 1 has the geometric mean of this and the next layer's
        // scale: sqrt(0.125 * 0.25) * 128 and sqrt(0.25 * 0.5) * 128.
        {0, 5, 6 * 2 + 1, 22.627417, {104, 88}},
        {1, 1, 1 * 2 + 0, 32, {48, 48}},
        {1, 2, 2 * 2 + 1, 45.254834, {80, 80}},
    };
    for (const auto& c : cases) {
        auto m = maps;
        for (auto& mat : m) mat = mat.clone();
        SetBox(m, c.layer, c.r, c.column, 0.9f, {0, 0, 0, 0}, 1);
        const auto predictions = decoder.Decode(m);
        ASSERT_EQ(predictions.size(), 1u) << c.side;
        EXPECT_NEAR(predictions[0].rect.width, c.side, 1e-4);
        EXPECT_NEAR(predictions[0].rect.x + c.side / 2, c.centre.x, 1e-4);
        EXPECT_NEAR(predictions[0].rect.y + c.side / 2, c.centre.y, 1e-4);
        EXPECT_EQ(predictions[0].clazz, "other");
        EXPECT_NEAR(predictions[0].score, 0.9, 1e-6);
    }
}

TEST(SSDDecoderTest, OffsetsThresholdAndTopLeftTest) {
    const SSDDecoder decoder = BallDecoder(0.5);
    auto maps = Layer(8, 8);
    // Cell (0, 0), box 0 (16 px): tx moves the centre by tx * 0.1 * 16.
    SetBox(maps, 0, 0, 0, 0.5f, {0, 0, 0, 0});             // x exactly 0: kept; score equal to the threshold: kept
    SetBox(maps, 0, 4, 0, 0.9f, {-0.0625f, 0, 0, 0});      // x = -0.1: dropped
    SetBox(maps, 0, 6, 8, 0.49f, {0, 0, 0, 0});            // below the threshold
    SetBox(maps, 0, 4, 14, 0.7f, {1, 2, 5, -5});           // cell (4, 7), box 0: shifted and resized
    const auto predictions = decoder.Decode(maps);
    ASSERT_EQ(predictions.size(), 2u);
    EXPECT_NEAR(predictions[0].score, 0.7, 1e-6);
    const double w = std::exp(0.2 * 5) * 16;
    const double h = std::exp(0.2 * -5) * 16;
    EXPECT_NEAR(predictions[0].rect.x, 7.5 * 16 + 1.6 - w / 2, 1e-4);  // reaches past the right edge: kept
    EXPECT_NEAR(predictions[0].rect.y, 4.5 * 16 + 3.2 - h / 2, 1e-4);
    EXPECT_NEAR(predictions[0].rect.height, h, 1e-4);
    EXPECT_DOUBLE_EQ(predictions[1].rect.x, 0);
    EXPECT_DOUBLE_EQ(predictions[1].score, 0.5);
}

TEST(SSDDecoderTest, GreedySuppressionIgnoresLabelsAndTouchingBoxes) {
    std::vector<SSDPrediction> predictions = {
        {"a", 0.6, {0, 0, 10, 10}},
        {"b", 0.9, {10, 0, 10, 10}},   // touches the first: intersection 0
        {"a", 0.8, {11, 1, 10, 10}},   // overlaps the second by 81 %
        {"c", 0.7, {19.5, 0, 10, 10}}, // overlaps the second by 2.6 %
    };
    const auto kept = SSDDecoder::GreedyNonMaxSuppression(predictions, 0.01);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].clazz, "b");
    EXPECT_EQ(kept[1].clazz, "a");
    EXPECT_DOUBLE_EQ(kept[1].score, 0.6);
    EXPECT_DOUBLE_EQ(predictions[0].score, 0.9);  // sorted in place
    EXPECT_DOUBLE_EQ(SSDDecoder::Iou({0, 0, 10, 10}, {5, 0, 10, 10}), 50.0 / 150);
    EXPECT_DOUBLE_EQ(SSDDecoder::Iou({0, 0, 0, 0}, {0, 0, 0, 0}), 0);
}
