#pragma once

#include "bodytracking/pose/Executor.h"

namespace Lumo {

// Runs every action at once on the calling thread.
class CurrentThreadExecutor : public Executor {
public:
    void Execute(Action action) override { ExecuteSync(std::move(action)); }
    void ExecuteSync(Action action) override { action(); }
};

}  // namespace Lumo
