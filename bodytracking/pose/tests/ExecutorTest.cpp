/*
 * Checks where actions run, in what order, and what happens to their failures, for the inline
 * executor and the one with its own thread. The dedicated cases use a queue with a single slot, so
 * blocking can be forced by holding the first action open. ExecuteSync doubles as the way to wait
 * for queued work before results are read.
 */
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bodytracking/pose/CurrentThreadExecutor.h"
#include "bodytracking/pose/DedicatedThreadExecutor.h"

using namespace Lumo;

TEST(ExecutorTest, CurrentThreadRunsInline) {
    CurrentThreadExecutor executor;
    std::thread::id ran;
    executor.Execute([&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, std::this_thread::get_id());
    EXPECT_THROW(executor.ExecuteSync([] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(ExecutorTest, ExecuteSyncReturnsAfterRunningOnTheDedicatedThread) {
    DedicatedThreadExecutor executor(1);
    std::thread::id first, second;
    bool ran = false;
    // A plain bool and thread id suffice, since ExecuteSync does not return before the write is
    // done.
    executor.ExecuteSync([&] { first = std::this_thread::get_id(); ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_NE(first, std::this_thread::get_id());
    executor.ExecuteSync([&] { second = std::this_thread::get_id(); });
    EXPECT_EQ(first, second);
}

TEST(ExecutorTest, ActionsRunInCallOrderAndProducersWaitForTheSlot) {
    DedicatedThreadExecutor executor(1);
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    std::vector<int> order;
    // Spinning until this action has started proves it has left the queue, so the second action
    // finds the slot empty. Without that wait the second Execute could block the test itself.
    executor.Execute([&] {
        started = 1;
        while (!release) std::this_thread::yield();
        order.push_back(1);
    });
    while (started == 0) std::this_thread::yield();
    executor.Execute([&] { order.push_back(2); });  // takes the one free slot
    std::atomic<bool> thirdQueued{false};
    std::thread producer([&] {
        executor.Execute([&] { order.push_back(3); });
        thirdQueued = true;
    });
    // The slot is full while the first action runs, so the third producer is still blocked.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    // The yields merely give the producer time to go wrong; a correct executor cannot fail here,
    // however slowly the threads run.
    EXPECT_FALSE(thirdQueued);
    release = true;
    producer.join();
    // Queued behind action 3, the empty job works as a barrier: once it returns, the unlocked
    // vector can be read.
    executor.ExecuteSync([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(ExecutorTest, FailuresReachTheWaiterAndDisposeStopsTheThread) {
    DedicatedThreadExecutor executor(1);
    EXPECT_THROW(executor.ExecuteSync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    int after = 0;
    // The worker must survive the exception of the action before.
    executor.ExecuteSync([&] { after = 1; });
    EXPECT_EQ(after, 1);
    executor.Dispose();
    // After Dispose a waiting call has to fail loudly, as nothing would ever run its action, while
    // Execute drops its action silently.
    EXPECT_THROW(executor.ExecuteSync([] {}), std::logic_error);
    executor.Execute([&] { after = 2; });  // dropped
    EXPECT_EQ(after, 1);
}
