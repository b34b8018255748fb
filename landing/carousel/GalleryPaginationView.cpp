/*
 * Builds a row of page items from a template and keeps their looks and labels in step with the
 * selected page. Initialize settles the number of slots, rebuilds them when needed, places them
 * and then selects a page. SetSelectedIndex maps a page to a slot: one to one when the counts
 * match, otherwise through itemsState, which says whether the window stands at the start, in the
 * middle or at the end. A click either moves the carousel, which reports back through
 * SetSelectedIndex, or selects the page directly when there is no carousel.
 */
#include "landing/carousel/GalleryPaginationView.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "landing/carousel/GallerySelectionManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Common {
namespace {

using State = GalleryPaginationItem::ItemState;

constexpr const char* kEllipsis = "...";

// In reverse order slot 0 sits at the opposite end of the row, so the end looks swap sides while
// Normal and Selected stay as they are.
State Mirrored(State state, bool reverse) {
    if (!reverse) return state;
    switch (state) {
        case State::First: return State::Last;
        case State::Last: return State::First;
        case State::Second: return State::SecondToLast;
        case State::SecondToLast: return State::Second;
        default: return state;
    }
}

// Shifts the anchored position by the gap between the wanted and the current local position, so
// the result does not depend on how the object is anchored.
void Place(engine::GameObject& object, glm::vec2 position) {
    engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(object);
    const glm::vec3 current = object.transform().localPosition();
    rect.SetAnchoredPosition(rect.anchoredPosition() + position - glm::vec2(current.x, current.y));
}

}  // namespace

void GalleryPaginationView::OnStarted() {
    refresh = true;
    Initialize();
}

// The carousel's own count wins over totalItemsCount, which counts only without a carousel and is
// read as 0 when negative.
int GalleryPaginationView::PageCount() const {
    if (hasGalleryManager && galleryManager) return static_cast<int>(galleryManager->items.size());
    return std::max(0, totalItemsCount);
}

std::string GalleryPaginationView::PageText(int page) const {
    if (itemsTextType == GalleryPaginationItem::TextType::Numeric) return fmt::format("{}", page);
    if (galleryManager && page >= 1 && page <= static_cast<int>(galleryManager->items.size())) {
        const auto& item = galleryManager->items[static_cast<size_t>(page - 1)];
        return item ? item->paginationTitle : std::string();
    }
    // A title that cannot be looked up gives empty text, which SetItem does not write.
    return {};
}

void GalleryPaginationView::SetItem(int index, State state, const std::string& text) {
    // An index outside the row is ignored, so the callers need not check the slots they fill.
    if (index < 0 || index >= static_cast<int>(items.size()) || !items[static_cast<size_t>(index)]) return;
    GalleryPaginationItem& item = *items[static_cast<size_t>(index)];
    item.SetItemState(Mirrored(state, reverseOrder));
    const bool writesText = itemsTextType == GalleryPaginationItem::TextType::Numeric ||
                            (itemsTextType == GalleryPaginationItem::TextType::Title && galleryManager);
    if (writesText && !text.empty()) item.SetText(text);
}

void GalleryPaginationView::Initialize() {
    if (!itemTemplate.build) {
        engine::LogError(kNoTemplate);
        return;
    }
    mItemsWidth = itemsWidth;
    mItemsHeight = itemsHeight;
    // From here on mItemsWidth is the size along the row, whichever way it runs.
    if (layout == Layout::Vertical) std::swap(mItemsWidth, mItemsHeight);
    if (totalItemsCount < 0) totalItemsCount = 0;
    int n = totalItemsCount;
    if (hasGalleryManager) {
        if (galleryManager) n = static_cast<int>(galleryManager->items.size());
        else engine::LogError(kNoGallery);
    }
    visibleItems = std::clamp(visibleItems, 0, n);
    // The sliding window needs two slots at each end and at least one between them. With 10 pages,
    // 3 visible items and a minimum of 5 the row gets 5 slots; with 4 pages it gets 4 and needs no
    // window.
    if (visibleItems < n && visibleItems < minItemCount) visibleItems = std::min(n, minItemCount);

    engine::GameObject* container = itemsContainer ? itemsContainer.get() : &gameObject();
    if (visibleItems != mVisibleItems || refresh) {
        mVisibleItems = visibleItems;
        // The old slots are about to go, so both indices are reset; otherwise SetSelectedIndex
        // could take the same page for no change and leave the new items unselected.
        gallerySelectedIndex = -1;
        localSelectedIndex = -1;
        refresh = false;
        for (const auto& item : items) {
            if (!item) continue;
            // Hidden and detached first, so the old item is out of the row whenever its
            // destruction takes effect.
            item->gameObject().SetActive(false);
            item->gameObject().transform().SetParent(nullptr, false);
            engine::Destroy(&item->gameObject());
        }
        items.clear();
        for (int x = 0; x < visibleItems; ++x) {
            engine::GameObject& object = engine::Instantiate(itemTemplate, container);
            object.transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
            GalleryPaginationItem* item = object.GetComponent<GalleryPaginationItem>();
            if (!item) item = &object.AddComponent<GalleryPaginationItem>();
            items.emplace_back(item);
            itemsTextType = item->textType;
            if (isItemsClickable) {
                if (auto* button = object.GetComponent<engine::ui::Button>()) {
                    // The handler holds a reference that it tests on each click, and its own copy
                    // of the slot number.
                    engine::Ref<GalleryPaginationView> self(this);
                    button->onClick.Add([self, x] {
                        if (self) self->OnPaginationItemsClick(x);
                    });
                }
            }
            item->SetItemState(State::Normal);
            if (itemsTextType == GalleryPaginationItem::TextType::Title) {
                item->SetText(galleryManager && x < static_cast<int>(galleryManager->items.size()) && galleryManager->items[static_cast<size_t>(x)]
                                  ? galleryManager->items[static_cast<size_t>(x)]->paginationTitle
                                  : std::string("title"));
            } else if (itemsTextType == GalleryPaginationItem::TextType::Numeric) {
                item->SetText(fmt::format("{}", x + 1));
            }
        }
    }
    const float dir = reverseOrder ? -1.0f : 1.0f;
    const float pitch = mItemsWidth + spaceBetweenItems;
    const int L = static_cast<int>(items.size());
    for (int i = 0; i < L; ++i) {
        if (!items[static_cast<size_t>(i)]) continue;
        const float along = static_cast<float>(i) * dir * pitch;
        Place(items[static_cast<size_t>(i)]->gameObject(), layout == Layout::Horizontal ? glm::vec2(along, 0.0f) : glm::vec2(0.0f, along));
    }
    if (itemsContainer) {
        // Moves the container back by half the row's length to centre it: 5 items at a pitch of 25
        // lie at 0 to 100, so the container goes to -50.
        const float along = -pitch * dir * static_cast<float>(L - 1) / 2.0f;
        Place(*itemsContainer, layout == Layout::Horizontal ? glm::vec2(along, 0.0f) : glm::vec2(0.0f, along));
    }
    int page;
    if (hasGalleryManager && galleryManager) {
        page = galleryManager->GetCurrentNearestItemIndex();
    } else {
        firstSelectedIndex = std::clamp(firstSelectedIndex, 0, std::max(0, L - 1));
        page = firstSelectedIndex;
    }
    SetSelectedIndex(page);
}

void GalleryPaginationView::SetSelectedIndex(int value) {
    const int n = PageCount();
    // The page count and the direction are compared too, because either can change the labels or
    // looks while the page stays the same.
    if (value == gallerySelectedIndex && n == mGallertItemsCount && reverseOrder == mReverseOrder) return;
    const int L = static_cast<int>(items.size());
    if (L == 0) {
        mGallertItemsCount = n;
        mReverseOrder = reverseOrder;
        return;
    }
    if (localSelectedIndex >= 0 && localSelectedIndex < L && items[static_cast<size_t>(localSelectedIndex)]) {
        items[static_cast<size_t>(localSelectedIndex)]->SetItemState(State::Normal);
    }
    const int v = gallerySelectedIndex;
    int k = localSelectedIndex;
    if (n == L) {
        if (n != mGallertItemsCount) {
            for (const auto& item : items) {
                if (item) item->SetItemState(State::Normal);
            }
        }
        k = value;
    } else {
        // The window changes state only near its edges. With 10 pages in 7 slots, the start state
        // holds up to page index 4, the middle one from 2 to 7, and the end state from 5 up, so
        // stepping back and forth near a border does not flip it.
        switch (itemsState) {
            case 0:
                if (value > L - 3) itemsState = value > n - 3 ? 2 : 1;
                break;
            case 1:
                if (value <= 1) itemsState = 0;
                else if (value >= n - 2) itemsState = 2;
                break;
            default:
                if (value < n - L + 2) itemsState = value >= 2 ? 1 : 0;
                break;
        }
        if (itemsState == 0) {
            k = value;
            for (int i = 0; i <= L - 3; ++i) SetItem(i, State::Normal, PageText(i + 1));
            SetItem(L - 2, State::SecondToLast, kEllipsis);
            SetItem(L - 1, State::Last, PageText(n));
        } else if (itemsState == 1) {
            // The highlight moves inside the middle run first, and the pages slide only once it
            // reaches the run's edge. With 10 pages in 7 slots, going from index 4 to 5 keeps slot
            // 4 and shows 1 ... 4 5 6 ... 10.
            k = std::clamp(k + (value - v), 2, L - 3);
            SetItem(0, State::First, PageText(1));
            SetItem(1, State::Second, kEllipsis);
            for (int j = 2; j <= L - 3; ++j) SetItem(j, State::Normal, PageText(value - k + j + 1));
            SetItem(L - 2, State::SecondToLast, kEllipsis);
            SetItem(L - 1, State::Last, PageText(n));
        } else {
            // The last slots map straight to the last pages: with 10 pages in 7 slots, index 9
            // lands in slot 6 and slots 2 to 6 read 6 to 10.
            k = value + L - n;
            SetItem(0, State::First, PageText(1));
            SetItem(1, State::Second, kEllipsis);
            for (int j = 2; j <= L - 1; ++j) SetItem(j, State::Normal, PageText(n - L + j + 1));
        }
    }
    localSelectedIndex = k;
    if (k >= 0 && k < L && items[static_cast<size_t>(k)]) {
        items[static_cast<size_t>(k)]->SetItemState(State::Selected);
        // Changes only the sibling order; the position comes from Initialize and the slot number
        // from the items vector.
        items[static_cast<size_t>(k)]->transform().SetAsLastSibling();
    }
    gallerySelectedIndex = value;
    mGallertItemsCount = n;
    mReverseOrder = reverseOrder;
}

void GalleryPaginationView::OnPaginationItemsClick(int index) {
    const int L = static_cast<int>(items.size());
    if (hasGalleryManager && galleryManager) {
        const int count = static_cast<int>(galleryManager->items.size());
        if (count != L && index != 0) {
            // The end slot stands for the last page and the other slots for a step relative to the
            // selection. In 1 ... 4 5 6 ... 10 with 6 selected in slot 4, slot 2 steps by -2 to
            // page 4 and the right ellipsis by 1 to page 7.
            if (index == L - 1) galleryManager->ShowItem(count - 1, true);
            else galleryManager->OnNavigationButtonsClick(index - localSelectedIndex);
        } else {
            galleryManager->ShowItem(index, true);
        }
        // The row is not updated here: the carousel calls SetSelectedIndex as it moves.
        return;
    }
    const int n = PageCount();
    int page;
    if (n != L && index != 0) page = index == L - 1 ? n - 1 : index + gallerySelectedIndex - localSelectedIndex;
    else page = index;
    SetSelectedIndex(page);
    engine::LogInfo(fmt::format("item {} clicked.", gallerySelectedIndex));
}

}  // namespace Fizzmoor::Common
