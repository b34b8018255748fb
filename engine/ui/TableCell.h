#pragma once

#include "engine/core/Component.h"
#include "engine/ui/TableMember.h"

namespace engine::ui {

// A custom cell kind of TableView: a component on a cell object, chosen for a column when it is
// compatible with the column's member and has the highest priority among the kinds that are
// (built-in text and button cells have priority 0). The table sets `row` and `member` and then
// calls UpdateContent on every redraw. Compatibility and priority are asked of a probe instance
// that is not on any object: they must not touch the scene.
class TableCell : public Component {
public:
    virtual bool IsCompatibleWithMember(const TableMember& member) const = 0;
    virtual int GetPriority(const TableMember& member) const = 0;
    virtual void UpdateContent() = 0;

    const TableRow& row() const { return row_; }
    // The bound member (a copy, so it outlives changes to the table's row type); null when unbound.
    const TableMember* member() const { return bound_ ? &member_ : nullptr; }
    void Bind(TableRow row, const TableMember& member) {
        row_ = std::move(row);
        member_ = member;
        bound_ = true;
    }
    // The bound member's value as text; empty when unbound or a method.
    std::string ValueText() const { return bound_ && member_.text && row_ ? member_.text(row_) : std::string(); }

private:
    TableRow row_;
    TableMember member_;
    bool bound_ = false;
};

}  // namespace engine::ui
