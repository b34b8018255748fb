/*
 * Overrides the global sleep timeout, reading the old value first because the restore on
 * destruction depends on it.
 */
#include "foundation/util/ScreenDimmingDisabler.h"

#include "engine/render/Screen.h"

void ScreenDimmingDisabler::OnActivated() {
    originalSleepTimeout = engine::Screen::sleepTimeout();
    engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
}

void ScreenDimmingDisabler::OnDestroyed() { engine::Screen::SetSleepTimeout(originalSleepTimeout); }
