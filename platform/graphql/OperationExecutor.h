#pragma once

#include "engine/base/Cancellation.h"
#include "platform/graphql/Exceptions.h"
#include "platform/graphql/ExecutionStrategy.h"
#include "platform/graphql/IConnection.h"
#include "platform/graphql/IOperationResultBuilder.h"
#include "platform/graphql/Observable.h"
#include "platform/graphql/OperationStore.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace platform::graphql {

// Runs a piece of work somewhere; the default starts a thread of its own for it.
using WorkRunner = std::function<void(std::function<void()>)>;

inline void RunOnNewThread(std::function<void()> work) {
    std::thread(std::move(work)).detach();
}

// Executes the requests of one operation: sends them through the connection and turns each reply
// into an operation result with the operation's builder, which it fetches afresh for every reply.
// Results are kept in the operation store.
template <class TResultData>
class OperationExecutor {
public:
    using ResultData = TResultData;
    using Result = OperationResult<TResultData>;
    using BuilderFunction = std::function<std::shared_ptr<const IOperationResultBuilder<TResultData>>()>;

    OperationExecutor(std::shared_ptr<IConnection> connection, BuilderFunction resultBuilder,
                      std::shared_ptr<OperationStore> operationStore,
                      ExecutionStrategy defaultStrategy = ExecutionStrategy::NetworkOnly,
                      WorkRunner runner = &RunOnNewThread)
        : connection_(std::move(connection)), resultBuilder_(std::move(resultBuilder)),
          operationStore_(std::move(operationStore)), defaultStrategy_(defaultStrategy), runner_(std::move(runner)) {
        if (!connection_) throw ArgumentNullException("connection");
        if (!resultBuilder_) throw ArgumentNullException("resultBuilder");
        if (!operationStore_) throw ArgumentNullException("operationStore");
    }

    ExecutionStrategy DefaultStrategy() const { return defaultStrategy_; }

    // Cold: each subscription runs the request once on the executor's runner (network-only), or
    // first answers from the operation store (cache-first: only from it when it holds a result;
    // cache-and-network: from it, then from the network). Emits results, then completes.
    // Disposing the subscription cancels the transfer and stops further callbacks.
    Observable<Result> Watch(OperationRequest request, std::optional<ExecutionStrategy> strategy = std::nullopt) const {
        ExecutionStrategy chosen = strategy.value_or(defaultStrategy_);
        auto connection = connection_;
        auto builder = resultBuilder_;
        auto store = operationStore_;
        auto runner = runner_;
        return Observable<Result>([=](std::shared_ptr<typename Observable<Result>::Observer> observer) {
            auto cancellation = std::make_shared<engine::CancellationSource>();
            auto active = std::make_shared<std::atomic<bool>>(true);
            OperationSubscription subscription([cancellation, active] {
                active->store(false);
                cancellation->Cancel();
            });
            if (chosen != ExecutionStrategy::NetworkOnly) {
                if (auto cached = store->template TryGet<Result>(request)) {
                    if (observer->OnNext) observer->OnNext(*cached);
                    if (chosen == ExecutionStrategy::CacheFirst) {
                        if (observer->OnCompleted) observer->OnCompleted();
                        return subscription;
                    }
                }
            }
            runner([=] {
                try {
                    Result result = Run(*connection, builder, *store, request, cancellation->Token());
                    if (!active->load()) return;
                    if (observer->OnNext) observer->OnNext(result);
                    if (active->load() && observer->OnCompleted) observer->OnCompleted();
                } catch (...) {
                    if (active->load() && observer->OnError) observer->OnError(std::current_exception());
                }
            });
            return subscription;
        });
    }

    // One execution; the future ends in the thread that completes the work.
    std::future<Result> ExecuteAsync(OperationRequest request, engine::CancellationToken cancellationToken) const {
        auto promise = std::make_shared<std::promise<Result>>();
        auto future = promise->get_future();
        auto connection = connection_;
        auto builder = resultBuilder_;
        auto store = operationStore_;
        runner_([=] {
            try {
                cancellationToken.ThrowIfCancellationRequested();
                promise->set_value(Run(*connection, builder, *store, request, cancellationToken));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return future;
    }

private:
    static Result Run(IConnection& connection, const BuilderFunction& builder, OperationStore& store,
                      const OperationRequest& request, const engine::CancellationToken& token) {
        Response response = connection.Execute(request, token);
        Result result = builder()->Build(response);
        store.Set(request, result);
        return result;
    }

    std::shared_ptr<IConnection> connection_;
    BuilderFunction resultBuilder_;
    std::shared_ptr<OperationStore> operationStore_;
    ExecutionStrategy defaultStrategy_;
    WorkRunner runner_;
};

}  // namespace platform::graphql
