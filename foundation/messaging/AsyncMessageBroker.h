#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/base/FailureReport.h"
#include "engine/reactive/Observable.h"
#include "engine/reactive/Subject.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The event channel: one broker per kind of event, owned by its publisher.
//
// Publish never blocks and may be called from any thread. Listeners run synchronously inside the
// Publish that woke the delivery, on the publishing thread, in subscription order, one message to
// all before the next; a message published from a handler (or from another thread during a
// delivery) waits behind the current one. A listener gets only messages delivered after it
// subscribed. A throwing handler is reported to the unobserved-failure channel and stays
// subscribed. Dispose completes every listener's stream; later Publish calls are dropped.
template <class T>
class AsyncMessageBroker {
public:
    AsyncMessageBroker() = default;
    AsyncMessageBroker(const AsyncMessageBroker&) = delete;
    AsyncMessageBroker& operator=(const AsyncMessageBroker&) = delete;
    ~AsyncMessageBroker() { Dispose(); }

    void Publish(const T& value) { source_.OnNext(value); }

    // The multicast stream, for the stream operators (filter, map, first, ...).
    engine::Observable<T> AsAsyncEnumerable() const { return source_.AsObservable(); }
    engine::Observable<T> multicastSource() const { return source_.AsObservable(); }

    void Dispose() { source_.OnCompleted(); }

    // A synchronous handler, ending when `token` is cancelled (normally the owner's destroy token).
    engine::Subscription Subscribe(std::function<void(const T&)> handler, engine::CancellationToken token = {},
                                   std::function<void()> onCompleted = {}) const {
        engine::Subscription subscription =
            source_.AsObservable().Subscribe(engine::Observer<T>{std::move(handler), {}, std::move(onCompleted)});
        subscription.AddTo(token);
        return subscription;
    }

    // An asynchronous handler that is not awaited: each message starts it; runs may overlap.
    engine::Subscription SubscribeAsync(std::function<engine::Task<>(const T&)> handler,
                                        engine::CancellationToken token = {}) const {
        return Subscribe([handler = std::move(handler)](const T& value) { handler(value).Forget("broker handler"); }, token);
    }

    // An awaited handler: the listener takes its next message only after the handler's task has
    // finished; messages delivered meanwhile never reach it.
    engine::Subscription SubscribeAwait(std::function<engine::Task<>(const T&)> handler,
                                        engine::CancellationToken token = {}) const {
        auto state = std::make_shared<AwaitState>();
        state->handler = std::move(handler);
        return Subscribe([state](const T& value) {
            {
                std::lock_guard lock(state->mutex);
                if (state->busy) return;
                state->busy = true;
            }
            RunDropping(state, value).Forget("broker handler");
        }, token);
    }

    // An awaited handler that loses nothing: messages that arrive while it runs wait, in arrival
    // order, and are handled one at a time.
    engine::Subscription SubscribeAwaitQueued(std::function<engine::Task<>(const T&)> handler,
                                              engine::CancellationToken token = {}) const {
        auto state = std::make_shared<AwaitState>();
        state->handler = std::move(handler);
        return Subscribe([state](const T& value) {
            {
                std::lock_guard lock(state->mutex);
                state->queue.push_back(value);
                if (state->busy) return;
                state->busy = true;
            }
            Drain(state).Forget("broker handler");
        }, token);
    }

    // The first message delivered from now on; nothing when the broker is disposed (or the token
    // cancelled) before one arrives.
    engine::Task<std::optional<T>> FirstAsync(engine::CancellationToken token = {}) const {
        auto result = std::make_shared<engine::CompletionSource<std::optional<T>>>();
        auto holder = std::make_shared<engine::Subscription>();
        *holder = source_.AsObservable().First().Subscribe(engine::Observer<T>{
            [result](const T& value) { result->SetResult(std::optional<T>(value)); }, {},
            [result] { result->SetResult(std::optional<T>()); }});
        auto registration = std::make_shared<engine::CancellationRegistration>(
            token.Register([result, holder] {
                holder->Dispose();
                result->SetResult(std::optional<T>());
            }));
        engine::Task<std::optional<T>> task = result->GetTask();
        std::optional<T> value = co_await task;
        registration->Dispose();
        co_return value;
    }

private:
    struct AwaitState {
        std::mutex mutex;
        bool busy = false;
        std::deque<T> queue;
        std::function<engine::Task<>(const T&)> handler;
    };

    static engine::Task<> RunDropping(std::shared_ptr<AwaitState> state, T value) {
        try {
            co_await state->handler(value);
        } catch (...) {
            engine::FailureReport::Unobserved("broker handler", std::current_exception());
        }
        std::lock_guard lock(state->mutex);
        state->busy = false;
    }

    static engine::Task<> Drain(std::shared_ptr<AwaitState> state) {
        for (;;) {
            std::optional<T> next;
            {
                std::lock_guard lock(state->mutex);
                if (state->queue.empty()) {
                    state->busy = false;
                    co_return;
                }
                next = std::move(state->queue.front());
                state->queue.pop_front();
            }
            try {
                co_await state->handler(*next);
            } catch (...) {
                engine::FailureReport::Unobserved("broker handler", std::current_exception());
            }
        }
    }

    mutable engine::Subject<T> source_;
};
