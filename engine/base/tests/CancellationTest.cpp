#include "engine/base/Cancellation.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine {
namespace {

TEST(CancellationTest, CallbacksRunOnceInRegistrationOrder) {
    CancellationSource source;
    std::vector<int> calls;
    auto first = source.Token().Register([&] { calls.push_back(1); });
    auto second = source.Token().Register([&] { calls.push_back(2); });
    source.Cancel();
    source.Cancel();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(source.Token().IsCancellationRequested());
}

TEST(CancellationTest, DisposedRegistrationDoesNotRun) {
    CancellationSource source;
    int calls = 0;
    {
        auto registration = source.Token().Register([&] { ++calls; });
    }
    source.Cancel();
    EXPECT_EQ(calls, 0);
}

TEST(CancellationTest, RegisterOnCancelledTokenRunsAtOnce) {
    CancellationSource source;
    source.Cancel();
    int calls = 0;
    auto registration = source.Token().Register([&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST(CancellationTest, DefaultTokenNeverCancels) {
    CancellationToken none;
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.IsCancellationRequested());
    EXPECT_NO_THROW(none.ThrowIfCancellationRequested());
}

TEST(CancellationTest, LinkedSourceFollowsAnyParent) {
    CancellationSource a, b;
    CancellationSource linked = CancellationSource::CreateLinked({a.Token(), b.Token()});
    EXPECT_FALSE(linked.IsCancellationRequested());
    b.Cancel();
    EXPECT_TRUE(linked.IsCancellationRequested());
    EXPECT_THROW(linked.Token().ThrowIfCancellationRequested(), OperationCanceledException);

    CancellationSource early;
    early.Cancel();
    EXPECT_TRUE(CancellationSource::CreateLinked({early.Token()}).IsCancellationRequested());
}

TEST(CancellationTest, CancelFromAnotherThreadRunsCallbackThere) {
    CancellationSource source;
    std::thread::id ranOn;
    auto registration = source.Token().Register([&] { ranOn = std::this_thread::get_id(); });
    std::thread worker([&] { source.Cancel(); });
    std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(ranOn, workerId);
}

}  // namespace
}  // namespace engine
