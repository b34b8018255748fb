#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "landing/carousel/GalleryPaginationItem.h"

#include <vector>

namespace Fizzmoor::Common {

class GallerySelectionManager;

// The page row of a carousel: one item per page, or, with more pages than items, a sliding window
// with the first and last page pinned at the ends and ellipsis items between them and the run of
// pages around the selection. Tapping an item moves the carousel. Works without a carousel too,
// with a fixed page count. Main thread.
class GalleryPaginationView : public engine::Component {
public:
    static constexpr const char* kNoTemplate = "GalleryPaginationView: the page item template is not assigned";
    static constexpr const char* kNoGallery = "You need to assign the GalleryLevelSelection.";
    enum class Layout { Horizontal = 0, Vertical = 1 };

    engine::Ref<GallerySelectionManager> galleryManager;
    bool hasGalleryManager = true;
    engine::Prefab itemTemplate;
    engine::Ref<engine::GameObject> itemsContainer;
    Layout layout = Layout::Horizontal;
    bool reverseOrder = false;
    bool isItemsClickable = true;
    float itemsWidth = 20.0f;
    float itemsHeight = 20.0f;
    float spaceBetweenItems = 5.0f;
    int totalItemsCount = 10;
    int visibleItems = 10;
    bool refresh = true;
    int firstSelectedIndex = 0;
    std::vector<engine::Ref<GalleryPaginationItem>> items;
    int gallerySelectedIndex = -1;
    int localSelectedIndex = -1;
    float mItemsWidth = 20.0f;
    float mItemsHeight = 20.0f;
    int mVisibleItems = 0;
    int mGallertItemsCount = 0;
    bool mReverseOrder = false;
    int itemsState = 0;
    GalleryPaginationItem::TextType itemsTextType = GalleryPaginationItem::TextType::Numeric;
    int minItemCount = 5;

    void OnStarted() override;
    void Initialize();
    void SetSelectedIndex(int value);
    void OnPaginationItemsClick(int index);
    void OnEditorForceRefresh() { refresh = true; }

private:
    int PageCount() const;
    std::string PageText(int page) const;  // page is 1-based
    void SetItem(int index, GalleryPaginationItem::ItemState state, const std::string& text);
};

}  // namespace Fizzmoor::Common
