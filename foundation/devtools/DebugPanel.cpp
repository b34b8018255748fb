/*
 * Keeps the debug panel's two process-wide flags and announces visibility changes, but draws
 * nothing itself.
 */
#include "foundation/devtools/DebugPanel.h"

namespace {
bool gInitialized = false;
bool gVisible = false;
}  // namespace

bool DebugPanel::isInitialized() { return gInitialized; }
void DebugPanel::Initialize() { gInitialized = true; }
bool DebugPanel::isVisible() { return gVisible; }

void DebugPanel::SetVisible(bool visible) {
    if (!gInitialized || gVisible == visible) return;
    // Stored before the event is raised, so a listener that asks isVisible sees the new value.
    gVisible = visible;
    visibilityChanged().Invoke(visible);
}

engine::Event<bool>& DebugPanel::visibilityChanged() {
    static engine::Event<bool> event;
    return event;
}

void DebugPanel::ResetForTests() {
    gInitialized = false;
    gVisible = false;
    visibilityChanged().Clear();
}
