/*
 * Reads the UI system's orientation afresh on each call and passes it through Fold. Fold keeps no
 * state, so it can also be applied to a stored orientation.
 */
#include "foundation/ui/ScreenOrientationUtil.h"

#include "engine/ui/UiSystem.h"

using engine::ui::ScreenOrientation;

ScreenOrientation ScreenOrientationUtil::Fold(ScreenOrientation reported) {
    switch (reported) {
        case ScreenOrientation::Portrait:
        case ScreenOrientation::PortraitUpsideDown:
            return ScreenOrientation::Portrait;
        default:
            return ScreenOrientation::LandscapeLeft;
    }
}

ScreenOrientation ScreenOrientationUtil::orientation() { return Fold(engine::ui::UiSystem::screenOrientation()); }
