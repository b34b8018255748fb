#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"

// Ties an await to an owner's lifetime.
class TaskLifetime {
public:
    // Completes as `task` does (its failure included), or cancelled as soon as `token` is cancelled
    // first (at once when it already is). The cancellation resumes awaiters synchronously inside
    // Cancel(), so they must not touch the owner after it.
    static engine::Task<void> AttachTo(engine::Task<void> task, engine::CancellationToken token);
};
