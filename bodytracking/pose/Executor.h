#pragma once

#include <functional>

namespace Lumo {

// Where a network runner's work runs.
class Executor {
public:
    using Action = std::function<void()>;
    virtual ~Executor() = default;

    // Runs the action, possibly later and on another thread.
    virtual void Execute(Action action) = 0;
    // Runs the action and returns when it has finished; its exception reaches the caller.
    virtual void ExecuteSync(Action action) = 0;
};

}  // namespace Lumo
