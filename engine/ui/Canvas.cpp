/*
 * Keeps a shared list of active canvases and works out which canvas is the root of a nested one.
 * Activation adds a canvas to the list; deactivation and destruction both remove it, since the
 * list holds plain pointers. Ancestors count only while active and enabled, so the root can change
 * as canvases are switched on or off.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine::ui {

namespace {
std::vector<Canvas*>& CanvasRegistry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
}  // namespace

const std::vector<Canvas*>& Canvas::activeCanvases() {
    return CanvasRegistry();
}

Event<>& Canvas::willRenderCanvases() {
    static Event<> event;
    return event;
}

void Canvas::OnCreated() {
    RectTransform::Of(gameObject());
}

void Canvas::OnActivated() {
    auto& registry = CanvasRegistry();
    // Repeated activation must not list a canvas twice.
    if (std::find(registry.begin(), registry.end(), this) == registry.end()) registry.push_back(this);
}

void Canvas::OnDeactivated() {
    std::erase(CanvasRegistry(), this);
}

void Canvas::OnDestroyed() {
    std::erase(CanvasRegistry(), this);
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (auto* canvas = t->gameObject().GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) return false;
    }
    return true;
}

Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        // The walk goes on to the top, so the outermost active canvas wins; without one, the
        // canvas itself is the root.
        if (auto* canvas = t->gameObject().GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) root = canvas;
    }
    return *root;
}

glm::vec2 Canvas::pixelSize() {
    Canvas& root = rootCanvas();
    // The root's mode and target size decide, so a nested canvas's own settings have no effect
    // here.
    if (root.renderMode_ == RenderMode::ScreenSpaceCamera && root.targetSize_) return *root.targetSize_;
    return UiSystem::screenSize();
}

}  // namespace engine::ui
