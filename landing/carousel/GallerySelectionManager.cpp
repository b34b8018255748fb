/*
 * Runs a carousel whose single source of truth is the position of galleryChild along the scroll
 * axis, read as a normalised value: 0 at the first item, 1 at the last, scrollStep between
 * neighbours. Dragging, a slider or scrollbar and the animation all write that position and then
 * call OnGalleryPositionChange, which scales, places and activates the items near the centre and
 * updates the indicator and the index events. Initialize must run after the items or settings
 * change, since it derives the window size, the step and the position table the layout reads. An
 * animation runs as a coroutine that ends early through a shared stop flag.
 */
#include "landing/carousel/GallerySelectionManager.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/input/Pointer.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "landing/carousel/GalleryPaginationView.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {
namespace {

float Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// The lower bound is tested first and the bounds may cross, which std::clamp does not allow: with
// 3 items Initialize asks for the range 4 to 3.
int ClampInt(int v, int lo, int hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// Rounds towards zero, so a position less than one step below 0 still gives 0; the callers that
// care about the negative side test for it themselves.
int Trunc(float x) { return static_cast<int>(std::trunc(x)); }

// Places the object's local x and y, through its layout rectangle when it has one (which would
// otherwise put its own placement back).
void SetLocal(engine::GameObject& object, glm::vec3 position) {
    engine::Transform& transform = object.transform();
    const glm::vec3 current = transform.localPosition();
    if (current == position) return;  // a layout at rest moves nothing
    if (auto* rect = object.GetComponent<engine::ui::RectTransform>()) {
        rect->SetAnchoredPosition(rect->anchoredPosition() + glm::vec2(position.x - current.x, position.y - current.y));
    }
    // The rectangle takes only x and y, so a differing z is written here.
    const glm::vec3 now = transform.localPosition();
    if (now != position) transform.SetLocalPosition(position);
}

}  // namespace

float GallerySelectionManager::ContentAxis() const {
    if (!galleryChild) return 0.0f;
    const glm::vec3& local = galleryChild->transform().localPosition();
    return scrollAxis == ScrollAxis::Horizontal ? local.x : local.y;
}

void GallerySelectionManager::SetContentAxis(float c) {
    if (!galleryChild) return;
    // The cross axis is rewritten with each move, which keeps the row on its alignment line.
    glm::vec3 position = scrollAxis == ScrollAxis::Horizontal ? glm::vec3(c, itemsAlignmentPosition, 0.0f)
                                                              : glm::vec3(itemsAlignmentPosition, c, 0.0f);
    SetLocal(*galleryChild, position);
}

glm::vec2 GallerySelectionManager::PointerPoint(glm::vec2 screen) const {
    // On an overlay canvas world units are screen pixels, so there is nothing to convert.
    if (isOverlayCanvas) return screen;
    if (engine::Camera* camera = engine::Camera::main()) {
        const glm::vec3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
        return {world.x, world.y};
    }
    return screen;
}

void GallerySelectionManager::OnStarted() {
    Initialize();
    engine::ui::Canvas* canvas = GetTopmostCanvas(gameObject());
    isOverlayCanvas = canvas && canvas->renderMode() == engine::ui::Canvas::RenderMode::ScreenSpaceOverlay;
}

void GallerySelectionManager::OnDestroyed() { StopAnimation(); }

void GallerySelectionManager::Initialize() {
    itemsWidth = std::abs(itemsWidth);
    itemsHeight = std::abs(itemsHeight);
    mItemsWidth = itemsWidth;
    mItemsHeight = itemsHeight;
    // After this mItemsWidth is the size along the scroll axis and mItemsHeight the size across
    // it, while itemsWidth and itemsHeight keep their plain meaning.
    SwapIfVertical(mItemsWidth, mItemsHeight);
    const int n = ItemCount();
    if (n == 0) return;
    // The window must be even, to split equally about the centre, and at least 4, so that half of
    // it is not 0 where it divides: 7 active items among 10 become 6, and 3 items still give 4.
    int a = ClampInt(activeItems, 4, n);
    if (a % 2 != 0) a -= 1;
    if (a < 4) a = 4;
    mActiveItems = a;
    // The window spans at least four items, so a loop this short would need the same item in two
    // places.
    if (infiniteLoop && n <= 3) {
        infiniteLoop = false;
        engine::LogError(kLoopError);
    }
    if (!hasScaleTransition) minScaleDownValue = 1.0f;
    if (!hasDisplacementTransition) maxDisplacementPos = 0.0f;
    minScaleDownValue = Clamp(minScaleDownValue, 0.0f, 1.0f);
    // With 5 items the step is 0.25. A single item gets 1, which avoids dividing by zero here and
    // later.
    scrollStep = n < 2 ? 1.0f : 1.0f / static_cast<float>(n - 1);
    // Needs the window, the scale and the step set above, and may lower maxDisplacementPos, so it
    // comes before the swipe area is sized.
    if (displacementType == DisplacementType::Circular) CalculateCircularDisplacement();

    galleryCollider = gameObject().GetComponent<GalleryHitArea>();
    SetGallerySwipeCollider();

    sliderCollider = nullptr;
    if (indicatorType == IndicatorType::Slider && slider) {
        sliderCollider = slider->gameObject().GetComponent<GalleryHitArea>();
        if (!sliderCollider) engine::LogError(kSliderColliderError);
    } else if (indicatorType == IndicatorType::Scrollbar && scrollbar) {
        sliderCollider = scrollbar->gameObject().GetComponent<GalleryHitArea>();
        if (!sliderCollider) engine::LogError(kScrollbarColliderError);
    } else if (indicatorType == IndicatorType::Pagination && galleryPagination) {
        // The row reads its page count and titles from this object and sends its clicks back to
        // it.
        galleryPagination->hasGalleryManager = true;
        galleryPagination->galleryManager = this;
    }

    float ax = 0.5f;
    float ay = 0.5f;
    // Pivot and alignment offset go together: a left-aligned item 200 wide gets pivot 0 and offset
    // -100, so its left edge stays put while it scales.
    if (scrollAxis == ScrollAxis::Vertical) {
        ax = horizontalAlignment == HorizontalAlignment::Left ? 0.0f : horizontalAlignment == HorizontalAlignment::Right ? 1.0f : 0.5f;
        itemsAlignmentPosition = itemsWidth * (ax - 0.5f);
    } else {
        ay = verticalAlignment == VerticalAlignment::Top ? 1.0f : verticalAlignment == VerticalAlignment::Bottom ? 0.0f : 0.5f;
        itemsAlignmentPosition = itemsHeight * (ay - 0.5f);
    }

    itemsCollider.clear();
    const float m = minScaleDownValue;
    for (int j = 0; j < n; ++j) {
        GalleryItemView* item = items[static_cast<size_t>(j)].get();
        if (!item) {
            // An empty entry keeps itemsCollider in step with items, because both are read with
            // the same index.
            itemsCollider.emplace_back();
            continue;
        }
        engine::GameObject& object = item->gameObject();
        GalleryHitArea* area = object.GetComponent<GalleryHitArea>();
        if (!area) {
            area = &object.AddComponent<GalleryHitArea>();
            area->size = {itemsWidth, itemsHeight};
            // The pivot may lie on an edge, so the offset brings the area back over the item's
            // middle. An area the item already had keeps its own size and offset.
            area->offset = {(0.5f - ax) * itemsWidth, (0.5f - ay) * itemsHeight};
        }
        itemsCollider.emplace_back(area);
        item->index = static_cast<float>(j);
        engine::ui::RectTransform::Of(object).SetPivot({ax, ay});
        object.transform().SetLocalScale({m, m, 1.0f});
        object.transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // Items start hidden; the layout activates those inside the window.
        object.SetActive(false);
    }
    // Nothing is active any more, so the layout must not look for items that left the window.
    activeItemsArray.clear();
    CalculateItemsMappedPosition();
    endOfItemsScrollPosition = (spaceBetweenItems + mItemsWidth) * static_cast<float>(n);
    start_level = ClampInt(start_level, 0, n - 1);
    ShowItem(start_level, false);
    InitIndexSet.Invoke(start_level);
}

void GallerySelectionManager::ShowItem(int number, bool animate) {
    if (!animate) {
        // The content jumps to the item first, so the animation started by SnapScrollIndex has no
        // distance to cover and serves to lay out the items and confirm the index.
        SetHorizontalNormalizedPosition(scrollStep * static_cast<float>(number), "ShowItem");
        UpdateGalleryStateOnIndicator();
        SnapScrollIndex();
        return;
    }
    // On a loop a number just outside the range is kept, because it tells the animation to cross
    // the end instead of running back through all the items.
    if (!infiniteLoop && (number < 0 || number > ItemCount() - 1)) return;
    StopAnimation();
    AnimateScroll(number);
}

void GallerySelectionManager::GoToPrev() { ShowItem(GetCenterItemIndex(false) - 1, true); }
void GallerySelectionManager::GoToNext() { ShowItem(GetCenterItemIndex(false) + 1, true); }

void GallerySelectionManager::OnNavigationButtonsClick(int value) {
    if (value == 0) return;
    ShowItem(GetCenterItemIndex(false) + value, true);
}

void GallerySelectionManager::OnItemsClicked(int index, bool isCenter) {
    // On a loop the index may be -1 or the item count, which sends the animation the short way
    // round; the callback gets the same number.
    if (!isCenter && navigateToClickedItems) {
        StopAnimation();
        AnimateScroll(index);
    }
    if (onItemsClickedEvent) onItemsClickedEvent(index, isCenter);
}

void GallerySelectionManager::SnapScrollIndex() {
    int k = GetCenterItemIndex(false);
    const float p = horizontalNormalizedPosition();
    // GetCenterItemIndex(false) gives 0 just below the start, so the choice of the last item is
    // made here. With a step of 0.25, position -0.15 is nearer to -0.25 than to 0 and snaps to -1.
    if (infiniteLoop && p < 0.0f) {
        const float a = std::abs(p);
        if ((a - scrollStep * static_cast<float>(k)) >= (scrollStep * static_cast<float>(k + 1) - a)) k = -1;
    }
    StopAnimation();
    AnimateScroll(k);
}

int GallerySelectionManager::GetCenterItemIndex(bool getReal) const {
    if (scrollStep == 0.0f) return 0;
    float q = horizontalNormalizedPosition();
    if (!infiniteLoop) q = Clamp(q, 0.0f, 1.0f);
    const int k = Trunc(q / scrollStep);
    const float step = scrollStep;
    // A position read back from the content is off by float rounding; an exact half still goes up.
    const float slack = step * 1e-5f;
    // Picks the nearer neighbour: with a step of 0.25, position 0.4 lies between 1 and 2 and is
    // 0.15 from the one and 0.10 from the other, so the result is 2.
    if (q >= 0.0f) return (q - step * static_cast<float>(k)) + slack >= (step * static_cast<float>(k + 1) - q) ? k + 1 : k;
    // Below 0 only getReal gives the true nearest index, such as -1 at position -0.15 with a step
    // of 0.25; without it the truncated value is returned and callers handle that side.
    if (getReal) {
        const float a = std::abs(q);
        return (a - step * static_cast<float>(k)) + slack >= (step * static_cast<float>(k + 1) - a) ? k - 1 : k;
    }
    return k;
}

int GallerySelectionManager::GetCurrentNearestItemIndex() const { return GetInfiniteLoopIndex(GetCenterItemIndex(true)); }

// Gives -1 while the gallery is moving or touched, which makes UpdateConfirmedIndex wait until it
// rests.
int GallerySelectionManager::GetCenterFixedItemIndex() const {
    if (isScrollAnimating || isTouchOnGallery || isTouchedOnSlider || isTouchedOnOverlay) return -1;
    return GetCurrentNearestItemIndex();
}

int GallerySelectionManager::GetInfiniteLoopIndex(int index) const {
    const int n = ItemCount();
    if (n == 0) return 0;
    // Wraps one round either way: with 5 items -1 gives 4 and 5 gives 0. The index must not be
    // below -n, as the remainder would then be negative.
    return (index + n) % n;
}

float GallerySelectionManager::horizontalNormalizedPosition() const {
    const int n = ItemCount();
    if (n < 2) return 0.0f;
    // With Order() at 1, 5 items of 100 and gaps of 10 span 440 from first to last centre, so
    // content at -220 reads as 0.5.
    return Order() * ContentAxis() / (-(spaceBetweenItems + mItemsWidth) * static_cast<float>(n - 1));
}

// Moves the content only; the items keep their old layout until OnGalleryPositionChange runs.
void GallerySelectionManager::SetHorizontalNormalizedPosition(float value, const std::string&) {
    const int n = ItemCount();
    const float c = n < 2 ? 0.0f : -Order() * (spaceBetweenItems + mItemsWidth) * static_cast<float>(n - 1) * value;
    SetContentAxis(c);
}

float GallerySelectionManager::ScaleAt(float v, float halfWindow) const {
    const float m = minScaleDownValue;
    const float t = scrollStep > 0.0f ? std::min(v / scrollStep, 1.0f) : 1.0f;
    const float u = v / halfWindow;
    // The linear scale reaches its minimum one step from the centre, the other only at the edge of
    // the window. With a minimum of 0.6, a step of 0.25 and a half window of 0.5, a direct
    // neighbour gets 0.6 or 0.8.
    float s = linearScale ? (t < 1.0f ? 1.0f - (1.0f - m) * t : m) : m + (1.0f - m) * (1.0f - u);
    return Clamp(s, m, 1.0f);
}

void GallerySelectionManager::OnGalleryPositionChange(const std::string&) {
    const int n = ItemCount();
    if (n == 0) return;
    const float step = scrollStep;
    const float o = Order();
    const float W = mItemsWidth;
    const float S = spaceBetweenItems;
    const float m = minScaleDownValue;
    const float D = maxDisplacementPos;
    const int A = mActiveItems;
    float p = horizontalNormalizedPosition();
    if (infiniteLoop) {
        // Wraps only after a whole step past either end, where the item at the centre is the same
        // before and after. With 5 items and a step of 0.25 that is at 1.25, which becomes 0, or
        // at -0.25, which becomes 1.
        const int k = Trunc(p / step);
        const glm::vec2 screen = engine::Pointer::Position();
        if (k + 1 > n) {
            SetHorizontalNormalizedPosition(0.0f, "wrap");
            if (itemsContainer) SetLocal(*itemsContainer, {0.0f, 0.0f, 0.0f});
            // A drag measures from these two points, so they move along with the wrap; otherwise
            // the next pointer move would throw the content back to where it was.
            if (galleryChild) galleryChildPosOnMouseDown = glm::vec2(galleryChild->transform().localPosition());
            touchPosOnMouseDown = {screen.x, screen.y, 0.0f};
            p = 0.0f;
        } else if (k < 0) {
            SetHorizontalNormalizedPosition(1.0f, "wrap");
            if (galleryChild) galleryChildPosOnMouseDown = glm::vec2(galleryChild->transform().localPosition());
            touchPosOnMouseDown = {screen.x, screen.y, 0.0f};
            p = 1.0f;
        }
    } else {
        p = Clamp(p, 0.0f, 1.0f);
    }

    const int c = GetCenterItemIndex(false);
    int start = c - A / 2;
    // Both ends count, so the window holds one item more than mActiveItems: centre 2 with 4 active
    // items gives 0 to 4.
    int end = start + A;
    if (infiniteLoop && n >= A) {
        // With as many active items as there are items, both ends would be the same item, so one
        // end is dropped.
        if (A == n) start += 1;
    } else {
        start = ClampInt(start, 0, n - 1);
        end = ClampInt(end, 0, n - 1);
    }
    const float d = n > 1 ? step * static_cast<float>(A / 2) : 1.0f;
    const int slots = std::max(0, end - start + 1);
    std::vector<float> progress(static_cast<size_t>(slots)), linear(static_cast<size_t>(slots)),
        scale(static_cast<size_t>(slots)), size(static_cast<size_t>(slots)), packed(static_cast<size_t>(slots));
    float alpha = 0.0f;
    bool found = false;
    for (int j = 0; j < slots; ++j) {
        const int r = start + j;
        // Two measures of distance follow from v: t reaches 1 at the direct neighbour, u at the
        // edge of the window.
        const float v = std::abs(p - step * static_cast<float>(r));
        const float t = std::min(v / step, 1.0f);
        const float u = v / d;
        const float s = ScaleAt(v, d);
        const size_t js = static_cast<size_t>(j);
        progress[js] = u;
        linear[js] = t;
        scale[js] = s;
        size[js] = s * W;
        if (GalleryItemView* item = items[static_cast<size_t>(GetInfiniteLoopIndex(r))].get()) {
            item->transform().SetLocalScale({s, s, 1.0f});
        }
        if (levelTitleFormat != LevelTitleFormat::None) {
            if (v < step / 3.0f) {
                // The title fades out within a third of a step, so it is invisible at the halfway
                // point where its number changes. With a step of 0.25, a distance of 0.05 gives
                // 0.4.
                alpha = 1.0f - 3.0f * v / step;
                found = true;
            } else if (!found) {
                alpha = 0.0f;
            }
        }
    }
    if (levelTitleFormat != LevelTitleFormat::None && txtLevelTitle) {
        UpdateTextIndicator(p, c);
        glm::vec4 colour = txtLevelTitle->color();
        colour.a = n == 1 ? 1.0f : alpha;
        txtLevelTitle->SetColor(colour);
    }
    if (slots > 0) {
        // When the window reaches below item 0, that item is pinned at 0 and the others are placed
        // outwards from it, on the left and on the right.
        if (infiniteLoop && start < 0) {
            const int j0 = -start;
            packed[static_cast<size_t>(j0)] = 0.0f;
            for (int j = j0; j + 1 < slots; ++j) {
                const size_t js = static_cast<size_t>(j);
                // Centres lie half of each scaled size plus the gap apart: widths of 100 and 80
                // with a gap of 10 give 100.
                packed[js + 1] = packed[js] + o * (S + size[js] / 2.0f + W * scale[js + 1] / 2.0f);
            }
            for (int j = j0; j - 1 >= 0; --j) {
                const size_t js = static_cast<size_t>(j);
                packed[js - 1] = packed[js] - o * (S + size[js] / 2.0f + W * scale[js - 1] / 2.0f);
            }
        } else {
            // Items before the window count at their smallest scale. With width 100, minimum scale
            // 0.5, gap 10 and start 2, the first item of the window lands at 25 + 10 + 60 + 25 =
            // 120.
            packed[0] = start >= 1 ? o * (W * m / 2.0f + S + (W * m + S) * static_cast<float>(start - 1) + W * scale[0] / 2.0f)
                                   : 0.0f;
            for (int j = 0; j + 1 < slots; ++j) {
                const size_t js = static_cast<size_t>(j);
                packed[js + 1] = packed[js] + o * (S + size[js] / 2.0f + W * scale[js + 1] / 2.0f);
            }
        }
    }
    // Items that left the window.
    for (int previous : activeItemsArray) {
        if (previous < 0 || previous >= n) continue;
        bool stays = false;
        // Compares wrapped indices, because a looping window can run across the end of the list.
        for (int r = start; r <= end && !stays; ++r) stays = GetInfiniteLoopIndex(r) == previous;
        if (!stays && items[static_cast<size_t>(previous)]) items[static_cast<size_t>(previous)]->gameObject().SetActive(false);
    }
    activeItemsArray.assign(static_cast<size_t>(slots), 0);

    const int cReal = GetCenterItemIndex(true);
    // Called for its effect too: it moves itemsContainer to make up for the scaled items lying
    // closer together than the even scroll pitch. Its result plus the content position tells how
    // far an item is from the centre, which the circular path needs.
    const float M = MapItemsPosition(p);
    const float e = M + ContentAxis();
    int counter = n - slots;
    for (int j = 0; j < slots; ++j) {
        const int r = start + j;
        const int i = GetInfiniteLoopIndex(r);
        const size_t js = static_cast<size_t>(j);
        GalleryItemView* item = items[static_cast<size_t>(i)].get();
        activeItemsArray[js] = i;
        if (!item) continue;
        float y = 0.0f;
        switch (displacementType) {
            case DisplacementType::Circular: y = GetYPosOfCircularDisplacement(e + packed[js]); break;
            case DisplacementType::Linear: y = linear[js] * D; break;
            case DisplacementType::Normal: y = progress[js] * D; break;
        }
        engine::GameObject& object = item->gameObject();
        SetLocal(object, scrollAxis == ScrollAxis::Horizontal ? glm::vec3(packed[js], y, 0.0f) : glm::vec3(y, packed[js], 0.0f));
        item->UpdateProgress(progress[js], linear[js]);
        if (hasRotationOverZ) {
            const float g = linearRotation ? linear[js] : progress[js];
            const float sign = (p - step * static_cast<float>(r)) >= 0.0f ? 1.0f : -1.0f;
            object.transform().SetLocalEulerAngles({0.0f, 0.0f, g * maxRotationZ * sign});
        }
        // Overlapping items are ordered so that the centre comes last. With 5 items and centre 2,
        // the left ones take sibling places 0 and 1, the centre goes to the end, and the right
        // ones take 3 and 2.
        if (S < 0.0f) {
            if (r == cReal) {
                object.transform().SetAsLastSibling();
                counter = n - 2;
            } else if (r < cReal) {
                object.transform().SetSiblingIndex(counter);
                counter += 1;
            } else {
                object.transform().SetSiblingIndex(counter);
                counter -= 1;
            }
        }
        // Activated last, once scale, position and rotation are set, so the item does not appear
        // at its old place.
        if (!object.activeSelf()) object.SetActive(true);
    }
    UpdateGalleryStateOnIndicator();
    UpdateConfirmedIndex();
    UpdateQuickIndex();
}

void GallerySelectionManager::CalculateItemsMappedPosition() {
    const int n = ItemCount();
    const float W = mItemsWidth;
    const float m = minScaleDownValue;
    const int A = mActiveItems;
    itemsMappedPosition.assign(static_cast<size_t>(n), 0.0f);
    if (n == 0) return;
    // Each entry is the gap between the even scroll position of item i and its packed position
    // when it is centred. With a linear scale, width 100 and minimum 0.6, the entries are 0, 20,
    // 60, 100.
    float sum = linearScale ? -W * (1.0f - m) / 2.0f : 0.0f;
    const float half = static_cast<float>(A / 2);
    const float s1 = m + (1.0f - m) * (1.0f - 1.0f / half);
    for (int i = 1; i < n; ++i) {
        float inc;
        if (i > A / 2 || linearScale) {
            inc = W * (1.0f - m);
        } else {
            const float factor = Clamp(static_cast<float>(2 * i - 1), 0.0f, static_cast<float>(A));
            // Without the linear scale the shrinking spreads over half the window, so the first
            // steps add less. With 4 active items, width 100 and minimum 0.6, the steps are 10 and
            // 30, then 40 each from item 3 on.
            inc = factor * (W / 2.0f) * (1.0f - s1);
        }
        sum += inc;
        itemsMappedPosition[static_cast<size_t>(i)] = sum;
    }
}

float GallerySelectionManager::MapItemsPosition(float scroll) {
    const int n = ItemCount();
    float M = 0.0f;
    if (n >= 2) {
        const float step = scrollStep;
        // k is the item ahead and f the distance to it in steps, so the shift is interpolated
        // between two table entries. With a step of 0.25, scroll 0.3 gives k = 2 and f = 0.8, a
        // fifth of the way from entry 1 to entry 2.
        int k = Trunc(scroll / step) + 1;
        if (!infiniteLoop && k >= n) k = n - 1;
        const float f = std::abs(scroll - step * static_cast<float>(k)) / step;
        const int low = ClampInt(k - 1, 0, n - 1);
        const float lo = itemsMappedPosition[static_cast<size_t>(low)];
        float span;
        // There is no entry past the last item to interpolate to, so a loop uses the full shrink
        // of one item.
        if (infiniteLoop && (k < 0 || k >= n - 1)) {
            span = mItemsWidth * (1.0f - minScaleDownValue);
        } else {
            const int high = ClampInt(k, 0, n - 1);
            span = itemsMappedPosition[static_cast<size_t>(high)] - lo;
        }
        M = Order() * (lo + (1.0f - f) * span);
    }
    if (itemsContainer) {
        SetLocal(*itemsContainer, scrollAxis == ScrollAxis::Horizontal ? glm::vec3(M, 0.0f, 0.0f) : glm::vec3(0.0f, M, 0.0f));
    }
    return M;
}

void GallerySelectionManager::CalculateCircularDisplacement() {
    float D = maxDisplacementPos;
    if (D == 0.0f) return;
    const int half = mActiveItems / 2;
    const float d = ItemCount() > 1 ? scrollStep * static_cast<float>(half) : 1.0f;
    std::vector<float> s(static_cast<size_t>(half + 1));
    for (int i = 0; i <= half; ++i) s[static_cast<size_t>(i)] = ScaleAt(scrollStep * static_cast<float>(i), d);
    float L = 0.0f;
    for (int i = 0; i < half; ++i) {
        // Adds up the centre distances from the middle item to the edge of the window, with the
        // scales they have at rest.
        L += spaceBetweenItems + mItemsWidth * s[static_cast<size_t>(i)] / 2.0f + mItemsWidth * s[static_cast<size_t>(i + 1)] / 2.0f;
    }
    const float E = L;
    // An arc can drop by no more than half its width here, so a larger displacement is cut, and
    // the cut value is what the rest of the layout uses.
    if (std::abs(D) > std::abs(E)) {
        D = std::abs(E) * (D < 0.0f ? -1.0f : 1.0f);
        maxDisplacementPos = D;
    }
    // Signed radius of the circle through the centre and the window's edge: a half width of 200
    // and a displacement of 100 give 50000 / 200 = 250.
    circularDisplacementY = D == 0.0f ? 0.0f : (E * E + D * D) / (2.0f * D);
}

float GallerySelectionManager::GetYPosOfCircularDisplacement(float x) const {
    if (maxDisplacementPos == 0.0f) return 0.0f;
    const float cy = circularDisplacementY;
    // Past the circle the root would be of a negative number, so it is held at 0 and the height
    // stays at the circle's middle.
    const float disc = std::max(4.0f * cy * cy - 4.0f * x * x, 0.0f);
    const float a = cy + std::sqrt(disc) / 2.0f;
    const float b = cy - std::sqrt(disc) / 2.0f;
    // A vertical line meets the circle twice and the wanted point is the one nearer to 0. With
    // radius 250 and x = 200 the two are 400 and 100, so the item moves by 100.
    return std::abs(a) < std::abs(b) ? a : b;
}

void GallerySelectionManager::SetGallerySwipeCollider() {
    if (freeSwipeColliderSize || !galleryCollider) return;
    const float W = mItemsWidth;
    const float H = mItemsHeight;
    const float S = spaceBetweenItems;
    const float D = maxDisplacementPos;
    const float m = minScaleDownValue;
    // One pitch for each item the window can hold, which is one more than mActiveItems.
    const float L = (W + S) * static_cast<float>(mActiveItems + 1);
    float C;
    const bool horizontal = scrollAxis == ScrollAxis::Horizontal;
    const bool centred = horizontal ? verticalAlignment == VerticalAlignment::Center : horizontalAlignment == HorizontalAlignment::Center;
    const bool high = horizontal ? verticalAlignment == VerticalAlignment::Top : horizontalAlignment == HorizontalAlignment::Right;
    if (!hasDisplacementTransition || centred) {
        // Reaches from the centre item's edge to the far edge of a shrunk, displaced item. With
        // height 100, displacement 50 and minimum scale 0.6 that is 50 + 50 + 30 = 130.
        C = H / 2.0f + std::abs(D) + H * m / 2.0f;
    } else if (high) {
        C = D > 0.0f ? D + H : std::abs(D) + H * m;
    } else {
        C = D > 0.0f ? D + H * m : std::abs(D) + H;
    }
    C = std::max(C, H);
    // Moves the area towards the displaced side so the opposite edge stays on the centre item: 130
    // against a height of 100 shifts by 15 and covers -50 to 80.
    const float shift = (D < 0.0f ? -1.0f : 1.0f) * (C - H) / 2.0f;
    galleryCollider->size = horizontal ? glm::vec2(L, C) : glm::vec2(C, L);
    galleryCollider->offset = horizontal ? glm::vec2(0.0f, shift) : glm::vec2(shift, 0.0f);
}

void GallerySelectionManager::UpdateGalleryStateOnIndicator() {
    switch (indicatorType) {
        case IndicatorType::Slider:
            if (slider) slider->SetValue(GetGalleryProgress());
            break;
        case IndicatorType::Scrollbar:
            if (scrollbar) scrollbar->SetValue(GetGalleryProgress());
            break;
        case IndicatorType::Pagination:
            if (galleryPagination) galleryPagination->SetSelectedIndex(GetCurrentNearestItemIndex());
            break;
        case IndicatorType::None: break;
    }
}

float GallerySelectionManager::GetGalleryProgress() const {
    const float p = horizontalNormalizedPosition();
    if (!infiniteLoop || (p >= 0.0f && p <= 1.0f)) return Clamp(p, 0.0f, 1.0f);
    const float a = std::abs(p);
    const int k = Trunc(p / scrollStep);
    const float c01 = Clamp(p, 0.0f, 1.0f);
    // Between the last and the first item of a loop the indicator jumps at the halfway point. With
    // 5 items, 1.15 is nearer to 1.25 than to 1 and gives 0, while -0.15 gives 1.
    if ((a - scrollStep * static_cast<float>(k)) >= (scrollStep * static_cast<float>(k + 1) - a)) return std::abs(1.0f - c01);
    return c01;
}

void GallerySelectionManager::UpdateTextIndicator(float scroll, int centerIndex) {
    if (!txtLevelTitle) return;
    const int n = ItemCount();
    int shown;
    const float a = std::abs(scroll);
    // Just below the start the centre index is still 0, so the last number is chosen here; past
    // the end the remainder does it, and index 5 of 5 items shows 1.
    if (scroll < 0.0f &&
        (a - scrollStep * static_cast<float>(centerIndex)) >= (scrollStep * static_cast<float>(centerIndex + 1) - a)) {
        shown = n;
    } else {
        shown = (n > 0 ? centerIndex % n : 0) + 1;
    }
    if (levelTitleFormat == LevelTitleFormat::Number) txtLevelTitle->SetText(fmt::format("{}", shown));
    else txtLevelTitle->SetText(fmt::format("{}/{}", shown, n));
}

void GallerySelectionManager::OnSliderValueChanged() {
    // Values count only while the slider is touched, so those written by
    // UpdateGalleryStateOnIndicator during a drag or an animation do not steer the gallery. The
    // scrollbar handler keeps the same rule.
    if (!isTouchedOnSlider || !slider) return;
    SetHorizontalNormalizedPosition(slider->value(), "slider");
    OnGalleryPositionChange("slider");
}

void GallerySelectionManager::OnScrollbarValueChanged() {
    if (!isTouchedOnSlider || !scrollbar) return;
    SetHorizontalNormalizedPosition(scrollbar->value(), "scrollbar");
    OnGalleryPositionChange("scrollbar");
}

void GallerySelectionManager::UpdateGalleryColliderState(bool isEnabled) {
    if (galleryCollider) galleryCollider->SetEnabled(isEnabled);
}

bool GallerySelectionManager::IsGalleryColliderEnabled() const { return galleryCollider && galleryCollider->enabled(); }

void GallerySelectionManager::OnFrame() {
    if (ItemCount() == 0) return;
    if (engine::Pointer::Down()) OnMouseButtonDown();
    else if (engine::Pointer::Held()) OnMouseButtonMove();
    else if (engine::Pointer::Up()) OnMouseButtonUp();
}

void GallerySelectionManager::OnMouseButtonDown() {
    // The hit areas are tested where the UI is laid out now, not where the last drawn frame had it.
    engine::ui::UiSystem::UpdateLayout();
    itemClickedDown = nullptr;
    clickedLevelIndex = -1;
    const glm::vec2 screen = engine::Pointer::Position();
    const glm::vec2 point = PointerPoint(screen);
    const int n = ItemCount();
    const int c = GetCenterItemIndex(false);
    int start = c - mActiveItems / 2;
    int end = start + mActiveItems;
    if (!(infiniteLoop && n >= mActiveItems)) {
        start = ClampInt(start, 0, n - 1);
        end = ClampInt(end, 0, n - 1);
    }
    isTouchedOnOverlay = false;
    for (const auto& overlay : overlayColliders) {
        // An overlay under the pointer keeps the press from becoming a gallery drag, while the
        // slider is tested regardless of it.
        if (overlay && overlay->OverlapPoint(point)) isTouchedOnOverlay = true;
    }
    isTouchOnGallery = false;
    isTouchedOnSlider = false;
    const bool sliderIndicator = indicatorType == IndicatorType::Slider || indicatorType == IndicatorType::Scrollbar;
    if (galleryCollider && galleryCollider->OverlapPoint(point) && !isTouchedOnOverlay) {
        isTouchOnGallery = true;
        // The drag works from these values for as long as the press lasts, so they are taken
        // together.
        scrollValueOnMouseDown = horizontalNormalizedPosition();
        touchPosOnMouseDown = {screen.x, screen.y, 0.0f};
        touchPosWorldOnMouseDown = {point.x, point.y, 0.0f};
        if (galleryChild) galleryChildPosOnMouseDown = glm::vec2(galleryChild->transform().localPosition());
        if (animationStop_) *animationStop_ = true;  // stops the motion; the flag stays
        animationStop_.reset();
    }
    if (sliderIndicator && sliderCollider && sliderCollider->OverlapPoint(point)) isTouchedOnSlider = true;
    int best = 1000;
    for (int r = start; r <= end; ++r) {
        const int i = GetInfiniteLoopIndex(r);
        GalleryHitArea* area = i < static_cast<int>(itemsCollider.size()) ? itemsCollider[static_cast<size_t>(i)].get() : nullptr;
        if (!area || !area->OverlapPoint(point)) continue;
        // Where areas overlap, the item nearest to the centre wins. The index is stored before
        // wrapping, so a tap on a loop can scroll the short way.
        if (std::abs(c - r) < best) {
            best = std::abs(c - r);
            itemClickedDown = area;
            clickedLevelIndex = r;
        }
    }
    // Tests the raw pixels as well; these differ from the converted point only off an overlay
    // canvas.
    if (sliderIndicator && sliderCollider && sliderCollider->OverlapPoint(screen)) isTouchedOnSlider = true;
}

void GallerySelectionManager::OnMouseButtonMove() {
    if (!isScrollable || !isTouchOnGallery || isTouchedOnSlider || isTouchedOnOverlay) return;
    const glm::vec2 screen = engine::Pointer::Position();
    const glm::vec2 point = PointerPoint(screen);
    // Measured from the press and not from the last frame, so a slow drag also gets past the
    // threshold.
    if (glm::distance(point, glm::vec2(touchPosWorldOnMouseDown)) < pixelToCancelTouch) return;
    const bool horizontal = scrollAxis == ScrollAxis::Horizontal;
    // Start position plus the pointer's whole travel, so small errors do not add up from frame to
    // frame.
    float c = (horizontal ? galleryChildPosOnMouseDown.x : galleryChildPosOnMouseDown.y) +
              ((horizontal ? screen.x : screen.y) - (horizontal ? touchPosOnMouseDown.x : touchPosOnMouseDown.y));
    if (!infiniteLoop) {
        const float pitch = mItemsWidth + spaceBetweenItems;
        // Allows one pitch beyond either end. With 5 items at a pitch of 110 the content may run
        // from 110 to -550, while the last item is centred at -440.
        c = reverseOrder ? Clamp(c, -pitch, endOfItemsScrollPosition) : Clamp(c, -endOfItemsScrollPosition, pitch);
    }
    SetContentAxis(c);
    OnGalleryPositionChange("drag");
}

void GallerySelectionManager::OnMouseButtonUp() {
    if (isTouchedOnSlider) {
        // Cleared before snapping: while it is set, slider values drive the gallery and no index
        // is confirmed.
        isTouchedOnSlider = false;
        if (snapItems) SnapScrollIndex();
        return;
    }
    if (isTouchedOnOverlay) {
        isTouchedOnOverlay = false;
        return;
    }
    if (!isTouchOnGallery) return;
    isTouchOnGallery = false;
    const float threshold = pixelToCancelTouch * (isAndroid ? 4.0f : 1.0f);
    const glm::vec2 point = PointerPoint(engine::Pointer::Position());
    const float dist = glm::distance(point, glm::vec2(touchPosWorldOnMouseDown));
    const float p = horizontalNormalizedPosition();
    const float width = std::max(1.0f, engine::ui::UiSystem::screenSize().x);
    // The movement is compared as a share of the screen width, so a threshold of 10 on a screen
    // 1000 wide means 0.01. A position beyond either end goes on to the checks below.
    if (p >= 0.0f && p <= 1.0f && std::abs(scrollValueOnMouseDown - p) > threshold / width) {
        if (snapItems) SnapScrollIndex();
        return;
    }
    if (dist <= threshold && itemClickedDown) {
        const int wrapped = GetInfiniteLoopIndex(clickedLevelIndex);
        // A press that halted an animation left isScrollAnimating set, so a tap then counts as
        // off-centre and starts the scroll to that item, which would otherwise rest between two
        // places.
        if (!isScrollAnimating && wrapped == GetCenterItemIndex(false)) OnItemsClicked(wrapped, true);
        else OnItemsClicked(clickedLevelIndex, false);
        return;
    }
    // Without a loop the content may have been pulled past an end, so it snaps back even when
    // snapItems is off.
    if (snapItems || !infiniteLoop) SnapScrollIndex();
}

void GallerySelectionManager::UpdateConfirmedIndex() {
    const int n = GetCenterFixedItemIndex();
    if (n >= 0 && n != currentConfirmedIndex) {
        const int old = currentConfirmedIndex;
        // Stored before the event, so a listener reads the new index and a nested call finds no
        // change. UpdateQuickIndex does the same.
        currentConfirmedIndex = n;
        ConfirmedIndexChanged.Invoke(old, n);
    }
}

void GallerySelectionManager::UpdateQuickIndex() {
    // Follows the nearest item during motion as well, unlike the confirmed index.
    const int n = GetCurrentNearestItemIndex();
    if (n >= 0 && n != currentQuickIndex) {
        const int old = currentQuickIndex;
        currentQuickIndex = n;
        QuickIndexChanged.Invoke(old, n);
    }
}

void GallerySelectionManager::StopAnimation() {
    // The coroutine holds the same flag and leaves when it next wakes.
    if (animationStop_) *animationStop_ = true;
    animationStop_.reset();
    isScrollAnimating = false;
}

void GallerySelectionManager::AnimateScroll(int index) {
    StopAnimation();
    // Each run has a flag of its own, so stopping an earlier run cannot stop this one.
    auto stop = std::make_shared<bool>(false);
    animationStop_ = stop;
    RunAnimation(index, stop).Forget("GallerySelectionManager.AnimateScroll");
}

engine::Task<void> GallerySelectionManager::RunAnimation(int index, std::shared_ptr<bool> stop) {
    engine::CancellationToken lifetime = destroyCancellationToken();
    isScrollAnimating = true;
    const float step = scrollStep;
    const float target = step * static_cast<float>(GetInfiniteLoopIndex(index));
    int frames = static_cast<int>(std::trunc(normalAnimateSpeed));
    // The way there uses the unwrapped index and the final position the wrapped one. From the last
    // of 5 items to index 5, the aim is 1.25 and the target 0, so the content crosses the end.
    const float aim = step * static_cast<float>(index);
    // A move of at most half a step, such as a snap, takes half the frames.
    if (std::abs(aim - horizontalNormalizedPosition()) <= step / 2.0f) frames /= 2;
    const float delta = frames > 0 ? (aim - horizontalNormalizedPosition()) / static_cast<float>(frames) : 0.0f;
    for (int i = 0; i < frames; ++i) {
        // Adds to the position as it now stands, because the layout may have wrapped it in the
        // frame before; the step size stays right after such a jump.
        SetHorizontalNormalizedPosition(horizontalNormalizedPosition() + delta, "animate");
        UpdateGalleryStateOnIndicator();
        OnGalleryPositionChange("animate");
        co_await engine::NextFrame(lifetime);
        // Checked before the content is touched again, since a drag or a newer animation may own
        // it by now.
        if (*stop) co_return;
    }
    // Sets the exact position, which removes the rounding of the steps and also covers a run
    // without frames.
    SetHorizontalNormalizedPosition(target, "animate");
    OnGalleryPositionChange("animate");
    UpdateGalleryStateOnIndicator();
    // Must be cleared before UpdateConfirmedIndex, which sees -1 while it is set and would not
    // report the item reached.
    isScrollAnimating = false;
    // The member may already belong to a newer run, started by a listener during the layout, so
    // only this run's own flag is dropped.
    if (animationStop_ == stop) animationStop_.reset();
    UpdateConfirmedIndex();
    UpdateQuickIndex();
}

void GallerySelectionManager::AutoGenerateItems() {
    if (autoGenerateItemsCount <= 0) return;
    const int previous = ItemCount();
    for (int i = 1; i <= autoGenerateItemsCount; ++i) {
        engine::GameObject& object =
            engine::GameObject::Create(fmt::format("item {}", previous + i), itemsContainer ? itemsContainer.get() : &gameObject());
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(object);
        auto& view = object.AddComponent<GalleryItemView>();
        auto& area = object.AddComponent<GalleryHitArea>();
        SetRectSize(rect, itemsWidth, itemsHeight);
        area.size = {itemsWidth, itemsHeight};
        items.emplace_back(&view);
    }
    // Reset so that a second call adds nothing. The new items have no entry in the position table
    // until Initialize runs.
    autoGenerateItemsCount = 0;
}

void GallerySelectionManager::ClearAllItems() {
    for (const auto& item : items) {
        if (item) engine::Destroy(&item->gameObject());
    }
    items.clear();
    itemsCollider.clear();
    activeItemsArray.clear();
}

void GallerySelectionManager::SetItems(const std::vector<engine::Ref<GalleryItemView>>& list) {
    // Destroys the current items first, so the list must not hold any of them, nor be the items
    // vector itself.
    ClearAllItems();
    for (const auto& item : list) {
        if (!item) continue;
        engine::GameObject& object = item->gameObject();
        if (itemsContainer) object.transform().SetParent(&itemsContainer->transform(), false);
        SetRectSize(engine::ui::RectTransform::Of(object), itemsWidth, itemsHeight);
        if (auto* area = object.GetComponent<GalleryHitArea>()) area->size = {itemsWidth, itemsHeight};
    }
    // The whole list is kept, null entries included, so indices match the caller's; the layout
    // skips the empty ones.
    items = list;
    Initialize();
}

void GallerySelectionManager::SetRectSize(engine::ui::RectTransform& rect, float newWidth, float newHeight) {
    const engine::ui::Rect current = rect.rect();
    const float dw = newWidth - current.width;
    const float dh = newHeight - current.height;
    const glm::vec2 pivot = rect.pivot();
    // Splits the growth by the pivot so the pivot point stays in place: from 100 to 140 wide with
    // pivot 0.25, the left edge moves out by 10 and the right by 30.
    rect.SetOffsetMin(rect.offsetMin() - glm::vec2(dw * pivot.x, dh * pivot.y));
    rect.SetOffsetMax(rect.offsetMax() + glm::vec2(dw * (1.0f - pivot.x), dh * (1.0f - pivot.y)));
}

engine::ui::Canvas* GallerySelectionManager::GetTopmostCanvas(engine::GameObject& object) {
    engine::ui::Canvas* found = nullptr;
    for (engine::GameObject* at = &object; at; at = at->parent()) {
        // The walk goes on to the root and later finds replace earlier ones, so the outermost
        // canvas wins; without one the result is null.
        if (auto* canvas = at->GetComponent<engine::ui::Canvas>()) found = canvas;
    }
    return found;
}

}  // namespace Fizzmoor::Common
