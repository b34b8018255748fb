#pragma once

#include "engine/reactive/Observable.h"
#include "engine/reactive/Subject.h"

#include <memory>

namespace engine {

// A value with change notification. A new subscriber gets the current value at once, then every
// assignment, equal values included, delivered synchronously in subscription order. An assignment
// made while a delivery runs (from a handler) takes effect at once for Value() but is delivered
// after the current value has reached every subscriber, so all see values in assignment order.
// Main-thread type: the value itself is not guarded. Destroying the property completes subscribers.
template <class T>
class ReactiveProperty {
public:
    explicit ReactiveProperty(T initial = T{})
        : state_(std::make_shared<State>(std::move(initial))) {}
    ReactiveProperty(const ReactiveProperty&) = delete;
    ReactiveProperty& operator=(const ReactiveProperty&) = delete;
    ~ReactiveProperty() { state_->core->Complete(); }

    const T& Value() const { return state_->value; }
    void SetValue(T value) {
        state_->value = std::move(value);
        state_->core->Push(state_->value);
    }
    ReactiveProperty& operator=(T value) {
        SetValue(std::move(value));
        return *this;
    }

    Subscription Subscribe(Observer<T> observer) const { return SubscribeState(state_, std::move(observer)); }
    Subscription Subscribe(std::function<void(const T&)> onNext) const {
        return Subscribe(Observer<T>{std::move(onNext), {}, {}});
    }

    // The stream of this property (current value first); valid after the property is gone.
    Observable<T> AsObservable() const {
        std::weak_ptr<State> weak = state_;
        return Observable<T>([weak](Observer<T> observer) {
            if (auto state = weak.lock()) return SubscribeState(state, std::move(observer));
            observer.Completed();
            return Subscription();
        });
    }

    bool HasObservers() const { return state_->core->HasObservers(); }

private:
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}
        T value;
        std::shared_ptr<detail::SubjectCore<T>> core = std::make_shared<detail::SubjectCore<T>>();
    };

    static Subscription SubscribeState(const std::shared_ptr<State>& state, Observer<T> observer) {
        if (state->core->IsEnded()) {
            observer.Completed();
            return Subscription();
        }
        try {
            observer.Next(state->value);
        } catch (...) {
            FailureReport::Unobserved("stream handler", std::current_exception());
        }
        return state->core->Subscribe(std::move(observer));
    }

    std::shared_ptr<State> state_;
};

}  // namespace engine
