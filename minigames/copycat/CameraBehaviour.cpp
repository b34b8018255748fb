/*
 * Shows or hides the camera picture by switching its renderer, and does nothing when no renderer
 * is linked.
 */
#include "minigames/copycat/CameraBehaviour.h"

#include "engine/render/Renderer.h"

namespace Fizzmoor::CopyCat {

void CameraBehaviour::ShowAndPlayCountdown() {
    if (engine::Renderer* renderer = spriteRenderer.get()) renderer->SetEnabled(true);
}

void CameraBehaviour::Hide() {
    if (engine::Renderer* renderer = spriteRenderer.get()) renderer->SetEnabled(false);
}

}  // namespace Fizzmoor::CopyCat
