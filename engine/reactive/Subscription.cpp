/*
 * Implements a shared, run-once teardown handle and a bag that disposes many together. Copies
 * point at one mutex-guarded state, so disposing one ends them all; a handle without state counts
 * as disposed.
 */
#include "engine/reactive/Subscription.h"

namespace engine {

Subscription::Subscription(std::function<void()> dispose) : state_(std::make_shared<State>()) {
    state_->dispose = std::move(dispose);
}

void Subscription::Dispose() const {
    if (!state_) return;
    std::function<void()> dispose;
    std::vector<CancellationRegistration> registrations;
    {
        std::lock_guard lock(state_->mutex);
        // Of two concurrent callers, one takes the callback and the other returns here, possibly
        // before that callback has finished.
        if (state_->disposed) return;
        state_->disposed = true;
        dispose.swap(state_->dispose);
        registrations.swap(state_->registrations);
    }
    if (dispose) dispose();
}

bool Subscription::IsDisposed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->disposed;
}

const Subscription& Subscription::AddTo(const CancellationToken& token) const {
    if (!state_) return *this;
    // The token holds the state until it fires or the subscription is disposed, so a dropped
    // handle still ends with its owner.
    std::shared_ptr<State> state = state_;
    CancellationRegistration registration = token.Register([state] {
        Subscription handle;
        handle.state_ = state;
        handle.Dispose();
    });
    // Locked only after Register: a token already cancelled runs the callback inside that call,
    // and Dispose takes this mutex. The registration is then not stored, as no later Dispose would
    // clear it.
    std::lock_guard lock(state_->mutex);
    if (!state_->disposed) state_->registrations.push_back(std::move(registration));
    return *this;
}

void SubscriptionBag::Add(Subscription subscription) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(subscription));
}

void SubscriptionBag::Dispose() {
    std::vector<Subscription> items;
    {
        std::lock_guard lock(mutex_);
        items.swap(items_);
    }
    // Runs unlocked, so a teardown callback may call Add; what it adds stays for the next Dispose.
    for (const Subscription& item : items) item.Dispose();
}

size_t SubscriptionBag::size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

}  // namespace engine
