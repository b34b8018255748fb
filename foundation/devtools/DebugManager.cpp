/*
 * Decides once, at creation, whether the debug panel is initialised on this device, then toggles
 * it on F1 and passes visibility changes to a listener. Toggling goes through DebugPanel, whose
 * event calls back here, so a panel closed by other code reaches the listener as well.
 */
#include "foundation/devtools/DebugManager.h"

#include "foundation/config/GlobalConfig.h"
#include "foundation/devtools/DebugPanel.h"

#include "engine/base/Log.h"
#include "engine/input/Input.h"

void DebugManager::OnCreated() {
    Rhythm::Singleton<DebugManager>::OnCreated();
    if (willKillItself) return;
    if (GlobalConfig::instance().hideDevButton || !IsWhiteListDevice()) return;
    DebugPanel::Initialize();
    visibilityHandle_ = DebugPanel::visibilityChanged().Add([this](bool visible) { OnDebugPanelVisibilityChanged(visible); });
}

void DebugManager::OnFrame() {
    if (willKillItself || !DebugPanel::isInitialized() || !engine::Input::KeyDown(engine::KeyCode::F1)) return;
    DebugPanel::SetVisible(!DebugPanel::isVisible());
}

void DebugManager::OnDestroyed() {
    // The handle stays 0 when OnCreated returned early, so there is nothing to remove.
    if (visibilityHandle_) DebugPanel::visibilityChanged().Remove(visibilityHandle_);
}

void DebugManager::OnDebugPanelVisibilityChanged(bool isVisible) {
    engine::LogInfo(isVisible ? "DebugManager: the debug panel is shown" : "DebugManager: the debug panel is hidden");
    if (partyGameViewManager) partyGameViewManager->OnDebugPanelVisibilityChanged(isVisible);
}
