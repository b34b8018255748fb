/*
 * Passes selections and copies from a table control to subscribers, translating between displayed
 * and bound-list positions. Each method does nothing useful without a table, so the wrapper
 * tolerates an unset one.
 */
#include "tools/admin/AdminTableView.h"

namespace Fizzmoor::Common {

void AdminTableView::OnStarted() {
    if (!table) return;
    engine::Ref<AdminTableView> self(this);
    // Owned by this component, so a destroyed wrapper is never called.
    rowSelected_ = table->onRowSelected.Set(this, [self](int row) {
        if (AdminTableView* view = self.get()) view->HandleOnRowSelected(row);
    });
}

void AdminTableView::HandleOnRowSelected(int32_t row) {
    if (!table) return;
    const int index = table->ListIndexOf(row);
    if (index < 0) return;
    onSelectRow.Publish(index);
}

int32_t AdminTableView::DatasetIndexToSortedTableIndex(int32_t index) const {
    return table ? table->DisplayedIndexOf(index) : -1;
}

void AdminTableView::UpdateContent() {
    if (!table) return;
    // Without a rowSource the control is bound to an empty list, which clears it.
    table->SetRows(rowSource ? rowSource() : std::vector<engine::ui::TableRow>{});
    table->Redraw();
}

void AdminTableView::SetSelectedRow(int32_t index) {
    if (!table) return;
    // Clearing comes first, so an index that is not displayed leaves no row selected rather than
    // the old one.
    table->ClearSelection();
    const int displayed = DatasetIndexToSortedTableIndex(index);
    if (displayed >= 0) table->SetSelectedRow(displayed);
}

void AdminTableView::CopyTable() {
    if (!table) return;
    onCopyTable.Publish(table->displayedElements());
}

}  // namespace Fizzmoor::Common
