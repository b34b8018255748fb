#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace platform::graphql {

// Ends one subscription to a watched operation. Copies share it; Dispose is idempotent and
// thread-safe. Dropping the handle does not end the subscription.
class OperationSubscription {
public:
    OperationSubscription() = default;
    explicit OperationSubscription(std::function<void()> dispose)
        : state_(std::make_shared<State>()) {
        state_->dispose = std::move(dispose);
    }

    void Dispose() const {
        if (!state_) return;
        std::function<void()> dispose;
        {
            std::lock_guard lock(state_->mutex);
            dispose = std::move(state_->dispose);
            state_->dispose = nullptr;
        }
        if (dispose) dispose();
    }

private:
    struct State {
        std::mutex mutex;
        std::function<void()> dispose;
    };
    std::shared_ptr<State> state_;
};

}  // namespace platform::graphql
