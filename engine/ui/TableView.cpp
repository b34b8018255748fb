/*
 * Shows a list of shared rows as a grid of child objects, without ever reordering the list itself.
 * Sorting only permutes order_, which maps displayed positions to list indices, and selection,
 * clicks and cell lookups go through that mapping. Setters change state alone: the objects on
 * screen stay as they were until Redraw destroys and rebuilds them. Set the row type before the
 * columns, since column names are checked against it.
 */
#include "engine/ui/TableView.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <numeric>

namespace engine::ui {

void TableView::SetRowType(TableRowType type) {
    rowType_ = std::move(type);
    // Passes a copy because SetColumns clears columns_ before reading its argument; handing it
    // columns_ itself would lose every column. Columns the new type lacks are dropped here.
    SetColumns(std::vector<std::string>(columns_));
}

// A dropped name moves the later columns one place left, and kinds set for a single column go by
// the resulting position.
void TableView::SetColumns(const std::vector<std::string>& members) {
    columns_.clear();
    for (const std::string& name : members) {
        if (rowType_.Find(name)) {
            columns_.push_back(name);
        } else {
            LogWarning("TableView \"" + gameObject().name() + "\": the row type has no member \"" + name + "\"");
        }
    }
}

void TableView::SetRows(std::vector<TableRow> rows) {
    rows_ = std::move(rows);
    // The selection is a displayed position, so it would point at an unrelated row of the new
    // list.
    selected_.reset();
    ApplySort();
}

// Starts from list order, which is also the result when there is no sort column or the row type no
// longer has it. Values 2, 1, 2 give order_ 1, 0, 2 ascending.
void TableView::ApplySort() {
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), 0);
    const TableMember* member = sortColumn_ ? rowType_.Find(*sortColumn_) : nullptr;
    if (!member || !member->compare) return;
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = member->compare(rows_[a], rows_[b]);
        // Descending tests c > 0 instead of reversing the result, so equal rows still keep list
        // order: 2, 1, 2 gives 0, 2, 1.
        return sortAscending_ ? c < 0 : c > 0;
    });
}

void TableView::SortBy(const std::string& member, bool ascending) {
    const TableMember* found = rowType_.Find(member);
    // An unknown name or a method leaves the current sort and selection untouched.
    if (!found || found->isMethod()) return;
    sortColumn_ = member;
    sortAscending_ = ascending;
    selected_.reset();
    ApplySort();
}

void TableView::ClearSort() {
    sortColumn_.reset();
    ApplySort();
}

std::vector<TableRow> TableView::displayedElements() const {
    std::vector<TableRow> out;
    out.reserve(order_.size());
    for (int index : order_) out.push_back(rows_[index]);
    return out;
}

// Inverse of ListIndexOf, by linear search: with order_ 1, 0, 2, list index 0 is displayed at 1.
int TableView::DisplayedIndexOf(int index) const {
    const auto found = std::find(order_.begin(), order_.end(), index);
    return found == order_.end() ? -1 : static_cast<int>(found - order_.begin());
}

int TableView::ListIndexOf(int displayed) const {
    return displayed >= 0 && displayed < static_cast<int>(order_.size()) ? order_[displayed] : -1;
}

// Selects silently, unlike ClickRow. An out-of-range position keeps the earlier selection; use
// ClearSelection to drop it.
void TableView::SetSelectedRow(int displayed) {
    if (ListIndexOf(displayed) < 0) return;
    selected_ = displayed;
}

void TableView::ClickRow(int displayed) {
    if (ListIndexOf(displayed) < 0) return;
    selected_ = displayed;
    onRowSelected.Invoke(displayed);
}

std::string TableView::CellText(int displayed, const std::string& name) const {
    const int index = ListIndexOf(displayed);
    const TableMember* member = rowType_.Find(name);
    // Methods made by TableMember::Method have no text function, which is how they come out empty.
    if (index < 0 || !member || !member->text) return {};
    return member->text(rows_[index]);
}

void TableView::InvokeCell(int displayed, const std::string& name) {
    const int index = ListIndexOf(displayed);
    const TableMember* member = rowType_.Find(name);
    if (index < 0 || !member || !member->invoke) return;
    member->invoke(rows_[index]);
}

const TableView::CellKind* TableView::KindFor(const TableMember& member) const {
    const CellKind* best = nullptr;
    int bestPriority = 0;
    for (const CellKind& kind : cellKinds_) {
        if (!kind.probe->IsCompatibleWithMember(member)) continue;
        const int priority = kind.probe->GetPriority(member);
        // The strict comparison lets the kind registered first win a tie: priorities 2, 5, 5 pick
        // the second.
        if (!best || priority > bestPriority) {
            best = &kind;
            bestPriority = priority;
        }
    }
    // Built-in cells count as priority 0, so a custom kind must exceed that to replace them; null
    // means use the built-in cell. The pointer leads into cellKinds_ and must not be kept across
    // AddCellKind.
    return best && bestPriority > 0 ? best : nullptr;
}

// A kind set for this column wins on compatibility alone, without being asked its priority. If it
// doesn't fit the member, the registered kinds compete as usual.
const TableView::CellKind* TableView::KindFor(size_t column, const TableMember& member) const {
    auto chosen = columnKinds_.find(column);
    if (chosen != columnKinds_.end() && chosen->second.probe->IsCompatibleWithMember(member)) return &chosen->second;
    return KindFor(member);
}

std::vector<GameObject*> TableView::rowObjects() const {
    std::vector<GameObject*> out;
    for (const auto& row : rowObjects_) {
        // Empty refs are skipped, so the result can be shorter than the displayed rows and its
        // indices may then differ from displayed positions.
        if (row) out.push_back(row.get());
    }
    return out;
}

// Columns share the row's width equally through anchors: column 1 of 4 spans 0.25 to 0.5. Zero
// size delta and position make the cell fill exactly that share, also when the row is resized.
GameObject& TableView::MakeCell(GameObject& rowObject, int column, const std::string& name) {
    const float share = columns_.empty() ? 1.0f : 1.0f / static_cast<float>(columns_.size());
    GameObject& cell = GameObject::Create(name, &rowObject);
    RectTransform& rect = RectTransform::Of(cell);
    rect.SetAnchorMin({share * static_cast<float>(column), 0.0f});
    rect.SetAnchorMax({share * static_cast<float>(column + 1), 1.0f});
    rect.SetSizeDelta(glm::vec2(0.0f));
    rect.SetAnchoredPosition(glm::vec2(0.0f));
    return cell;
}

void TableView::Redraw() {
    if (GameObject* header = header_.get()) Destroy(header);
    for (const auto& row : rowObjects_) {
        if (row) Destroy(row.get());
    }
    rowObjects_.clear();
    RectTransform::Of(gameObject());

    auto makeRow = [&](const std::string& name, int line) -> GameObject& {
        GameObject& row = GameObject::Create(name, &gameObject());
        RectTransform& rect = RectTransform::Of(row);
        rect.SetAnchorMin({0.0f, 1.0f});
        rect.SetAnchorMax({1.0f, 1.0f});
        rect.SetPivot({0.5f, 1.0f});
        rect.SetSizeDelta({0.0f, rowHeight_});
        rect.SetAnchoredPosition({0.0f, -rowHeight_ * static_cast<float>(line)});
        return row;
    };
    auto label = [&](GameObject& cell, const std::string& text) {
        GameObject& object = GameObject::Create("Text", &cell);
        RectTransform& rect = RectTransform::Of(object);
        rect.SetAnchorMin(glm::vec2(0.0f));
        rect.SetAnchorMax(glm::vec2(1.0f));
        rect.SetSizeDelta(glm::vec2(0.0f));
        auto& t = object.AddComponent<Text>();
        // Row data is shown literally, so a value containing a link tag isn't parsed as one.
        t.SetRichText(false);
        t.SetEnableWordWrapping(false);
        t.SetFont(fontName_);
        t.SetFontSize(fontSize_);
        t.SetColor({0.0f, 0.0f, 0.0f, 1.0f});
        t.SetAlignment(UiTextAlignment::Left);
        t.SetText(text);
        // Lets presses on the letters reach the button behind them.
        t.SetRaycastTarget(false);
    };

    GameObject& header = makeRow("Header", 0);
    header_ = &header;
    for (size_t c = 0; c < columns_.size(); ++c) {
        // Copied because the click handler keeps the name, while columns_ can be replaced before
        // the press.
        const std::string name = columns_[c];
        GameObject& cell = MakeCell(header, static_cast<int>(c), name);
        cell.AddComponent<Image>().SetColor({0.85f, 0.85f, 0.85f, 1.0f});
        cell.AddComponent<Button>().onClick.Add(
            [this, name] {
                // Ascending only flips when this column is already sorted ascending; a new column,
                // or one sorted descending, becomes ascending.
                SortBy(name, !(sortColumn_ == name && sortAscending_));
                Redraw();
            },
            this);
        label(cell, name);
    }

    for (size_t displayed = 0; displayed < order_.size(); ++displayed) {
        const TableRow& row = rows_[order_[displayed]];
        GameObject& rowObject = makeRow("Row " + std::to_string(displayed), static_cast<int>(displayed) + 1);
        rowObject.AddComponent<Image>().SetColor(selected_ == static_cast<int>(displayed) ? glm::vec4(0.8f, 0.9f, 1.0f, 1.0f)
                                                                                            : glm::vec4(1.0f));
        const int position = static_cast<int>(displayed);
        // The button remembers a displayed position, not a row, so Redraw must follow a change of
        // order for clicks to match what is shown.
        rowObject.AddComponent<Button>().onClick.Add([this, position] { ClickRow(position); }, this);
        for (size_t c = 0; c < columns_.size(); ++c) {
            // Never null: SetColumns keeps only names the row type has, and SetRowType filters
            // them again.
            const TableMember* member = rowType_.Find(columns_[c]);
            GameObject& cell = MakeCell(rowObject, static_cast<int>(c), member->name);
            if (const CellKind* kind = KindFor(c, *member)) {
                TableCell& custom = kind->create(cell);
                // Bind comes first because UpdateContent reads the row and member it sets.
                custom.Bind(row, *member);
                custom.UpdateContent();
            } else if (member->isMethod()) {
                cell.AddComponent<Image>();
                TableRow bound = row;
                // The handler holds its own copies of the function and the shared row, so it still
                // works on this row if the list or row type is replaced before the press.
                cell.AddComponent<Button>().onClick.Add([call = member->invoke, bound] { call(bound); }, this);
                label(cell, member->name);
            } else {
                // Value members need a text function here; calling an empty std::function throws.
                label(cell, member->text(row));
            }
        }
        rowObjects_.emplace_back(&rowObject);
    }
}

}  // namespace engine::ui
