/*
 * Polls the orientation every frame and touches the fitter only when it differs from the stored
 * one. Changed ratio fields therefore show up at the next turn of the screen or after a direct
 * call to UpdateAspectRatio.
 */
#include "foundation/ui/AutoUpateAspectRatioFitterByScreenOrientation.h"

#include "engine/core/GameObject.h"

#include "foundation/ui/ScreenOrientationUtil.h"

using engine::ui::ScreenOrientation;

void AutoUpateAspectRatioFitterByScreenOrientation::OnStarted() {
    aspectRatioFitter = GetComponent<engine::ui::AspectRatioFitter>();
    // Stored first, because UpdateAspectRatio reads this field and not the live orientation.
    currentOrienation = ScreenOrientationUtil::orientation();
    UpdateAspectRatio();
}

void AutoUpateAspectRatioFitterByScreenOrientation::OnFrame() {
    const ScreenOrientation now = ScreenOrientationUtil::orientation();
    if (now == currentOrienation) return;
    currentOrienation = now;
    UpdateAspectRatio();
}

void AutoUpateAspectRatioFitterByScreenOrientation::UpdateAspectRatio() {
    engine::ui::AspectRatioFitter* fitter = aspectRatioFitter.get();
    if (!fitter) return;
    // Any other value, such as the initial Unknown, leaves the fitter's ratio alone.
    if (currentOrienation == ScreenOrientation::LandscapeLeft) {
        fitter->SetAspectRatio(landscapeAspectRatio);
    } else if (currentOrienation == ScreenOrientation::Portrait) {
        fitter->SetAspectRatio(portraitAspectRatio);
    }
}
