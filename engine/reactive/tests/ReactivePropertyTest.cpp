/*
 * Checks what subscribers of a property see over its life: the current value on subscribing, later
 * assignments in order, the end of an owner-bound subscription, and completion when the property
 * is destroyed.
 */
#include "engine/reactive/ReactiveProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(ReactivePropertyTest, NewSubscriberGetsCurrentValueThenEveryAssignmentIncludingEqualOnes) {
    ReactiveProperty<int> property(3);
    std::vector<int> seen;
    auto subscription = property.Subscribe([&](const int& value) { seen.push_back(value); });
    property = 3;
    property = 4;
    property = 4;
    // The first 3 comes from subscribing, the second from assigning an equal value.
    EXPECT_EQ(seen, (std::vector<int>{3, 3, 4, 4}));
}

TEST(ReactivePropertyTest, NestedAssignmentIsDeliveredAfterTheCurrentValueReachesEveryone) {
    ReactiveProperty<int> state(0);
    std::vector<std::string> log;
    auto first = state.Subscribe([&](const int& value) {
        log.push_back("a" + std::to_string(value));
        if (value == 1) state = 2;  // re-entrant, as a state entry step that moves on
    });
    auto second = state.Subscribe([&](const int& value) { log.push_back("b" + std::to_string(value)); });
    state = 1;
    // While 1 is being delivered, the nested 2 is queued, so "b1" comes before "a2". Delivering it
    // immediately would log "a2" and "b2" ahead of "b1".
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}));
    EXPECT_EQ(state.Value(), 2);
}

TEST(ReactivePropertyTest, SubscriptionBoundToOwnerEndsWithTheOwner) {
    ReactiveProperty<int> property(0);
    CancellationSource owner;
    int calls = 0;
    // The returned handle is dropped; the token's callback keeps the subscription's state alive
    // until Cancel disposes it.
    property.Subscribe([&](const int&) { ++calls; }).AddTo(owner.Token());
    property = 1;
    owner.Cancel();
    property = 2;
    // Counts the initial 0 and the assigned 1; the 2 comes after Cancel.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(property.HasObservers());
}

TEST(ReactivePropertyTest, DestroyingThePropertyCompletesSubscribersAndLeavesStreamsSilent) {
    bool completed = false;
    Observable<int> stream;
    {
        ReactiveProperty<int> property(1);
        stream = property.AsObservable();
        property.Subscribe(Observer<int>{{}, {}, [&] { completed = true; }});
    }
    EXPECT_TRUE(completed);
    bool lateCompleted = false;
    int values = 0;
    // The stream holds the property's state weakly, so with the property gone it delivers no value
    // and completes at once.
    stream.Subscribe([&](const int&) { ++values; }, {}, [&] { lateCompleted = true; });
    EXPECT_EQ(values, 0);
    EXPECT_TRUE(lateCompleted);
}

TEST(ReactivePropertyTest, ObservableOfPropertyStartsWithCurrentValue) {
    ReactiveProperty<std::string> name("idle");
    std::vector<std::string> seen;
    // Skip(1) swallows "idle", which arrives during Subscribe, leaving later assignments.
    auto subscription = name.AsObservable().Skip(1).Subscribe([&](const std::string& value) { seen.push_back(value); });
    name = "ready";
    EXPECT_EQ(seen, (std::vector<std::string>{"ready"}));
}

}  // namespace
}  // namespace engine
