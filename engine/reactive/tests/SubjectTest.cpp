/*
 * Exercises Subject<int> through its handlers: delivery order when a handler publishes or changes
 * subscriptions during a delivery, handlers that throw, completion, and publishing from several
 * threads. The single-threaded tests record calls in a log or plain counters that the handlers
 * capture by reference; the threaded one needs an atomic. Handlers run in the order they
 * subscribed, so the order of the Subscribe calls matters to the expected logs.
 */
#include "engine/reactive/Subject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Counts failure reports for as long as it lives, then puts back the observer that was set before
// it. The observer captures this, so the counter must outlive any code that can report.
class FailureCounter {
public:
    FailureCounter() {
        previous_ = FailureReport::SetObserver([this](std::string_view, std::exception_ptr) { ++count; });
    }
    ~FailureCounter() { FailureReport::SetObserver(previous_); }
    std::atomic<int> count{0};

private:
    FailureReport::Observer previous_;
};

TEST(SubjectTest, EachValueReachesAllSubscribersInOrderBeforeTheNext) {
    Subject<int> subject;
    std::vector<std::string> log;
    auto a = subject.Subscribe([&](const int& v) {
        log.push_back("a" + std::to_string(v));
        // Publishes from inside a delivery. The 2 has to wait until b has seen the 1; delivered at
        // once, it would give a1, a2, b2, b1.
        if (v == 1) subject.OnNext(2);
    });
    auto b = subject.Subscribe([&](const int& v) { log.push_back("b" + std::to_string(v)); });
    subject.OnNext(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(SubjectTest, LateSubscriberGetsNoReplayAndRemovedOneNothingMore) {
    Subject<int> subject;
    std::vector<std::string> log;
    // Declared before a's handler, which captures both by reference; b is subscribed after a so
    // that a runs first.
    Subscription late;
    Subscription b;
    auto a = subject.Subscribe([&](const int& v) {
        log.push_back("a" + std::to_string(v));
        if (v == 1) {
            late = subject.Subscribe([&](const int& w) { log.push_back("late" + std::to_string(w)); });
            // b was subscribed when the delivery of 1 began, yet the expected log has no b1:
            // disposal takes effect within the running delivery.
            b.Dispose();
        }
    });
    b = subject.Subscribe([&](const int& v) { log.push_back("b" + std::to_string(v)); });
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "late2"}));
}

TEST(SubjectTest, ThrowingHandlerIsReportedAndStaysSubscribed) {
    FailureCounter failures;
    Subject<int> subject;
    int throwingCalls = 0;
    int otherCalls = 0;
    auto a = subject.Subscribe([&](const int&) {
        ++throwingCalls;
        throw std::runtime_error("handler failed");
    });
    auto b = subject.Subscribe([&](const int&) { ++otherCalls; });
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(throwingCalls, 2);
    EXPECT_EQ(otherCalls, 2);
    EXPECT_EQ(failures.count, 2);
}

TEST(SubjectTest, CompletionEndsTheStreamForCurrentAndLateSubscribers) {
    Subject<int> subject;
    int completions = 0;
    int values = 0;
    auto a = subject.Subscribe([&](const int&) { ++values; }, {}, [&] { ++completions; });
    subject.OnCompleted();
    // Comes after completion, so it must reach nobody.
    subject.OnNext(1);
    auto late = subject.AsObservable().Subscribe([&](const int&) { ++values; }, {}, [&] { ++completions; });
    EXPECT_EQ(values, 0);
    // One completion for a and one for the subscriber that came after the end.
    EXPECT_EQ(completions, 2);
}

TEST(SubjectTest, ConcurrentPublishersAndSubscribersLoseNoValue) {
    Subject<int> subject;
    std::atomic<int> received{0};
    auto counting = subject.Subscribe([&](const int&) { received.fetch_add(1); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                subject.OnNext(i);
                // Changes the subscriber list while others publish, 20 times per thread; these
                // handlers do not add to the count.
                if (i % 100 == 0) subject.Subscribe([](const int&) {}).Dispose();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads times 2000 values, read only after the joins.
    EXPECT_EQ(received.load(), 8000);
}

}  // namespace
}  // namespace engine
