#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

// A row of a table: any record, shared with the owner's list.
using TableRow = std::shared_ptr<void>;

// One member of a row type that a table column can show: a value (field or property), read as
// text and compared for sorting, or a parameterless method, shown as a button that calls it.
struct TableMember {
    enum class Kind { Field, Property, Method };

    std::string name;
    Kind kind = Kind::Field;
    std::function<std::string(const TableRow&)> text;    // values
    std::function<int(const TableRow&, const TableRow&)> compare;  // values; <0, 0, >0
    std::function<void(const TableRow&)> invoke;         // methods

    bool isMethod() const { return kind == Kind::Method; }

    // A value member of rows of type `Row`: `read` gives something comparable with < and
    // `toText` its shown form.
    template <class Row, class Read, class ToText>
    static TableMember Value(std::string name, Kind kind, Read read, ToText toText) {
        TableMember member;
        member.name = std::move(name);
        member.kind = kind;
        member.text = [read, toText](const TableRow& row) { return toText(read(*static_cast<const Row*>(row.get()))); };
        member.compare = [read](const TableRow& a, const TableRow& b) {
            const auto& left = read(*static_cast<const Row*>(a.get()));
            const auto& right = read(*static_cast<const Row*>(b.get()));
            return left < right ? -1 : (right < left ? 1 : 0);
        };
        return member;
    }
    template <class Row, class Call>
    static TableMember Method(std::string name, Call call) {
        TableMember member;
        member.name = std::move(name);
        member.kind = Kind::Method;
        member.invoke = [call](const TableRow& row) { call(*static_cast<Row*>(row.get())); };
        return member;
    }
};

// The members of one row type, found by name.
struct TableRowType {
    std::vector<TableMember> members;
    const TableMember* Find(const std::string& name) const {
        for (const auto& member : members) {
            if (member.name == name) return &member;
        }
        return nullptr;
    }
};

}  // namespace engine::ui
