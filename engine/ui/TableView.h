#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/TableCell.h"
#include "engine/ui/TableMember.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::ui {

// A table control: bound to a list of rows of one row type, one column per configured member.
// Rows can be sorted by a column (stable, so equal values keep list order), so the displayed
// order may differ from the list's. Redraw builds the cells as child objects: a header row of
// buttons that sort by their column (a second press reverses), then one row per element, each a
// button that selects it; value members show as text, methods as a button calling the method,
// and a registered cell kind replaces either where it is compatible. Row positions in events
// and selection are displayed positions. Main-thread type.
class TableView : public Component {
public:
    // A row was pressed; the argument is its displayed position.
    Event<int> onRowSelected;

    void SetRowType(TableRowType type);
    const TableRowType& rowType() const { return rowType_; }
    // Member names; unknown names are logged and left out.
    void SetColumns(const std::vector<std::string>& members);
    const std::vector<std::string>& columns() const { return columns_; }
    void SetRows(std::vector<TableRow> rows);
    // The bound list, in list order.
    const std::vector<TableRow>& elements() const { return rows_; }
    // The same rows in displayed order.
    std::vector<TableRow> displayedElements() const;
    // Displayed position of the list element at `index`, or -1.
    int DisplayedIndexOf(int index) const;
    // List position of the element displayed at `displayed`, or -1.
    int ListIndexOf(int displayed) const;

    void SortBy(const std::string& member, bool ascending = true);
    void ClearSort();
    const std::optional<std::string>& sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortAscending_; }

    std::optional<int> selectedRow() const { return selected_; }
    void SetSelectedRow(int displayed);
    void ClearSelection() { selected_.reset(); }
    // As a press on the displayed row: selects it and raises onRowSelected.
    void ClickRow(int displayed);
    // Text of a value cell; empty for methods and out-of-range positions.
    std::string CellText(int displayed, const std::string& member) const;
    // Calls a method member on a displayed row, as its button does.
    void InvokeCell(int displayed, const std::string& member);

    float rowHeight() const { return rowHeight_; }
    void SetRowHeight(float value) { rowHeight_ = value; }
    std::string fontName() const { return fontName_; }
    void SetFontName(std::string value) { fontName_ = std::move(value); }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float value) { fontSize_ = value; }

    template <class T>
    void AddCellKind() {
        static_assert(std::is_base_of_v<TableCell, T>, "cell kinds derive from TableCell");
        cellKinds_.push_back({std::make_unique<T>(), [](GameObject& object) -> TableCell& { return object.AddComponent<T>(); }});
    }

    // A cell kind for one column only (its position in columns()): it replaces the registered
    // kinds there when it is compatible with the column's member; other columns keep theirs. A
    // member may stand in two columns, so one can show it as text and another through this kind.
    template <class T>
    void SetColumnCellKind(size_t column) {
        static_assert(std::is_base_of_v<TableCell, T>, "cell kinds derive from TableCell");
        columnKinds_[column] = {std::make_unique<T>(), [](GameObject& object) -> TableCell& { return object.AddComponent<T>(); }};
    }
    void ClearColumnCellKind(size_t column) { columnKinds_.erase(column); }

    // Rebuilds the cell objects from the rows, the columns and the order.
    void Redraw();
    // Cell objects of the last redraw: the header row, then the rows in displayed order.
    GameObject* headerObject() const { return header_.get(); }
    std::vector<GameObject*> rowObjects() const;

private:
    struct CellKind {
        std::unique_ptr<TableCell> probe;
        std::function<TableCell&(GameObject&)> create;
    };
    void ApplySort();
    const CellKind* KindFor(const TableMember& member) const;
    const CellKind* KindFor(size_t column, const TableMember& member) const;
    GameObject& MakeCell(GameObject& rowObject, int column, const std::string& name);

    TableRowType rowType_;
    std::vector<std::string> columns_;
    std::vector<TableRow> rows_;
    std::vector<int> order_;  // displayed position -> list index
    std::optional<std::string> sortColumn_;
    bool sortAscending_ = true;
    std::optional<int> selected_;
    float rowHeight_ = 30.0f;
    std::string fontName_;
    float fontSize_ = 16.0f;
    std::vector<CellKind> cellKinds_;
    std::map<size_t, CellKind> columnKinds_;
    Ref<GameObject> header_;
    std::vector<Ref<GameObject>> rowObjects_;
};

}  // namespace engine::ui
