#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "landing/carousel/GalleryHitArea.h"
#include "landing/carousel/GalleryItemView.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Fizzmoor::Common {

class GalleryPaginationView;

// The swipe carousel: lays its items out along one axis with the item at the scroll position in
// the middle at full size and its neighbours smaller (optionally pushed off the axis and tilted),
// follows drags of the primary pointer, snaps to the nearest item on release with a frame-counted
// animation, wraps around with four items or more, and reports the nearest item (quick index), the
// item it came to rest on (confirmed index) and taps. Main thread: the frame hook and one
// animation routine advanced once per frame.
class GallerySelectionManager : public engine::Component {
public:
    static constexpr const char* kLoopError = "Can't support loop with less than 4 items.";
    static constexpr const char* kSliderColliderError = "The slider has no Collider!!!";
    static constexpr const char* kScrollbarColliderError = "The scrollbar has no Collider!!!";

    enum class IndicatorType { None = 0, Slider = 1, Scrollbar = 2, Pagination = 3 };
    enum class ScrollAxis { Horizontal = 0, Vertical = 1 };
    enum class LevelTitleFormat { None = 0, Number = 1, NumberAndCount = 2 };
    enum class HorizontalAlignment { Center = 0, Left = 1, Right = 2 };
    enum class VerticalAlignment { Center = 0, Top = 1, Bottom = 2 };
    enum class DisplacementType { Normal = 0, Linear = 1, Circular = 2 };

    // Settings (scene data).
    std::vector<engine::Ref<GalleryItemView>> items;
    engine::Ref<engine::GameObject> galleryChild;
    engine::Ref<engine::GameObject> itemsContainer;
    bool hasScaleTransition = false;
    float minScaleDownValue = 0.8f;
    bool linearScale = false;
    bool hasDisplacementTransition = false;
    DisplacementType displacementType = DisplacementType::Normal;
    float maxDisplacementPos = 0.0f;
    float itemsWidth = 300.0f;
    float itemsHeight = 300.0f;
    float spaceBetweenItems = 20.0f;
    float normalAnimateSpeed = 30.0f;
    ScrollAxis scrollAxis = ScrollAxis::Horizontal;
    bool reverseOrder = false;
    int activeItems = 5;
    int start_level = 0;
    bool hasRotationOverZ = false;
    bool linearRotation = false;
    float maxRotationZ = 45.0f;
    bool infiniteLoop = false;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::Center;
    VerticalAlignment verticalAlignment = VerticalAlignment::Center;
    IndicatorType indicatorType = IndicatorType::None;
    engine::Ref<engine::ui::Slider> slider;
    engine::Ref<engine::ui::Scrollbar> scrollbar;
    engine::Ref<GalleryPaginationView> galleryPagination;
    LevelTitleFormat levelTitleFormat = LevelTitleFormat::None;
    engine::Ref<engine::ui::Text> txtLevelTitle;
    int autoGenerateItemsCount = 0;
    bool freeSwipeColliderSize = false;
    bool navigateToClickedItems = true;
    bool snapItems = true;
    bool isScrollable = true;
    std::function<void(int, bool)> onItemsClickedEvent;
    float pixelToCancelTouch = 5.0f;
    std::vector<engine::Ref<GalleryHitArea>> overlayColliders;
    // The tap and swipe thresholds are four times larger on Android touch screens.
    bool isAndroid = false;

    // Run-time state.
    std::vector<engine::Ref<GalleryHitArea>> itemsCollider;
    std::vector<float> itemsMappedPosition;
    std::vector<int> activeItemsArray;
    float mItemsWidth = 300.0f;
    float mItemsHeight = 300.0f;
    engine::Ref<GalleryHitArea> galleryCollider;
    engine::Ref<GalleryHitArea> sliderCollider;
    engine::Ref<GalleryHitArea> itemClickedDown;
    int clickedLevelIndex = -1;
    bool isTouchOnGallery = false;
    bool isTouchedOnSlider = false;
    bool isTouchedOnOverlay = false;
    bool isScrollAnimating = false;
    int mActiveItems = 4;
    float scrollValueOnMouseDown = 0.0f;
    float scrollStep = 0.0f;
    float endOfItemsScrollPosition = 0.0f;
    glm::vec2 galleryChildPosOnMouseDown{0.0f};
    glm::vec3 touchPosOnMouseDown{0.0f};
    glm::vec3 touchPosWorldOnMouseDown{0.0f};
    float itemsAlignmentPosition = 0.0f;
    bool isOverlayCanvas = false;
    float circularDisplacementY = 0.0f;
    int currentConfirmedIndex = -1;
    int currentQuickIndex = -1;
    engine::Event<int> InitIndexSet;
    engine::Event<int, int> ConfirmedIndexChanged;
    engine::Event<int, int> QuickIndexChanged;

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void Initialize();
    void ShowItem(int number, bool animate);
    void GoToPrev();
    void GoToNext();
    void OnNavigationButtonsClick(int value);
    void OnItemsClicked(int index, bool isCenter);
    void SnapScrollIndex();
    int GetCenterItemIndex(bool getReal) const;
    int GetCurrentNearestItemIndex() const;
    int GetCenterFixedItemIndex() const;
    int GetInfiniteLoopIndex(int index) const;
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value, const std::string& tagForDebug = {});
    void OnGalleryPositionChange(const std::string& tagForDebug = {});
    void UpdateGalleryStateOnIndicator();
    float GetGalleryProgress() const;
    void OnSliderValueChanged();
    void OnScrollbarValueChanged();
    void UpdateGalleryColliderState(bool isEnabled);
    bool IsGalleryColliderEnabled() const;
    int CurrentConfirmedIndex() const { return currentConfirmedIndex; }
    int CurrentQuickIndex() const { return currentQuickIndex; }
    void AutoGenerateItems();
    void ClearAllItems();
    void SetItems(const std::vector<engine::Ref<GalleryItemView>>& list);
    // The offset across the axis of the circular arc at along-axis distance x.
    float GetYPosOfCircularDisplacement(float x) const;
    // The items container's shift at the position (also placed on the container).
    float MapItemsPosition(float scroll);

    static void SetRectSize(engine::ui::RectTransform& rect, float newWidth, float newHeight);
    // The root-most canvas among the object and its ancestors; null when none.
    static engine::ui::Canvas* GetTopmostCanvas(engine::GameObject& object);
    template <class T>
    void SwapIfVertical(T& a, T& b) const {
        if (scrollAxis == ScrollAxis::Vertical) std::swap(a, b);
    }

private:
    int ItemCount() const { return static_cast<int>(items.size()); }
    float Order() const { return reverseOrder ? -1.0f : 1.0f; }
    float ContentAxis() const;
    void SetContentAxis(float c);
    glm::vec2 PointerPoint(glm::vec2 screen) const;
    void OnMouseButtonDown();
    void OnMouseButtonMove();
    void OnMouseButtonUp();
    void CalculateItemsMappedPosition();
    void CalculateCircularDisplacement();
    void SetGallerySwipeCollider();
    void UpdateTextIndicator(float scroll, int centerIndex);
    void UpdateConfirmedIndex();
    void UpdateQuickIndex();
    void StopAnimation();
    void AnimateScroll(int index);
    engine::Task<void> RunAnimation(int index, std::shared_ptr<bool> stop);
    float ScaleAt(float v, float halfWindow) const;

    std::shared_ptr<bool> animationStop_;
};

}  // namespace Fizzmoor::Common
