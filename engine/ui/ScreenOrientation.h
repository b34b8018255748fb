#pragma once

namespace engine::ui {

// The screen's orientation as the platform reports it (values as the engine numbers them).
enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

}  // namespace engine::ui
