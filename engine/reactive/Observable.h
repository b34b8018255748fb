#pragma once

#include "engine/reactive/Observer.h"
#include "engine/reactive/Subscription.h"
#include "engine/time/Time.h"

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

// A stream that can be subscribed to. Operators return new observables; each subscription to
// one builds its own chain, so operator state (counts, last values) is per subscription.
// Handlers run synchronously on the thread that delivers the source's values.
template <class T>
class Observable {
public:
    using value_type = T;
    using SubscribeFn = std::function<Subscription(Observer<T>)>;

    // A stream that never emits.
    Observable() = default;
    explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

    Subscription Subscribe(Observer<T> observer) const {
        if (!subscribe_) return Subscription();
        return subscribe_(std::move(observer));
    }
    Subscription Subscribe(std::function<void(const T&)> onNext) const {
        return Subscribe(Observer<T>{std::move(onNext), {}, {}});
    }
    Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void(std::exception_ptr)> onError,
                           std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onError), std::move(onCompleted)});
    }

    // Values for which `predicate` holds.
    Observable<T> Where(std::function<bool(const T&)> predicate) const {
        auto source = *this;
        return Observable<T>([source, predicate](Observer<T> down) {
            return source.Subscribe(Forward(down, [down, predicate](const T& value) {
                if (predicate(value)) down.Next(value);
            }));
        });
    }

    // Each value mapped by `selector`.
    template <class F, class U = std::decay_t<std::invoke_result_t<F, const T&>>>
    Observable<U> Select(F selector) const {
        auto source = *this;
        return Observable<U>([source, selector](Observer<U> down) {
            return source.Subscribe(Observer<T>{[down, selector](const T& value) { down.Next(selector(value)); },
                                                [down](std::exception_ptr error) { down.Error(error); },
                                                [down] { down.Completed(); }});
        });
    }

    // Drops a value equal to the one before it.
    Observable<T> DistinctUntilChanged() const {
        auto source = *this;
        return Observable<T>([source](Observer<T> down) {
            auto last = std::make_shared<std::optional<T>>();
            return source.Subscribe(Forward(down, [down, last](const T& value) {
                if (*last && **last == value) return;
                *last = value;
                down.Next(value);
            }));
        });
    }

    // Drops the first `count` values.
    Observable<T> Skip(int count) const {
        auto source = *this;
        return Observable<T>([source, count](Observer<T> down) {
            auto seen = std::make_shared<int>(0);
            return source.Subscribe(Forward(down, [down, seen, count](const T& value) {
                if ((*seen)++ >= count) down.Next(value);
            }));
        });
    }

    // Drops values while `predicate` holds, then passes everything.
    Observable<T> SkipWhile(std::function<bool(const T&)> predicate) const {
        auto source = *this;
        return Observable<T>([source, predicate](Observer<T> down) {
            auto passing = std::make_shared<bool>(false);
            return source.Subscribe(Forward(down, [down, passing, predicate](const T& value) {
                if (!*passing && predicate(value)) return;
                *passing = true;
                down.Next(value);
            }));
        });
    }

    // The first value (for which `predicate` holds), then completion; the source subscription
    // ends with it.
    Observable<T> First(std::function<bool(const T&)> predicate = {}) const { return Take(1, std::move(predicate)); }

    // At most `count` values (matching `predicate`), then completion.
    Observable<T> Take(int count, std::function<bool(const T&)> predicate = {}) const {
        auto source = *this;
        return Observable<T>([source, count, predicate](Observer<T> down) {
            struct State {
                int left = 0;
                bool done = false;
                Subscription upstream;
            };
            auto state = std::make_shared<State>();
            state->left = count;
            if (count <= 0) {
                down.Completed();
                return Subscription();
            }
            Subscription upstream = source.Subscribe(Observer<T>{
                [down, state, predicate](const T& value) {
                    if (state->done || (predicate && !predicate(value))) return;
                    down.Next(value);
                    if (--state->left == 0) {
                        state->done = true;
                        state->upstream.Dispose();
                        down.Completed();
                    }
                },
                // The stored upstream handle refers back to this observer; drop it at the end so the
                // pair does not keep itself alive.
                [down, state](std::exception_ptr error) {
                    state->upstream = Subscription();
                    if (!state->done) down.Error(error);
                },
                [down, state] {
                    state->upstream = Subscription();
                    if (!state->done) down.Completed();
                }});
            // A source that emits on subscribe may already have finished us.
            if (state->done) {
                upstream.Dispose();
            } else {
                state->upstream = upstream;
            }
            return upstream;
        });
    }

    // Passes a value, then drops values until `seconds` have passed on `clock`
    // (scaled game time by default).
    Observable<T> ThrottleFirst(double seconds, std::function<double()> clock = &Time::time) const {
        auto source = *this;
        return Observable<T>([source, seconds, clock](Observer<T> down) {
            auto openAt = std::make_shared<std::optional<double>>();
            return source.Subscribe(Forward(down, [down, openAt, seconds, clock](const T& value) {
                double now = clock();
                if (*openAt && now < **openAt) return;
                *openAt = now + seconds;
                down.Next(value);
            }));
        });
    }

private:
    static Observer<T> Forward(const Observer<T>& down, std::function<void(const T&)> onNext) {
        return Observer<T>{std::move(onNext), [down](std::exception_ptr error) { down.Error(error); },
                           [down] { down.Completed(); }};
    }

    SubscribeFn subscribe_;
};

// Emits `selector(latest...)` whenever any source emits, once every source has emitted at least
// once. Completes when all sources have completed; fails at the first error.
template <class Selector, class... Ts>
auto CombineLatest(Selector selector, const Observable<Ts>&... sources)
    -> Observable<std::decay_t<std::invoke_result_t<Selector, const Ts&...>>> {
    using R = std::decay_t<std::invoke_result_t<Selector, const Ts&...>>;
    auto all = std::make_tuple(sources...);
    return Observable<R>([all, selector](Observer<R> down) {
        struct State {
            std::tuple<std::optional<Ts>...> latest;
            int completed = 0;
            bool failed = false;
        };
        auto state = std::make_shared<State>();
        auto emit = [state, selector, down] {
            bool ready = std::apply([](const auto&... value) { return (value.has_value() && ...); }, state->latest);
            if (!ready || state->failed) return;
            down.Next(std::apply([&](const auto&... value) { return selector(*value...); }, state->latest));
        };
        std::vector<Subscription> subscriptions;
        auto subscribeEach = [&]<size_t... I>(std::index_sequence<I...>) {
            (subscriptions.push_back(std::get<I>(all).Subscribe(Observer<std::tuple_element_t<I, std::tuple<Ts...>>>{
                 [state, emit](const auto& value) {
                     std::get<I>(state->latest) = value;
                     emit();
                 },
                 [state, down](std::exception_ptr error) {
                     if (state->failed) return;
                     state->failed = true;
                     down.Error(error);
                 },
                 [state, down] {
                     if (++state->completed == static_cast<int>(sizeof...(Ts))) down.Completed();
                 }})),
             ...);
        };
        subscribeEach(std::index_sequence_for<Ts...>{});
        return Subscription([subscriptions] {
            for (const Subscription& subscription : subscriptions) subscription.Dispose();
        });
    });
}

}  // namespace engine
