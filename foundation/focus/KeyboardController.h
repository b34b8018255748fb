#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "foundation/focus/KeyboardControlSelectable.h"
#include "foundation/focus/KeyboardControlSelectableComparer.h"
#include "foundation/messaging/AsyncMessageBroker.h"

#include <optional>
#include <vector>

// Moves the UI selection between a screen's registered controls with the arrow keys: by list
// position, or by sort-order steps so that a grid can be walked with different row and column
// steps. A header row (negative orders) is entered with Up and left with Down back to the content
// element it came from. Override buttons take a key for themselves. The owning view enables it
// while it is the top of its stack; a disabled controller ignores keys. Activating the selection
// with OK is the event system's submit, not this component's. Main thread.
class KeyboardController : public engine::Component {
public:
    static constexpr const char* kMultipleControllersError =
        "There are multiple keyboard controllers enabled, behaviour may be unexpected...";

    // The one comparer of every sorted insert and search.
    static const KeyboardControlSelectableComparer comparer;

    // False: moves by list position; true: by sort-order steps.
    bool selectWithSortOrder = false;
    // Sort-order steps of Up/Down and Left/Right in sort-order mode; below 1 acts as 1.
    int verticalButtonDelta = 1;
    int horizontalButtonDelta = 1;
    // Order of the current selection; in sort-order mode also the element selected first.
    int selectedSortOrder = 0;
    // Always sorted by sortOrder ascending.
    std::vector<KeyboardControlSelectable> selectables;
    // Optional buttons that take over a key while set and interactable.
    engine::Ref<engine::ui::Button> onUpArrowButton;
    engine::Ref<engine::ui::Button> onDownArrowButton;
    engine::Ref<engine::ui::Button> onLeftArrowButton;
    engine::Ref<engine::ui::Button> onRightArrowButton;
    engine::Ref<engine::ui::Button> onEnterButton;
    engine::Ref<engine::ui::Button> onEscapeButton;
    // Published with every new selection, synchronously inside the selecting call.
    AsyncMessageBroker<KeyboardControlSelectable> onKeyboardControlButtonSelected;
    // Position of the current selection in `selectables`.
    int selectedIndex = 0;
    // The content selection to return to when leaving the header row.
    int lastSelectedMainContentSortOrder = 0;
    // 1 while the selection is main content (order 0 or more), 0 while in the header row.
    int selectedRow = 0;
    // The header row's records in registration order.
    std::vector<KeyboardControlSelectable> headerSelectables;

    // Sorted insert; an entry with an equal order keeps its place after the new one. The selection
    // is not changed.
    void RegisterSelectable(const KeyboardControlSelectable& selectable);
    // Appends to the header row, then registers every record of the header row.
    void RegisterHeaderSelectables(const std::vector<KeyboardControlSelectable>& headers);
    // Removes the first equal entry (element and order); the header row is left as it is.
    void DeregisterSelectable(const KeyboardControlSelectable& selectable);
    // Selects the entry with that order; none (and nothing changed) when there is no such entry.
    std::optional<KeyboardControlSelectable> SelectSelectableWithSortOrder(int sortOrder);
    // Clamps selectedIndex into the list and selects that entry; an entry whose element is gone is
    // skipped silently. Nothing with an empty list.
    void SelectCurrentSelectable();
    // The last selection again (by order in sort-order mode, by position otherwise).
    void ReSelectButton();

    void OnCreated() override;
    void OnFrame() override;

private:
    bool TakeOverrideKey();
    void MoveBySortOrder(int direction, bool vertical);
    void MoveByRow(bool up, bool down);
    // Binary search: the first entry with that order, or -1.
    int IndexOfSortOrder(int sortOrder) const;

    bool emptyReported_ = false;
};
