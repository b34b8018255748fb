/*
 * Runs the UI's frame: it sizes each root canvas to its target, lays out the tree below it,
 * flattens that tree into batches of graphics in drawing order, and either draws the batches or
 * hit-tests them. Drawing and raycasting share the same layout and collection steps, so pointer
 * hits follow the order and clipping of what is drawn. Screen settings and the text measurer live
 * in one static state that outlasts the calls, while batches are rebuilt on each call and hold raw
 * pointers into the scene, good only while it stays unchanged.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/FixedAdvanceTextMeasurer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <optional>

namespace engine::ui {

namespace {

// An empty optional, list or pointer here means "not set"; the getters then derive a value from
// screenSize or use the fallback.
struct Settings {
    glm::vec2 screenSize{1280.0f, 720.0f};
    float dpi = 0.0f;
    std::optional<ScreenOrientation> orientation;
    std::optional<Rect> safeArea;
    std::vector<glm::vec2> displays;
    std::shared_ptr<ITextMeasurer> measurer;
    FixedAdvanceTextMeasurer fallback;
    uint64_t measurerGeneration = 0;
};

Settings& State() {
    static Settings settings;
    return settings;
}

// Nested canvases are left out because the walk down from their root reaches them. The result is a
// separate vector, so iterating it does not depend on the active list staying the same.
std::vector<Canvas*> RootCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : Canvas::activeCanvases()) {
        if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) roots.push_back(canvas);
    }
    return roots;
}

// Order matters: fitters run before the rectangle is applied, and layout groups run before the
// descent, so each child is processed after its parent has arranged it. A child without a
// RectTransform ends the descent, leaving its whole sub-tree out of layout.
void LayoutNode(RectTransform& rect) {
    GameObject& object = rect.gameObject();
    for (auto* fitter : object.GetComponents<ContentSizeFitter>()) {
        if (fitter->enabled()) fitter->Apply();
    }
    for (auto* fitter : object.GetComponents<AspectRatioFitter>()) {
        if (fitter->enabled()) fitter->Apply();
    }
    rect.Apply();
    for (auto* group : object.GetComponents<LayoutGroup>()) {
        if (group->enabled()) group->SetLayout();
    }
    for (Transform* child : rect.transform().children()) {
        GameObject& childObject = child->gameObject();
        if (!childObject.activeInHierarchy()) continue;
        if (auto* childRect = childObject.GetComponent<RectTransform>()) LayoutNode(*childRect);
    }
}

void PlaceRoot(Canvas& canvas) {
    RectTransform& rect = RectTransform::Of(canvas.gameObject());
    const glm::vec2 pixels = canvas.pixelSize();
    // Scalers hear of a new pixel size before Handle runs, and the scale factor is read only after
    // both, so this pass uses the scale they leave behind.
    if (canvas.NotePixelSize(pixels)) {
        for (auto* scaler : canvas.gameObject().GetComponents<CanvasScaler>()) {
            if (scaler->isActiveAndEnabled()) scaler->OnCanvasRectSizeChanged();
        }
    }
    for (auto* scaler : canvas.gameObject().GetComponents<CanvasScaler>()) {
        if (scaler->isActiveAndEnabled()) scaler->Handle();
    }
    if (canvas.renderMode() == UiRenderMode::WorldSpace) return;
    // A zero or negative factor becomes 1, since the size below is divided by it.
    const float scale = canvas.scaleFactor() > 0.0f ? canvas.scaleFactor() : 1.0f;
    if (rect.pivot() != glm::vec2(0.5f)) rect.SetPivot(glm::vec2(0.5f));
    // With equal anchors, sizeDelta is the size itself. Dividing by the scale here and applying it
    // as the local scale below makes the canvas cover its target exactly: 1920 x 1080 pixels at
    // scale 1.5 gives 1280 x 720 units.
    if (rect.sizeDelta() != pixels / scale || rect.anchorMin() != rect.anchorMax()) {
        rect.SetAnchorMax(rect.anchorMin());
        rect.SetSizeDelta(pixels / scale);
    }
    Transform& t = canvas.transform();
    // With the pivot at the centre, placing it at half the pixel size puts the bottom-left corner
    // at the world origin, which makes world units equal target pixels.
    t.SetPosition({pixels.x * 0.5f, pixels.y * 0.5f, 0.0f});
    t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalScale(glm::vec3(scale));
}

// Graphics in drawing order, grouped by the canvas batch they draw in.
struct Entry {
    Graphic* graphic = nullptr;
    float alpha = 1.0f;
    // Empty means unclipped, which differs from a rectangle of zero size.
    std::optional<UiPixelRect> clip;
    bool raycasts = true;
};
struct Batch {
    UiDrawCanvas header;
    std::vector<Entry> entries;
    bool screenPointer = true;  // pointer coordinates are this batch's pixels
};

// Rectangles that do not meet give a zero size, not an empty optional, which would lift the clip.
// For x spans 0..100 and 150..200, x0 is 150 and x1 is 100, so the width is clamped to 0.
std::optional<UiPixelRect> Intersect(const std::optional<UiPixelRect>& a, const UiPixelRect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x);
    const float y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width);
    const float y1 = std::min(a->y + a->height, b.y + b.height);
    return UiPixelRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Flips y from world (up) to draw-list pixels (down): in a target 720 high, a corner at y 100
// lands at 620. A rotated rectangle yields the box around its corners.
UiPixelRect PixelBounds(const RectTransform& rect, float targetHeight) {
    const auto corners = rect.GetWorldCorners();
    glm::vec2 low{corners[0].x, targetHeight - corners[0].y};
    glm::vec2 high = low;
    for (const auto& c : corners) {
        const glm::vec2 p{c.x, targetHeight - c.y};
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

// A nested canvas supplies only its name and sorting order; target, camera and scale come from the
// root it is drawn with.
UiDrawCanvas Header(Canvas& canvas, Canvas& root) {
    UiDrawCanvas header;
    header.name = canvas.gameObject().name();
    header.sortingOrder = canvas.sortingOrder();
    header.renderMode = root.renderMode();
    GameObject* camera = root.worldCamera();
    header.cameraObjectId = root.renderMode() == UiRenderMode::ScreenSpaceCamera && camera ? camera->instanceId() : 0;
    header.targetDisplay = root.targetDisplay();
    header.targetSize = root.pixelSize();
    header.scaleFactor = root.scaleFactor();
    return header;
}

// Walks depth-first, parents before children, so children cover their parents. `inherited` and
// `batch` are passed by value, so what a node changes reaches its descendants but not its
// siblings. The batch is an index because push_back can move the vector's elements.
void Collect(GameObject& object, std::vector<Batch>& batches, size_t batch, Entry inherited, Canvas& root) {
    if (!object.activeInHierarchy()) return;
    auto* canvas = object.GetComponent<Canvas>();
    if (canvas && !canvas->enabled()) return;  // a disabled canvas hides its sub-tree
    if (canvas && canvas != &root && canvas->overrideSorting()) {
        batches.push_back(Batch{Header(*canvas, root), {}, batches[batch].screenPointer});
        batch = batches.size() - 1;
    }
    for (CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
        if (!group->enabled()) continue;
        // Ignoring parents restarts alpha and raycast blocking from this group but keeps the clip.
        // Otherwise alphas multiply: 0.5 inside 0.5 gives 0.25.
        if (group->ignoreParentGroups()) {
            inherited.alpha = group->alpha();
            inherited.raycasts = group->blocksRaycasts();
        } else {
            inherited.alpha *= group->alpha();
            inherited.raycasts = inherited.raycasts && group->blocksRaycasts();
        }
    }
    auto* rect = object.GetComponent<RectTransform>();
    if (rect) {
        // The clip is narrowed before the object's own graphics are added, so a mask also clips
        // those.
        if (auto* mask = object.GetComponent<RectMask2D>(); mask && mask->enabled()) {
            inherited.clip = Intersect(inherited.clip, PixelBounds(*rect, batches[batch].header.targetSize.y));
        }
        for (Graphic* graphic : object.GetComponents<Graphic>()) {
            if (!graphic->enabled()) continue;
            Entry entry = inherited;
            entry.graphic = graphic;
            batches[batch].entries.push_back(entry);
        }
    }
    for (Transform* child : object.transform().children()) Collect(child->gameObject(), batches, batch, inherited, root);
}

std::vector<Batch> CollectBatches() {
    std::vector<Batch> batches;
    for (Canvas* root : RootCanvases()) {
        if (root->renderMode() == UiRenderMode::WorldSpace) continue;
        // A camera canvas that reports its own target size is not laid out in screen pixels, so
        // screen points cannot be compared with it.
        const bool screenPointer = !(root->renderMode() == UiRenderMode::ScreenSpaceCamera && root->targetSize());
        batches.push_back(Batch{Header(*root, *root), {}, screenPointer});
        Collect(root->gameObject(), batches, batches.size() - 1, Entry{}, *root);
    }
    // Camera canvases first (drawn with their cameras), then overlays; by sorting order within.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        // A camera canvas without a camera has id 0 and sorts with the overlays.
        const bool aOverlay = a.header.renderMode == UiRenderMode::ScreenSpaceOverlay || a.header.cameraObjectId == 0;
        const bool bOverlay = b.header.renderMode == UiRenderMode::ScreenSpaceOverlay || b.header.cameraObjectId == 0;
        if (aOverlay != bOverlay) return !aOverlay;
        // Equal orders keep the order of collection, which is why the sort must be stable: a
        // nested canvas with its root's order still draws after it.
        return a.header.sortingOrder < b.header.sortingOrder;
    });
    return batches;
}

}  // namespace

glm::vec2 UiSystem::screenSize() {
    return State().screenSize;
}
void UiSystem::SetScreenSize(glm::vec2 pixels) {
    State().screenSize = pixels;
}
float UiSystem::screenDpi() {
    return State().dpi;
}
void UiSystem::SetScreenDpi(float dpi) {
    State().dpi = dpi;
}
ScreenOrientation UiSystem::screenOrientation() {
    const Settings& s = State();
    if (s.orientation) return *s.orientation;
    // A square screen counts as landscape.
    return s.screenSize.y > s.screenSize.x ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}
void UiSystem::SetScreenOrientation(std::optional<ScreenOrientation> orientation) {
    State().orientation = orientation;
}
Rect UiSystem::safeArea() {
    const Settings& s = State();
    if (s.safeArea) return *s.safeArea;
    return {0.0f, 0.0f, s.screenSize.x, s.screenSize.y};
}
void UiSystem::SetSafeArea(std::optional<Rect> area) {
    State().safeArea = area;
}
std::vector<glm::vec2> UiSystem::displays() {
    const Settings& s = State();
    if (!s.displays.empty()) return s.displays;
    return {s.screenSize};
}
void UiSystem::SetDisplays(std::vector<glm::vec2> renderingSizes) {
    State().displays = std::move(renderingSizes);
}

// The reference can dangle once SetTextMeasurer replaces the measurer, so fetch it anew instead of
// storing it.
ITextMeasurer& UiSystem::textMeasurer() {
    Settings& s = State();
    return s.measurer ? *s.measurer : static_cast<ITextMeasurer&>(s.fallback);
}
void UiSystem::SetTextMeasurer(std::shared_ptr<ITextMeasurer> measurer) {
    Settings& s = State();
    s.measurer = std::move(measurer);
    // Counts up even when the same measurer is passed again, so results cached against the old
    // number are measured afresh.
    ++s.measurerGeneration;
}
uint64_t UiSystem::textMeasurerGeneration() {
    return State().measurerGeneration;
}

void UiSystem::UpdateLayout() {
    for (Canvas* root : RootCanvases()) {
        // The root gets its size first because the rectangles below are laid out within it.
        PlaceRoot(*root);
        LayoutNode(RectTransform::Of(root->gameObject()));
    }
}

UiDrawList UiSystem::BuildDrawList() {
    // Handlers run before layout, so the changes they make to the tree show up in this same list.
    Canvas::willRenderCanvases().Invoke();
    UpdateLayout();
    UiDrawList list;
    for (Batch& batch : CollectBatches()) {
        UiDrawCanvas canvas = std::move(batch.header);
        for (const Entry& entry : batch.entries) {
            // Fully transparent graphics produce no commands, though RaycastAll can still hit
            // them.
            if (entry.alpha <= 0.0f) continue;
            GraphicDrawContext context;
            // Populate writes straight into this canvas's commands, so the canvas is moved into
            // the list only after its last entry.
            context.commands = &canvas.commands;
            context.alpha = entry.alpha;
            context.clip = entry.clip;
            context.targetHeight = canvas.targetSize.y;
            entry.graphic->Populate(context);
        }
        list.canvases.push_back(std::move(canvas));
    }
    return list;
}

std::vector<RaycastResult> UiSystem::RaycastAll(glm::vec2 screenPoint) {
    UpdateLayout();
    std::vector<RaycastResult> hits;
    auto batches = CollectBatches();
    // Both loops run backwards through the drawing order, so what was drawn last, and therefore
    // lies on top, is reported first.
    for (auto batch = batches.rbegin(); batch != batches.rend(); ++batch) {
        if (!batch->screenPointer) continue;
        // World units are target pixels, y up; clip rectangles are draw-list pixels, y down.
        const glm::vec3 world{screenPoint.x, screenPoint.y, 0.0f};
        const glm::vec2 drawPoint{screenPoint.x, batch->header.targetSize.y - screenPoint.y};
        for (auto entry = batch->entries.rbegin(); entry != batch->entries.rend(); ++entry) {
            Graphic* graphic = entry->graphic;
            if (!entry->raycasts || !graphic->raycastTarget()) continue;
            if (entry->clip && !entry->clip->Contains(drawPoint)) continue;
            if (!graphic->Raycast(graphic->rectTransform().WorldToLocal(world))) continue;
            hits.push_back(RaycastResult{&graphic->gameObject(), graphic, batch->header.sortingOrder});
        }
    }
    return hits;
}

}  // namespace engine::ui
