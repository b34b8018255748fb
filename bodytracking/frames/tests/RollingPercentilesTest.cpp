/*
 * Checks percentiles over a window that keeps the latest ten samples, including the empty window,
 * which answers 0.
 */
#include "bodytracking/frames/RollingPercentiles.h"

#include <gtest/gtest.h>

namespace Lumo {
namespace {

TEST(RollingPercentilesTest, NearestRankOverTheLastSamples) {
    RollingPercentiles window(10);
    EXPECT_EQ(window.Percentile(50), 0.0) << "no samples";
    for (int i = 1; i <= 10; ++i) window.Add(i * 10.0);
    EXPECT_EQ(window.Percentile(50), 50.0);
    // The rank is rounded up: 0.95 x 10 = 9.5 becomes the 10th smallest sample, 100.
    EXPECT_EQ(window.Percentile(95), 100.0);
    EXPECT_EQ(window.Percentile(0), 10.0);
    EXPECT_EQ(window.Percentile(100), 100.0);
    // Five new samples push the five oldest out: 60..100 and 1..5.
    for (int i = 1; i <= 5; ++i) window.Add(i);
    EXPECT_EQ(window.count(), 10u);
    // Sorted, the window is 1 .. 5 and then 60 .. 100, so rank 5 gives 5 and rank 6 gives 60, with
    // no value in between.
    EXPECT_EQ(window.Percentile(50), 5.0);
    EXPECT_EQ(window.Percentile(60), 60.0);
    EXPECT_EQ(window.Last(), 5.0);
    window.Clear();
    EXPECT_EQ(window.count(), 0u);
    EXPECT_EQ(window.Last(), 0.0);
}

}  // namespace
}  // namespace Lumo
