/*
 * Picks between two match values once, from the screen's proportions.
 */
#include "foundation/ui/BinaryCanvasScalarMatch.h"

#include "engine/core/GameObject.h"

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSystem.h"

void BinaryCanvasScalarMatch::OnStarted() {
    auto* scaler = GetComponent<engine::ui::CanvasScaler>();
    if (!scaler) return;
    const glm::vec2 screen = engine::ui::UiSystem::screenSize();
    // A 1024 × 768 screen gives 1.33, below the default 1.78, and so takes minMatch.
    scaler->SetMatchWidthOrHeight(screen.x / screen.y < ratio ? minMatch : maxMatch);
}
