#pragma once

#include "engine/base/Cancellation.h"

// Base of every screen's data: reactive values and event channels the screen binds to and
// publishes user actions on. Main thread.
class ViewModel {
public:
    virtual ~ViewModel() = default;

    // The lifetime of the subscriptions a model makes on its own channels. None here: unless a
    // subclass supplies one, such subscriptions live as long as the model's channels.
    engine::CancellationToken token;
};
