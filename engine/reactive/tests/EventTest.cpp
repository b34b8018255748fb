/*
 * Checks how an event treats its handlers when they change the list mid-call, share an owner,
 * throw, or are held through a subscription that outlives the event.
 */
#include "engine/reactive/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(EventTest, HandlersRunInAdditionOrderAndRemovalDuringInvokeTakesEffectAtOnce) {
    Event<int> event;
    std::vector<std::string> log;
    // Declared before the first handler so that the lambda can capture it by reference; the real
    // handle is filled in below, before Invoke.
    EventHandle second = 0;
    event.Add([&](int v) {
        log.push_back("first" + std::to_string(v));
        event.Remove(second);
        event.Add([&](int w) { log.push_back("added" + std::to_string(w)); });
    });
    second = event.Add([&](int v) { log.push_back("second" + std::to_string(v)); });
    event.Invoke(1);
    // The second handler is removed before its turn, and the one added during the call waits for
    // the next Invoke. That is why the second round logs "added2" once, although it adds another
    // handler.
    EXPECT_EQ(log, (std::vector<std::string>{"first1"}));
    log.clear();
    event.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first2", "added2"}));
}

TEST(EventTest, SetKeepsOneRegistrationPerOwner) {
    Event<> event;
    int owner = 0;
    int calls = 0;
    event.Set(&owner, [&] { ++calls; });
    event.Set(&owner, [&] { ++calls; });
    event.Invoke();
    EXPECT_EQ(calls, 1);
    event.RemoveOwner(&owner);
    EXPECT_FALSE(event.HasHandlers());
}

TEST(EventTest, ThrowingHandlerDoesNotStopTheOthers) {
    auto previous = FailureReport::SetObserver([](std::string_view, std::exception_ptr) {});
    Event<> event;
    bool later = false;
    event.Add([] { throw std::runtime_error("bad handler"); });
    event.Add([&] { later = true; });
    event.Invoke();
    FailureReport::SetObserver(previous);
    EXPECT_TRUE(later);
}

TEST(EventTest, SubscriptionRemovesTheHandlerAndOutlivingTheEventIsSafe) {
    Subscription subscription;
    {
        Event<int> event;
        int calls = 0;
        subscription = event.Subscribe([&](int) { ++calls; });
        event.Invoke(1);
        subscription.Dispose();
        event.Invoke(2);
        EXPECT_EQ(calls, 1);
        // Left undisposed on purpose, so the Dispose after this scope runs when the event is
        // already destroyed.
        subscription = event.Subscribe([](int) {});
    }
    subscription.Dispose();
}

}  // namespace
}  // namespace engine
