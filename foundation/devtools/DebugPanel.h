#pragma once

#include "engine/reactive/Event.h"

// The in-game debug panel: initialised at most once per process by the gate; windowed runs draw
// it, headless runs reach its options through DebugOptions. Main thread only.
class DebugPanel {
public:
    static bool isInitialized();
    static void Initialize();
    static bool isVisible();
    static void SetVisible(bool visible);
    static engine::Event<bool>& visibilityChanged();
    // Back to the state of a new process; for tests.
    static void ResetForTests();
};
