/*
 * Checks the delivery rules of AsyncMessageBroker by recording what its listeners see and
 * comparing the record with an exact list. The plain cases call Publish and look at the result
 * straight after, since delivery happens inside that call. The awaited cases need time to pass, so
 * Timeline drives a TestEngine frame by frame while it publishes on a fixed schedule. The rest
 * cover how a listener stops: by disposal, by its owner's token, or after one value.
 */
#include "foundation/messaging/AsyncMessageBroker.h"

#include "engine/async/Awaitables.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using engine::testing::TestEngine;

TEST(AsyncMessageBrokerTest, TwoListenersGetEachValueInTurnAndLateListenersNoReplay) {
    AsyncMessageBroker<int> broker;
    std::vector<std::string> log;
    // Nothing is listening yet, so 1, 2 and 3 are lost; a broker that replayed its last value
    // would put A3 and B3 in the log.
    broker.Publish(1);
    broker.Publish(2);
    broker.Publish(3);
    auto a = broker.Subscribe([&](const int& v) { log.push_back("A" + std::to_string(v)); });
    auto b = broker.Subscribe([&](const int& v) { log.push_back("B" + std::to_string(v)); });
    broker.Publish(4);
    broker.Publish(5);
    EXPECT_EQ(log, (std::vector<std::string>{"A4", "B4", "A5", "B5"}));
}

TEST(AsyncMessageBrokerTest, ValuePublishedFromAHandlerWaitsBehindTheQueuedOnes) {
    AsyncMessageBroker<std::string> broker;
    std::vector<std::string> log;
    // With nested delivery A would log "second" and "third" before B had seen "first". Queuing
    // makes each value reach both listeners before the next one starts.
    auto a = broker.Subscribe([&](const std::string& v) {
        log.push_back("A:" + v);
        if (v == "first") {
            broker.Publish("second");  // queued while "first" is still being delivered
            broker.Publish("third");
        }
    });
    auto b = broker.Subscribe([&](const std::string& v) { log.push_back("B:" + v); });
    broker.Publish("first");
    EXPECT_EQ(log, (std::vector<std::string>{"A:first", "B:first", "A:second", "B:second", "A:third", "B:third"}));
}

TEST(AsyncMessageBrokerTest, PublishFromAWorkerRunsHandlersThereBeforeReturning) {
    AsyncMessageBroker<int> broker;
    std::thread::id handlerThread;
    bool handledBeforeReturn = false;
    auto a = broker.Subscribe([&](const int&) { handlerThread = std::this_thread::get_id(); });
    // A default-constructed thread id matches no running thread, so the comparison holds only if
    // the handler ran on this worker before Publish returned. The join makes both captured
    // variables readable from the test thread.
    std::thread worker([&] {
        broker.Publish(7);
        handledBeforeReturn = handlerThread == std::this_thread::get_id();
    });
    worker.join();
    EXPECT_TRUE(handledBeforeReturn);
}

TEST(AsyncMessageBrokerTest, ThrowingHandlerStaysSubscribed) {
    TestEngine test;
    AsyncMessageBroker<int> broker;
    std::vector<int> seen;
    auto a = broker.Subscribe([&](const int& v) {
        seen.push_back(v);
        if (v == 1) throw std::runtime_error("bad message");
    });
    // The exception does not come out of Publish; it is counted as an unobserved failure, and 2
    // still reaches the same handler.
    broker.Publish(1);
    broker.Publish(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(test.unobservedFailures(), 1);
}

TEST(AsyncMessageBrokerTest, DisposeCompletesListenersAndDropsLaterValues) {
    AsyncMessageBroker<int> broker;
    int completions = 0;
    int values = 0;
    auto a = broker.Subscribe([&](const int&) { ++values; }, {}, [&] { ++completions; });
    broker.Dispose();
    EXPECT_NO_THROW(broker.Publish(1));
    // Subscribing after disposal completes the listener at once, which gives the second
    // completion; the first came from Dispose.
    auto late = broker.Subscribe([&](const int&) { ++values; }, {}, [&] { ++completions; });
    EXPECT_EQ(values, 0);
    EXPECT_EQ(completions, 2);
}

TEST(AsyncMessageBrokerTest, SubscriptionEndsWithItsOwnersToken) {
    AsyncMessageBroker<int> broker;
    engine::CancellationSource owner;
    int values = 0;
    // The returned subscription is dropped here, yet 1 is still delivered: the token ends the
    // listening, not the handle.
    broker.Subscribe([&](const int&) { ++values; }, owner.Token());
    broker.Publish(1);
    owner.Cancel();
    broker.Publish(2);
    EXPECT_EQ(values, 1);
}

// A listener whose handler takes 2 s, and values at 0, 0.5, 1 and 3 s.
struct Timeline {
    std::vector<int> handled;
    void Run(bool queued) {
        TestEngine test;
        AsyncMessageBroker<int> broker;
        auto handler = [this](const int& v) -> engine::Task<> {
            co_await engine::Delay(2.0);
            handled.push_back(v);
        };
        engine::Subscription subscription = queued ? broker.SubscribeAwaitQueued(handler) : broker.SubscribeAwait(handler);
        const double times[] = {0.0, 0.5, 1.0, 3.0};
        int next = 0;
        // 81 frames of 0.1 s cover 8.1 s, just enough for four queued handlers of 2 s run back to
        // back. The 1e-9 below absorbs rounding in frame * 0.1.
        for (int frame = 0; frame <= 80; ++frame) {
            double now = frame * 0.1;
            while (next < 4 && now + 1e-9 >= times[next]) broker.Publish(++next);
            test.RunFrames(1, 0.1);
        }
    }
};

// Value 1 keeps the handler busy until 2 s, so 2 (at 0.5 s) and 3 (at 1 s) are dropped, and 4 at 3
// s finds it free.
TEST(AsyncMessageBrokerTest, AwaitedListenerMissesValuesWhileBusy) {
    Timeline timeline;
    timeline.Run(false);
    EXPECT_EQ(timeline.handled, (std::vector<int>{1, 4}));
}

TEST(AsyncMessageBrokerTest, QueuedAwaitedListenerHandlesEveryValueInOrder) {
    Timeline timeline;
    timeline.Run(true);
    EXPECT_EQ(timeline.handled, (std::vector<int>{1, 2, 3, 4}));
}

TEST(AsyncMessageBrokerTest, FirstAsyncTakesOneValueOrNothingOnDispose) {
    AsyncMessageBroker<int> broker;
    engine::Task<std::optional<int>> first = broker.FirstAsync();
    broker.Publish(9);
    broker.Publish(10);
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_EQ(first.Result(), 9);

    // Disposal completes the wait with an empty optional rather than cancelling it, so callers
    // must check for a value.
    engine::Task<std::optional<int>> never = broker.FirstAsync();
    broker.Dispose();
    ASSERT_TRUE(never.IsCompleted());
    EXPECT_FALSE(never.Result().has_value());
}

}  // namespace
