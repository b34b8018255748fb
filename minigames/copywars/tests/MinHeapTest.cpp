/*
 * Checks the heap's order, its limits and its use as a filter for the largest elements.
 */
#include "minigames/copywars/MinHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Fizzmoor::CopyWars {
namespace {

TEST(MinHeapTest, PopsInAscendingOrderAndFailsWhenFullOrEmpty) {
    MinHeap<int> heap(6);
    // Six values fill the six slots exactly, so the seventh Add below must throw.
    for (int value : {5, 3, 8, 1, 9, 2}) heap.Add(value);
    EXPECT_EQ(heap.Count(), 6u);
    EXPECT_EQ(heap.Peek(), 1);
    EXPECT_THROW(heap.Add(4), std::out_of_range);
    std::vector<int> popped;
    while (heap.Count() > 0) popped.push_back(heap.Pop());
    EXPECT_EQ(popped, (std::vector<int>{1, 2, 3, 5, 8, 9}));
    EXPECT_THROW(heap.Peek(), std::out_of_range);
    EXPECT_THROW(heap.Pop(), std::out_of_range);
    EXPECT_TRUE(heap.IsReadOnly());
}

TEST(MinHeapTest, AFullHeapKeepsTheLargestElementsSeen) {
    struct Case {
        std::vector<int> stream;
        size_t capacity;
        std::vector<int> kept;
    };
    // In the first case 3 replaces 1, 9 replaces 3, 2 is refused, and 8 replaces 4, leaving 7, 8
    // and 9. In the second, a third 5 is not above the minimum 5 and is refused, while 6 pushes
    // out one of the two.
    const Case cases[] = {
        {{4, 1, 7, 3, 9, 2, 8}, 3, {7, 8, 9}},
        {{5, 5, 5, 6}, 2, {5, 6}},
        {{1, 2}, 4, {1, 2}},
        {{9, 8, 7, 6, 5}, 1, {9}},
    };
    for (const Case& c : cases) {
        MinHeap<int> heap(c.capacity);
        for (int value : c.stream) heap.AddIfLargerThanMin(value);
        std::vector<int> kept;
        while (heap.Count() > 0) kept.push_back(heap.Pop());
        EXPECT_EQ(kept, c.kept);
    }
    MinHeap<int> heap(2);
    EXPECT_TRUE(heap.AddIfLargerThanMin(3));
    EXPECT_TRUE(heap.AddIfLargerThanMin(4));
    EXPECT_FALSE(heap.AddIfLargerThanMin(3)) << "not above the minimum";
    EXPECT_TRUE(heap.Contains(4));
    heap.Clear();
    EXPECT_EQ(heap.Count(), 0u);
    EXPECT_FALSE(heap.Contains(4));
}

}  // namespace
}  // namespace Fizzmoor::CopyWars
