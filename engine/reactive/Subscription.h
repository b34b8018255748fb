#pragma once

#include "engine/base/Cancellation.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// A handle that ends one subscription. Copies share the subscription; Dispose is idempotent and
// thread-safe. Dropping the handle does NOT end the subscription: bind it to an owner with AddTo,
// keep it in a SubscriptionBag, or dispose it.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> dispose);

    void Dispose() const;
    bool IsDisposed() const;

    // Disposes this subscription when `token` is cancelled (at once when it already is),
    // e.g. a component's destroy token.
    const Subscription& AddTo(const CancellationToken& token) const;

private:
    struct State {
        std::mutex mutex;
        std::function<void()> dispose;
        bool disposed = false;
        std::vector<CancellationRegistration> registrations;
    };
    std::shared_ptr<State> state_;
};

// Owns subscriptions and disposes them together, at the latest when destroyed.
class SubscriptionBag {
public:
    SubscriptionBag() = default;
    SubscriptionBag(const SubscriptionBag&) = delete;
    SubscriptionBag& operator=(const SubscriptionBag&) = delete;
    ~SubscriptionBag() { Dispose(); }

    void Add(Subscription subscription);
    void Dispose();
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<Subscription> items_;
};

}  // namespace engine
