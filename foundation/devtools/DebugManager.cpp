#include "foundation/devtools/DebugManager.h"

#include "foundation/config/GlobalConfig.h"
#include "foundation/devtools/DebugPanel.h"

void DebugManager::OnCreated() {
    Rhythm::Singleton<DebugManager>::OnCreated();
    if (willKillItself) return;
    if (GlobalConfig::instance().hideDevButton || !IsWhiteListDevice()) return;
    DebugPanel::Initialize();
    visibilityHandle_ = DebugPanel::visibilityChanged().Add([this](bool visible) { OnDebugPanelVisibilityChanged(visible); });
}

void DebugManager::OnDestroyed() {
    if (visibilityHandle_) DebugPanel::visibilityChanged().Remove(visibilityHandle_);
}

void DebugManager::OnDebugPanelVisibilityChanged(bool isVisible) {
    if (partyGameViewManager) partyGameViewManager->OnDebugPanelVisibilityChanged(isVisible);
}
