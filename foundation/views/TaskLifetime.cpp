#include "foundation/views/TaskLifetime.h"

#include <memory>

namespace {

engine::Task<void> Relay(engine::Task<void> task, std::shared_ptr<engine::CompletionSource<void>> result) {
    try {
        co_await task;
        result->SetResult();
    } catch (...) {
        result->SetException(std::current_exception());
    }
}

}  // namespace

engine::Task<void> TaskLifetime::AttachTo(engine::Task<void> task, engine::CancellationToken token) {
    if (!token.CanBeCanceled()) {
        co_await task;
        co_return;
    }
    auto result = std::make_shared<engine::CompletionSource<void>>();
    engine::CancellationRegistration registration = token.Register([result] { result->SetCanceled(); });
    // The relay only forwards; a failure it could not hand over (the owner went first) is dropped
    // with it, since the cancellation already ended the await.
    Relay(std::move(task), result).Forget("TaskLifetime");
    co_await result->GetTask();
}
