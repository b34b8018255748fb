#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/UiDrawList.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine::ui {

// The root of a UI tree (or, nested, a sub-tree with its own sorting). A root canvas fills its
// target: the screen for overlay canvases, the camera's target for camera canvases; its object's
// transform is driven so that world units are target pixels (y up, origin at the lower-left
// corner) and its rectangle is the target size divided by the scale factor. Nested canvases are
// laid out like any element and draw in their root's batch unless `overrideSorting` is set.
// Main-thread type.
class Canvas final : public Component {
public:
    using RenderMode = UiRenderMode;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }
    // Canvas units to target pixels. Written by a canvas scaler on the same object when present.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float value) { scaleFactor_ = value; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float value) { referencePixelsPerUnit_ = value; }
    int targetDisplay() const { return targetDisplay_; }
    void SetTargetDisplay(int display) { targetDisplay_ = display; }
    // The object carrying the camera a camera canvas draws through.
    GameObject* worldCamera() const { return worldCamera_.get(); }
    void SetWorldCamera(GameObject* cameraObject) { worldCamera_ = cameraObject; }
    // Pixel size of a camera canvas's target when it is not the screen (a render texture).
    void SetTargetSize(std::optional<glm::vec2> pixels) { targetSize_ = pixels; }
    const std::optional<glm::vec2>& targetSize() const { return targetSize_; }
    // Used by the layout pass: records the pixel size laid out for, true when it changed.
    bool NotePixelSize(glm::vec2 pixels) {
        if (pixels == lastPixelSize_) return false;
        lastPixelSize_ = pixels;
        return true;
    }

    // No canvas above it.
    bool isRootCanvas() const;
    Canvas& rootCanvas();
    // Pixels of the target this canvas is laid out for (its root's).
    glm::vec2 pixelSize();

    // Active and enabled canvases, in the order they became so.
    static const std::vector<Canvas*>& activeCanvases();
    // Raised at the start of UiSystem::BuildDrawList, before layout. Handlers run on the main
    // thread and may change layout values; they must not build a draw list themselves.
    static Event<>& willRenderCanvases();

    void OnCreated() override;
    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    float scaleFactor_ = 1.0f;
    float referencePixelsPerUnit_ = 100.0f;
    int targetDisplay_ = 0;
    Ref<GameObject> worldCamera_;
    std::optional<glm::vec2> targetSize_;
    glm::vec2 lastPixelSize_{-1.0f};  // for the size-changed hook of scalers
};

}  // namespace engine::ui
