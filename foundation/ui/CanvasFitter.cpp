/*
 * Computes the scale before each rendering and passes it on only when it differs from
 * `prevScaleFactor`.
 */
#include "foundation/ui/CanvasFitter.h"

#include "engine/core/GameObject.h"

#include "engine/ui/UiSystem.h"

#include <algorithm>

void CanvasFitter::OnActivated() {
    Handle();
    canvas = GetComponent<engine::ui::Canvas>();
    // Registered under this owner so that OnDeactivated can remove it; a callback left behind
    // would use a dead component.
    engine::ui::Canvas::willRenderCanvases().Set(this, [this] { Handle(); });
}

void CanvasFitter::OnDeactivated() {
    SetScaleFactor(1.0f);
    engine::ui::Canvas::willRenderCanvases().RemoveOwner(this);
}

void CanvasFitter::Handle() {
    engine::ui::Canvas* c = canvas.get();
    if (!c || !c->isRootCanvas() || c->renderMode() == engine::ui::UiRenderMode::WorldSpace) return;
    glm::vec2 size = c->pixelSize();
    const std::vector<glm::vec2> displays = engine::ui::UiSystem::displays();
    // Display 0 and indexes beyond the list keep the canvas's own pixel size.
    if (c->targetDisplay() > 0 && c->targetDisplay() < static_cast<int>(displays.size())) {
        size = displays[static_cast<size_t>(c->targetDisplay())];
    }
    // 1600 × 900 against 800 × 600 gives min(2, 1.5) = 1.5, so the whole reference area fits.
    SetScaleFactor(std::min(size.x / referenceResolution.x, size.y / referenceResolution.y));
}

void CanvasFitter::SetScaleFactor(float scale) {
    if (scale == prevScaleFactor) return;
    if (engine::ui::Canvas* c = canvas.get()) c->SetScaleFactor(scale);
    prevScaleFactor = scale;
}
