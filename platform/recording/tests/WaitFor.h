#pragma once

#include "engine/async/Task.h"

#include <future>
#include <memory>

namespace platform::testing {

namespace detail {
template <class T>
engine::Task<void> Forward(engine::Task<T> task, std::shared_ptr<std::promise<T>> promise) {
    try {
        promise->set_value(co_await task);
    } catch (...) {
        promise->set_exception(std::current_exception());
    }
}
inline engine::Task<void> Forward(engine::Task<void> task, std::shared_ptr<std::promise<void>> promise) {
    try {
        co_await task;
        promise->set_value();
    } catch (...) {
        promise->set_exception(std::current_exception());
    }
}
}  // namespace detail

// Blocks until a task that completes on another thread (a writer's finish) is done; rethrows its
// failure. Not for tasks that need the frame loop.
template <class T>
T WaitFor(engine::Task<T> task) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> future = promise->get_future();
    engine::Task<void> forwarding = detail::Forward(std::move(task), promise);
    return future.get();
}

}  // namespace platform::testing
