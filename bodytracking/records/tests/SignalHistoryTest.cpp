/*
 * Exercises the sliding signal window and the bounded number list with values small enough to
 * check by hand. Each signal test adds values and then moves the current time, because expiry,
 * averages and differences depend on it.
 */
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/records/AccumulativeNumber.h"
#include "bodytracking/records/SignalHistory.h"

using namespace Lumo;

TEST(SignalHistoryTest, SameStampIsIgnoredAndTheDiffStays) {
    SignalHistory history(2);
    history.AddNewVal(1, 1.0);
    history.UpdateCurrentFrameTime(1.0);
    // A single item has no predecessor, so no difference is reported.
    EXPECT_FALSE(std::get<0>(history.GetCurrentValDiff()));
    history.AddNewVal(4, 1.5);
    history.UpdateCurrentFrameTime(1.5);
    auto [ok, diff, previousTime] = history.GetCurrentValDiff();
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(diff, 3);
    EXPECT_DOUBLE_EQ(previousTime, 1.0);
    // The stamp equals the newest one, so 100 is dropped and the difference stays 4 - 1 = 3.
    history.AddNewVal(100, 1.5);
    EXPECT_EQ(history.items.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<1>(history.GetCurrentValDiff()), 3);
    // Moving the time without a new value: no difference.
    history.UpdateCurrentFrameTime(1.6);
    EXPECT_FALSE(std::get<0>(history.GetCurrentValDiff()));
}

TEST(SignalHistoryTest, AveragesOverTheHeadWindow) {
    SignalHistory history(10);
    for (int i = 1; i <= 5; ++i) history.AddNewVal(i, i);
    history.UpdateCurrentFrameTime(5);
    EXPECT_DOUBLE_EQ(history.AvgValue(-1), 3);
    EXPECT_DOUBLE_EQ(history.AvgValue(1), 4.5);  // items at 5 and 4
    // A zero window still includes an item stamped exactly at the current time.
    EXPECT_DOUBLE_EQ(history.AvgValue(0), 5);
    history.UpdateCurrentFrameTime(12.5);        // keeps items at 3 and later
    EXPECT_EQ(history.items.size(), 3u);
    // The history holds three items, but none from 12.4 onwards, so the average is 0.
    EXPECT_DOUBLE_EQ(history.AvgValue(0.1), 0);
    EXPECT_DOUBLE_EQ(SignalHistory(1).AvgValue(-1), 0);
}

TEST(SignalHistoryTest, PlotDarkensTheBoxAndDrawsTheSignal) {
    cv::Mat frame(40, 40, CV_8UC4, cv::Scalar(200, 200, 200, 255));
    SignalHistory history(1);
    history.AddNewVal(0, 0.0);
    history.AddNewVal(10, 1.0);
    history.UpdateCurrentFrameTime(1.0);
    // Value 10 is clamped to the top left corner and value 0, one full window older, lands at (20,
    // 10); the signal is the line between them.
    history.DrawOnImage(frame, {0, 0, 20, 20}, 10, 0, cv::Scalar(255, 0, 0, 255));
    // This pixel lies below both the middle line and the signal, so it shows the darkened
    // background alone.
    EXPECT_EQ(frame.at<cv::Vec4b>(15, 15), cv::Vec4b(100, 100, 100, 128));
    // Outside the rectangle the frame is untouched.
    EXPECT_EQ(frame.at<cv::Vec4b>(30, 30), cv::Vec4b(200, 200, 200, 255));
    EXPECT_EQ(frame.at<cv::Vec4b>(0, 0), cv::Vec4b(255, 0, 0, 255));  // newest, clamped to the top
}

TEST(AccumulativeNumberTest, KeepsTheMostRecentOrAll) {
    AccumulativeNumber limited(100);
    for (int i = 0; i < 150; ++i) limited.Add(i);
    EXPECT_EQ(limited.numbers.size(), 100u);
    // Of 0 to 149 the last hundred remain, so the oldest one kept is 50.
    EXPECT_DOUBLE_EQ(limited.numbers.front(), 50);
    // A limit of 0 means no limit.
    AccumulativeNumber all(0);
    all.Extend(std::vector<double>(150, 2.0));
    EXPECT_EQ(all.numbers.size(), 150u);
    EXPECT_DOUBLE_EQ(all.Average(), 2);
    EXPECT_DOUBLE_EQ(AccumulativeNumber(3).Average(), 0);
}
