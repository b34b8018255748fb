#pragma once

#include "engine/core/Component.h"

// Keeps the screen awake while it exists: remembers the sleep timeout when activated and
// restores it when destroyed.
class ScreenDimmingDisabler : public engine::Component {
public:
    int originalSleepTimeout = 0;

    void OnActivated() override;
    void OnDestroyed() override;
};
