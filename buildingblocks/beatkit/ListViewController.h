#pragma once

#include "buildingblocks/beatkit/ListCell.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Rhythm {

// A list view that builds its cells from a template and keeps one selected. A subclass says how
// many cells there are and makes each (usually with CreateCell, then filling it in); a tap on a
// cell selects it. Main thread.
class ListViewController : public engine::Component {
public:
    // Where cells are created.
    engine::Ref<engine::GameObject> listHolder;
    // One cell; its root carries a ListCell.
    engine::Prefab cellTemplate;
    std::vector<engine::Ref<ListCell>> cells;

    virtual int NumOfCells() = 0;
    virtual ListCell* CreateCellForIndex(int index) = 0;
    // After every selection; `userClick` when the player tapped the cell.
    virtual void OnDidCellSelect(ListCell* cell, bool userClick) {
        (void)cell;
        (void)userClick;
    }

    // A new cell object from the template under listHolder (this object when not set); null, with
    // a logged error, when the template's root has no ListCell.
    ListCell* CreateCell();
    // Removes every cell, then creates cells 0 .. NumOfCells() - 1 (asked again at every step).
    void RecreateAllCells();
    // Destroys every cell's object and empties the list.
    void RemoveAllCells();
    // Selects cells[index] without a user click; std::out_of_range outside the list.
    void SelectIndex(int index);
    // Clears every cell's flag, sets this one's, then OnDidCellSelect.
    void SelectCell(ListCell* cell, bool userClick);

    void OnDestroyed() override;

private:
    void OnCellClicked(ListCell* cell) { SelectCell(cell, true); }
};

}  // namespace Rhythm
