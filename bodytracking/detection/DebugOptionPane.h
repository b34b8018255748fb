#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/render/Screen.h"

#include <cstdint>

namespace engine::ui {
class Dropdown;
}

namespace Lumo {

// Two drop-downs of the developer panel: the app's target frame rate and the screen resolution.
// The choices apply at once; "Default" goes back to what the app had when the pane was made.
// Main thread.
class DebugOptionPane : public engine::Component {
public:
    enum class FpsOptions { DEFAULT = 0, FPS_60 = 1, FPS_30 = 2, FPS_15 = 3 };
    enum class ResolutionOptions { DEFAULT = 0, RESOLUTION_3840x2160 = 1, RESOLUTION_1920x1080 = 2, RESOLUTION_1280x720 = 3 };

    engine::Screen::Resolution defaultResolution;
    int32_t defaultFps = -1;
    engine::Ref<engine::ui::Dropdown> fpsDropdown;
    engine::Ref<engine::ui::Dropdown> resolutionDropdown;

    void OnFpsDropdownChange(int option);
    void OnResolutionDropdownChange(int option);
    void ToggleDebugOptionPane() {}

    void OnCreated() override;
    void OnStarted() override;

    // The pane with its two drop-downs, their entries in option order.
    static engine::Prefab Template();

private:
    bool subscribed_ = false;
};

}  // namespace Lumo
