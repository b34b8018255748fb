/*
 * Fills a list with cells and tracks which one is selected. RecreateAllCells clears the old cells,
 * asks the subclass for each new one and subscribes to its click with this controller as owner. A
 * click arrives in OnCellClicked and a call from code in SelectIndex; both end in SelectCell. The
 * owner tag lets RemoveAllCells and OnDestroyed take the subscriptions back from cells that are
 * still alive.
 */
#include "buildingblocks/beatkit/ListViewController.h"

#include "engine/base/Log.h"

#include <stdexcept>
#include <string>

namespace Rhythm {

ListCell* ListViewController::CreateCell() {
    engine::GameObject* holder = listHolder ? listHolder.get() : &gameObject();
    engine::GameObject& object = engine::Instantiate(cellTemplate, holder);
    auto* cell = object.GetComponent<ListCell>();
    if (!cell) {
        engine::LogError("ListViewController: the cell template \"" + cellTemplate.name + "\" of " + name() +
                         " has no ListCell");
        // The object was already instantiated, so it would stay in the scene as a stray if it were
        // not destroyed here.
        engine::Destroy(&object);
    }
    return cell;
}

void ListViewController::RecreateAllCells() {
    RemoveAllCells();
    for (int index = 0; index < NumOfCells(); ++index) {
        ListCell* cell = CreateCellForIndex(index);
        if (!cell) {
            engine::LogError("ListViewController: " + name() + " made no cell for index " + std::to_string(index));
            // Skipping shifts the rest down: if index 1 of 0..2 yields no cell, cells[1] is the
            // one made for index 2.
            continue;
        }
        cell->Clicked.Add([this](ListCell* clicked) { OnCellClicked(clicked); }, this);
        cells.emplace_back(cell);
    }
}

void ListViewController::RemoveAllCells() {
    for (const engine::Ref<ListCell>& cell : cells) {
        if (ListCell* alive = cell.get()) {
            alive->Clicked.RemoveOwner(this);
            engine::Destroy(&alive->gameObject());
        }
    }
    cells.clear();
}

void ListViewController::SelectIndex(int index) {
    if (index < 0 || index >= static_cast<int>(cells.size())) {
        throw std::out_of_range("ListViewController: index " + std::to_string(index) + " outside " +
                                std::to_string(cells.size()) + " cells");
    }
    SelectCell(cells[static_cast<size_t>(index)].get(), false);
}

void ListViewController::SelectCell(ListCell* cell, bool userClick) {
    for (const engine::Ref<ListCell>& each : cells) {
        if (ListCell* alive = each.get()) alive->SetSelected(false);
    }
    // A null cell leaves nothing selected, and OnDidCellSelect still runs with null.
    if (cell) cell->SetSelected(true);
    OnDidCellSelect(cell, userClick);
}

void ListViewController::OnDestroyed() {
    for (const engine::Ref<ListCell>& cell : cells) {
        if (ListCell* alive = cell.get()) alive->Clicked.RemoveOwner(this);
    }
}

}  // namespace Rhythm
