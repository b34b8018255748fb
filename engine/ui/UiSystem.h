#pragma once

#include "engine/ui/ITextMeasurer.h"
#include "engine/ui/RaycastResult.h"
#include "engine/ui/Rect.h"
#include "engine/ui/ScreenOrientation.h"
#include "engine/ui/UiDrawList.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine::ui {

// The UI's frame work over every active canvas: layout, the draw list, and pointer hits. Main
// thread only. The renderer sets the screen size and DPI and installs its text measurer, then
// calls BuildDrawList once per frame in its render hook; the event system raycasts from its
// per-frame hook. Nothing is cached between calls: each one reflects the tree as it is.
class UiSystem {
public:
    // Pixels of the screen (window or headless surface); default 1280 × 720.
    static glm::vec2 screenSize();
    static void SetScreenSize(glm::vec2 pixels);
    // Dots per inch as the platform reports it; 0 means unknown (scalers use their fallback).
    static float screenDpi();
    static void SetScreenDpi(float dpi);
    // The orientation the platform reports; without one set, Portrait for a screen taller than
    // wide and LandscapeLeft otherwise (a desktop window cannot be turned).
    static ScreenOrientation screenOrientation();
    static void SetScreenOrientation(std::optional<ScreenOrientation> orientation);
    // The part of the screen (pixels, from the bottom-left) clear of notches and rounded corners;
    // the whole screen unless one is set.
    static Rect safeArea();
    static void SetSafeArea(std::optional<Rect> area);
    // Rendering sizes (pixels) of the connected displays, the main one first; the screen alone
    // unless a list is set.
    static std::vector<glm::vec2> displays();
    static void SetDisplays(std::vector<glm::vec2> renderingSizes);

    // The measurer in use; the fixed-advance fallback until one is installed. Passing null puts
    // the fallback back.
    static ITextMeasurer& textMeasurer();
    static void SetTextMeasurer(std::shared_ptr<ITextMeasurer> measurer);
    // Grows with every SetTextMeasurer, so what was measured with an earlier measurer is told apart.
    static uint64_t textMeasurerGeneration();

    // Scalers, root placement, fitters, layout groups and rectangles of every active root canvas,
    // top-down. Also what "force the layout to update" means here.
    static void UpdateLayout();
    // Raises Canvas::willRenderCanvases, updates layout, then lists what to draw.
    static UiDrawList BuildDrawList();
    // Graphics under a screen point (pixels from the bottom-left, y up, as engine::Pointer) that
    // take pointer hits, topmost first.
    static std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);
};

}  // namespace engine::ui
