#pragma once

#include "engine/reactive/Event.h"
#include "foundation/devtools/DevWhiteList.h"
#include "foundation/util/RhythmSingleton.h"

// Told when the debug panel shows or hides (the landing blocks its gallery input meanwhile).
class IDebugPanelVisibilityListener {
public:
    virtual ~IDebugPanelVisibilityListener() = default;
    virtual void OnDebugPanelVisibilityChanged(bool isVisible) = 0;
};

// The gate of the debug panel: initialises it only on white-listed developer devices, and never
// when the configuration hides the developer button. Once the panel is initialised, F1 shows and
// hides it. The landing scene holds the gate, with the landing's view manager as its listener.
class DebugManager : public Rhythm::Singleton<DebugManager> {
public:
    DevWhiteList devWhiteList;
    IDebugPanelVisibilityListener* partyGameViewManager = nullptr;

    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;
    bool IsWhiteListDevice() const { return devWhiteList.IsWhiteListDevice(); }
    void OnDebugPanelVisibilityChanged(bool isVisible);

private:
    engine::EventHandle visibilityHandle_ = 0;
};
