/*
 * Shows that a component's coroutine and subscription follow its destruction, not its active
 * state. Ticker ties both to its destroy token when it is created; the test then deactivates it,
 * advances time, and finally destroys it.
 */
#include "engine/async/Awaitables.h"
#include "engine/reactive/ReactiveProperty.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

// A component with a one-second loop bound to its own lifetime and a subscription bound to it.
class Ticker : public Component {
public:
    explicit Ticker(ReactiveProperty<int>& source) : source_(source) {}
    void OnCreated() override {
        // Subscribing delivers the current value at once, which is why seen begins with 0 before
        // any change.
        source_.Subscribe([this](const int& value) { seen.push_back(value); }).AddTo(destroyCancellationToken());
        Loop().Forget("Ticker.Loop");
    }
    Task<> Loop() {
        try {
            for (;;) {
                // Cancelling the token makes this wait throw, which is the only way out of the
                // endless loop.
                co_await Delay(1.0, destroyCancellationToken());
                ++ticks;
            }
        } catch (const OperationCanceledException&) {
            *endedByCancel = true;
        }
    }
    int ticks = 0;
    std::vector<int> seen;
    // Shared so that the test can hold the flag and read it after the component is gone.
    std::shared_ptr<bool> endedByCancel = std::make_shared<bool>(false);

private:
    ReactiveProperty<int>& source_;
};

TEST(RoutineLifetimeTest, DeactivationKeepsRoutinesAndSubscriptionsDestructionEndsThem) {
    TestEngine test;
    ReactiveProperty<int> source(0);
    Ticker* ticker = nullptr;
    test.LoadScene([&](Scene& scene) { ticker = &scene.CreateGameObject("ticker").AddComponent<Ticker>(source); });
    // 1.1 seconds, just past the first one-second tick; the ten later frames reach 2.1, past the
    // second.
    test.RunFrames(11, 0.1);
    EXPECT_EQ(ticker->ticks, 1);

    ticker->gameObject().SetActive(false);
    source = 5;
    test.RunFrames(10, 0.1);
    EXPECT_EQ(ticker->ticks, 2) << "an inactive owner's routine keeps running";
    EXPECT_EQ(ticker->seen, (std::vector<int>{0, 5})) << "and its subscription stays";

    std::shared_ptr<bool> ended = ticker->endedByCancel;
    Destroy(&ticker->gameObject());
    test.RunFrames(1, 0.1);
    EXPECT_TRUE(*ended) << "destruction cancels the routine while the owner is still alive";
    EXPECT_FALSE(source.HasObservers()) << "destruction ends the subscription";
    EXPECT_EQ(test.unobservedFailures(), 0);
}

}  // namespace
}  // namespace engine::testing
