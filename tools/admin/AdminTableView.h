#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/TableView.h"
#include "foundation/messaging/AsyncMessageBroker.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Fizzmoor::Common {

// Wraps one table control of the admin screen: turns displayed positions into positions of the
// bound list and back, and publishes copies in displayed order. Main thread.
class AdminTableView : public engine::Component {
public:
    engine::Ref<engine::ui::TableView> table;
    // The rows the control is bound to (scene data: one of the view's table sources).
    std::function<std::vector<engine::ui::TableRow>()> rowSource;
    // A selected row, as its position in the bound list.
    AsyncMessageBroker<int32_t> onSelectRow;
    // A copy was asked for: the rows in displayed order.
    AsyncMessageBroker<std::vector<engine::ui::TableRow>> onCopyTable;

    void OnStarted() override;
    // `row` is a displayed position; rows outside the list are ignored.
    void HandleOnRowSelected(int32_t row);
    // -1 when `index` is outside the list.
    int32_t DatasetIndexToSortedTableIndex(int32_t index) const;
    // Rebinds the control to rowSource and redraws it.
    void UpdateContent();
    // `index` is a position in the bound list.
    void SetSelectedRow(int32_t index);
    void CopyTable();

private:
    engine::EventHandle rowSelected_ = 0;
};

}  // namespace Fizzmoor::Common
