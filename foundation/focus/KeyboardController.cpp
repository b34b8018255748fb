/*
 * Moves keyboard and remote focus through a list of controls kept sorted by sort order. Each
 * frame, OnFrame first offers the key to the override buttons; if none takes it, an arrow key
 * moves the selection by sort order, by index or between the header and main rows. These paths end
 * in SelectCurrentSelectable, which clamps the index, records the order and row, focuses the
 * element and publishes the event. Since lookups are binary searches, entries must enter the list
 * through RegisterSelectable.
 */
#include "foundation/focus/KeyboardController.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"

#include <algorithm>

const KeyboardControlSelectableComparer KeyboardController::comparer{};

namespace {

using engine::KeyCode;

bool Down(KeyCode key) { return engine::Input::KeyDown(key); }

}  // namespace

// Finds the first entry with this order, or -1 when there is none. Where several share an order,
// that is the one registered last, because RegisterSelectable inserts before its equals.
int KeyboardController::IndexOfSortOrder(int sortOrder) const {
    KeyboardControlSelectable probe;
    probe.sortOrder = sortOrder;
    auto found = std::lower_bound(selectables.begin(), selectables.end(), probe, comparer);
    if (found == selectables.end() || comparer.Compare(*found, probe) != 0) return -1;
    return static_cast<int>(found - selectables.begin());
}

void KeyboardController::RegisterSelectable(const KeyboardControlSelectable& selectable) {
    // lower_bound is both the position of an equal entry and the sorted insertion point.
    auto at = std::lower_bound(selectables.begin(), selectables.end(), selectable, comparer);
    selectables.insert(at, selectable);
    // Lets the warning about an empty list appear again if the list is emptied later.
    emptyReported_ = false;
}

void KeyboardController::RegisterHeaderSelectables(const std::vector<KeyboardControlSelectable>& headers) {
    headerSelectables.insert(headerSelectables.end(), headers.begin(), headers.end());
    for (const KeyboardControlSelectable& header : headerSelectables) RegisterSelectable(header);
}

void KeyboardController::DeregisterSelectable(const KeyboardControlSelectable& selectable) {
    // Matches both element and order, and removes one entry at most. selectedIndex may then point
    // past the end; SelectCurrentSelectable clamps it at the next selection.
    auto found = std::find(selectables.begin(), selectables.end(), selectable);
    if (found != selectables.end()) selectables.erase(found);
}

// When no entry has this order, the selection stays untouched and nullopt tells the caller to pick
// another way to move.
std::optional<KeyboardControlSelectable> KeyboardController::SelectSelectableWithSortOrder(int sortOrder) {
    int index = IndexOfSortOrder(sortOrder);
    if (index < 0) return std::nullopt;
    selectedIndex = index;
    KeyboardControlSelectable entry = selectables[static_cast<size_t>(index)];
    SelectCurrentSelectable();
    return entry;
}

void KeyboardController::SelectCurrentSelectable() {
    if (selectables.empty()) return;
    // Clamping makes movement stop at both ends instead of wrapping: stepping back from index 0
    // gives -1, which becomes 0 again.
    selectedIndex = std::clamp(selectedIndex, 0, static_cast<int>(selectables.size()) - 1);
    // Copied, so the published entry stays valid even if a subscriber changes the list.
    KeyboardControlSelectable entry = selectables[static_cast<size_t>(selectedIndex)];
    engine::ui::Selectable* element = entry.selectable.get();
    // For a dead element the recorded order, row and focus stay as they were, but selectedIndex
    // has already moved, so another step by index goes on past it.
    if (!element) return;
    selectedSortOrder = entry.sortOrder;
    selectedRow = entry.sortOrder >= 0 ? 1 : 0;
    element->Select();
    onKeyboardControlButtonSelected.Publish(entry);
}

void KeyboardController::ReSelectButton() {
    if (selectWithSortOrder) {
        SelectSelectableWithSortOrder(selectedSortOrder);
    } else {
        SelectCurrentSelectable();
    }
}

void KeyboardController::OnCreated() {
    if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
        std::vector<KeyboardController*> controllers = scenes->FindAll<KeyboardController>(false);
        bool otherEnabled = std::any_of(controllers.begin(), controllers.end(),
                                        [this](KeyboardController* c) { return c != this && c->enabled(); });
        // A second enabled controller would react to the same keys; this is reported, yet the
        // controller carries on.
        if (controllers.size() > 1 && otherEnabled) engine::LogError(kMultipleControllersError);
    }
    ReSelectButton();
}

bool KeyboardController::TakeOverrideKey() {
    struct Override {
        bool down;
        const engine::Ref<engine::ui::Button>& button;
    };
    // The order of this table is the priority when several keys go down in one frame. Only the
    // first usable button is clicked, and a key whose button is unset or not interactable is left
    // for normal movement.
    const Override overrides[] = {
        {Down(KeyCode::UpArrow), onUpArrowButton},
        {Down(KeyCode::DownArrow), onDownArrowButton},
        {Down(KeyCode::LeftArrow), onLeftArrowButton},
        {Down(KeyCode::RightArrow), onRightArrowButton},
        {Down(KeyCode::Return) || Down(KeyCode::JoystickButton0), onEnterButton},
        {Down(KeyCode::Escape), onEscapeButton},
    };
    for (const Override& entry : overrides) {
        engine::ui::Button* button = entry.button.get();
        if (!entry.down || !button || !button->interactable()) continue;
        button->onClick.Invoke();
        return true;
    }
    return false;
}

void KeyboardController::OnFrame() {
    // A key that clicked an override button must not also move the focus in the same frame.
    if (TakeOverrideKey()) return;
    bool up = Down(KeyCode::UpArrow);
    bool down = Down(KeyCode::DownArrow);
    bool left = Down(KeyCode::LeftArrow);
    bool right = Down(KeyCode::RightArrow);
    bool vertical = up || down;
    bool horizontal = left || right;
    if (!vertical && !horizontal) return;
    if (selectables.empty()) {
        if (!emptyReported_) {
            engine::LogWarning("KeyboardController on " + gameObject().GetSceneObjectPath() +
                               " has no selectables; arrow keys do nothing");
            emptyReported_ = true;
        }
        return;
    }
    // Down and right go forward, up and left go back. Down outranks everything, and right outranks
    // up.
    int direction = down ? 1 : (right ? 1 : -1);
    if (selectWithSortOrder) {
        MoveBySortOrder(direction, vertical);
    } else if (horizontal) {
        selectedIndex += direction;
        SelectCurrentSelectable();
    } else {
        MoveByRow(up, down);
    }
}

void KeyboardController::MoveBySortOrder(int direction, bool vertical) {
    // From order -1, the last header position, a step is always 1, so moving forward aims at 0,
    // where main content starts. Deltas below 1 count as 1.
    int step = selectedSortOrder == -1 ? 1 : std::max(1, vertical ? verticalButtonDelta : horizontalButtonDelta);
    selectedSortOrder += direction * step;
    // If no entry has the target order, focus moves to the neighbour in the list. With orders 0,
    // 1, 2 and a delta of 3, going down from 1 aims at 4, finds nothing and lands on 2.
    if (!SelectSelectableWithSortOrder(selectedSortOrder)) {
        selectedIndex += direction;
        SelectCurrentSelectable();
    }
    int index = std::clamp(selectedIndex, 0, static_cast<int>(selectables.size()) - 1);
    // The target order may belong to no entry, so it is replaced by the order of the entry
    // reached; otherwise the next step would start from a gap.
    selectedSortOrder = selectables[static_cast<size_t>(index)].sortOrder;
}

void KeyboardController::MoveByRow(bool up, bool down) {
    // Headers form a row of their own only when there are at least two; with fewer, up and down
    // just step through the list.
    bool hasHeaderRow = headerSelectables.size() >= 2;
    if (up) {
        if (!hasHeaderRow || selectedRow == 0) {
            selectedIndex -= 1;
            SelectCurrentSelectable();
        } else {
            // Remembers where to return to: leaving main content at order 4 goes to the first
            // registered header, and down from the header row comes back to 4.
            lastSelectedMainContentSortOrder = selectedSortOrder;
            selectedRow -= 1;
            SelectSelectableWithSortOrder(headerSelectables.front().sortOrder);
        }
    }
    if (down) {
        if (!hasHeaderRow || selectedRow != 0) {
            selectedIndex += 1;
            SelectCurrentSelectable();
        } else {
            selectedRow = 1;
            SelectSelectableWithSortOrder(lastSelectedMainContentSortOrder);
        }
    }
}
