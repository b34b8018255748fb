#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

// A canvas scaler whose constant-physical-size mode keeps a constant size on screen with a boost
// on tablets: scale factor = dpi / 96 × s, s = iPadScale on a tablet, else 1.
class CustomCanvasScaler : public engine::ui::CanvasScaler {
public:
    engine::Ref<engine::ui::Canvas> canvas;
    float previousScale = 1.0f;
    float iPadScale = 1.5f;

    // iPadScale on a tablet (DeviceTypeChecker on the screen's size and density), else 1.
    float FindSuitableScale() const;

    void OnActivated() override;
    void OnCanvasRectSizeChanged() override;

protected:
    void HandleConstantPhysicalSize() override;
};
