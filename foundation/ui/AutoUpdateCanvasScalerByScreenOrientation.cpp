/*
 * Applies one of two sets of scaler values at start and again when the polled orientation differs
 * from the stored one. `currentOrienation` links the steps: OnStarted and OnFrame write it, and
 * UpdateCanvasScaler chooses by it. Edits to the public values wait for the next change or a
 * direct call.
 */
#include "foundation/ui/AutoUpdateCanvasScalerByScreenOrientation.h"

#include "engine/core/GameObject.h"

#include "engine/base/Log.h"
#include "engine/ui/UiSystem.h"
#include "foundation/ui/ScreenOrientationUtil.h"

#include <fmt/format.h>

using engine::ui::ScreenOrientation;

void AutoUpdateCanvasScalerByScreenOrientation::OnStarted() {
    canvasScaler = GetComponent<engine::ui::CanvasScaler>();
    // Must be set before UpdateCanvasScaler, which would otherwise see Unknown and change nothing.
    currentOrienation = ScreenOrientationUtil::orientation();
    const glm::vec2 screen = engine::ui::UiSystem::screenSize();
    engine::LogInfo(fmt::format("Screen.height {0} Screen.width {1}", static_cast<int>(screen.y), static_cast<int>(screen.x)));
    UpdateCanvasScaler();
}

void AutoUpdateCanvasScalerByScreenOrientation::OnFrame() {
    const ScreenOrientation now = ScreenOrientationUtil::orientation();
    if (now == currentOrienation) return;
    currentOrienation = now;
    UpdateCanvasScaler();
}

void AutoUpdateCanvasScalerByScreenOrientation::UpdateCanvasScaler() {
    engine::ui::CanvasScaler* scaler = canvasScaler.get();
    if (!scaler) return;
    if (currentOrienation == ScreenOrientation::LandscapeLeft) {
        // Resolution and match belong together: by default landscape pairs 812 × 375 with match 1,
        // portrait 375 × 812 with match 0.
        scaler->SetReferenceResolution(landscapeReferenceResolution);
        scaler->SetMatchWidthOrHeight(landscapeMatch);
    } else if (currentOrienation == ScreenOrientation::Portrait) {
        scaler->SetReferenceResolution(portraitReferenceResolution);
        scaler->SetMatchWidthOrHeight(portraitMatch);
    }
}
