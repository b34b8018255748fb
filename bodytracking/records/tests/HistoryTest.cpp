/*
 * Checks that a history forgets by time only, keeps an item lying exactly on the window's edge and
 * ignores stamps that are not newer.
 */
#include <gtest/gtest.h>

#include "bodytracking/records/History.h"

using namespace Lumo;

TEST(HistoryTest, WindowKeepsTheEdgeItemAndIgnoresOlderStamps) {
    History<int> history(3);
    history.Add(1, 1.0);
    history.Add(2, 2.0);
    history.Add(3, 3.5);
    // The window now starts at 5 - 3 = 2, so the item at 2.0 stays and the one at 1.0 goes.
    history.UpdateCurrentFrameTime(5.0);
    ASSERT_EQ(history.items.size(), 2u);
    EXPECT_EQ(history.ItemsFromNewToOld().front().item, 3);
    EXPECT_DOUBLE_EQ(history.items.back().frameTime, 2.0);
    history.Add(4, 3.5);
    EXPECT_EQ(history.items.size(), 2u);
    EXPECT_DOUBLE_EQ(history.TimeSpan(), 1.5);
}

TEST(HistoryTest, EmptyHistoryHasNoSpanAndAddingNeverForgets) {
    History<double> history(1);
    EXPECT_DOUBLE_EQ(history.TimeSpan(), 0);
    for (int i = 0; i < 10; ++i) history.Add(i, i);
    EXPECT_EQ(history.items.size(), 10u);
    // Only the items at 8 and 9 lie within one second.
    history.UpdateCurrentFrameTime(9);
    EXPECT_EQ(history.items.size(), 2u);
}
