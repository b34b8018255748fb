/*
 * These tests bind a TableView to three shared rows and check sorting, selection, clicks and the
 * choice of cell kinds. A row type tells the table how to read, print or call each member of a
 * row, and columns refer to those members by name. The bound list keeps its order while sorting
 * changes only the displayed one, so it matters which of the two an index refers to. Custom cells
 * log what they draw into static lists, which a test clears before the redraw it wants to look at.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TableView.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {
namespace {

// The object behind one table row. The download method only counts its calls, which shows
// afterwards which row a button or InvokeCell reached.
struct ScoreRow {
    std::string user;
    double score = 0.0;
    std::string localId;
    int downloads = 0;
    void DownloadVideo() { ++downloads; }
};

// Describes ScoreRow to the table. A value member pairs a getter with a function that turns the
// value into cell text; a method member has only an action, and so gets a button and cannot be
// sorted by.
TableRowType ScoreRowType() {
    using Kind = TableMember::Kind;
    TableRowType type;
    type.members.push_back(TableMember::Value<ScoreRow>(
        "user", Kind::Field, [](const ScoreRow& r) { return r.user; }, [](const std::string& v) { return v; }));
    // The score is read as a number and printed without its fraction, so 90.0 shows as "90".
    type.members.push_back(TableMember::Value<ScoreRow>(
        "score", Kind::Field, [](const ScoreRow& r) { return r.score; },
        [](double v) { return std::to_string(static_cast<int>(v)); }));
    type.members.push_back(TableMember::Value<ScoreRow>(
        "localId", Kind::Property, [](const ScoreRow& r) { return r.localId; }, [](const std::string& v) { return v; }));
    type.members.push_back(TableMember::Method<ScoreRow>("DownloadVideo", [](ScoreRow& r) { r.DownloadVideo(); }));
    return type;
}

// A thumbnail cell for the local-id column, as a screen supplies.
class ThumbnailCell final : public TableCell {
public:
    // Static because the table creates the cells itself and the test holds no instance to ask. It
    // outlives a test, hence the clearing before use.
    static inline std::vector<std::string> shown;
    bool IsCompatibleWithMember(const TableMember& member) const override { return !member.isMethod(); }
    // The negative priority matters: the cell is compatible with every value member, but at -1 it
    // leaves the other columns to the default text cell.
    int GetPriority(const TableMember& member) const override { return member.name == "localId" ? 10 : -1; }
    void UpdateContent() override {
        gameObject().AddComponent<RawImage>();
        shown.push_back(ValueText());
    }
};

// A kind compatible with every value member at a high priority, like the admin tool's thumbnail
// cell: registered for all columns it would take them all over.
class EveryValueCell final : public TableCell {
public:
    static inline std::vector<std::string> shown;
    bool IsCompatibleWithMember(const TableMember& member) const override { return !member.isMethod(); }
    int GetPriority(const TableMember&) const override { return 10; }
    void UpdateContent() override {
        gameObject().AddComponent<RawImage>();
        // The member name is logged too, so a test can tell which column the cell was used for.
        shown.push_back(member()->name + "=" + ValueText());
    }
};

class TableViewTest : public UiFixture {
protected:
    TableViewTest() {
        system = &GameObject::Create("EventSystem").AddComponent<EventSystem>();
        GameObject& canvas = MakeCanvas();
        GameObject& object = MakeElement(canvas, "Sessions", {600, 300});  // top edge at y 150
        table = &object.AddComponent<TableView>();
        table->SetRowType(ScoreRowType());
        // The last name is not in the row type. The table leaves such a column out and logs it
        // instead of failing.
        table->SetColumns({"user", "score", "localId", "DownloadVideo", "missing"});
        // Two rows share the score 40 and the list is not in name order, so an unstable sort or a
        // mix-up of list and display order would show.
        for (auto [user, score, id] : {std::tuple{"cleo", 40.0, "c1"}, {"ann", 90.0, "a1"}, {"bo", 40.0, "b1"}}) {
            // The fixture and the table share each row, so changes made through the table can be
            // read from here.
            auto row = std::make_shared<ScoreRow>();
            row->user = user;
            row->score = score;
            row->localId = id;
            rows.push_back(row);
        }
        table->SetRows({rows.begin(), rows.end()});
        table->onRowSelected.Add([this](int displayed) { selections.push_back(displayed); });
    }

    std::vector<std::string> DisplayedUsers() const {
        std::vector<std::string> users;
        // The table's rows carry no type, so the cast relies on this fixture binding nothing but
        // ScoreRow objects.
        for (const TableRow& row : table->displayedElements()) users.push_back(static_cast<ScoreRow*>(row.get())->user);
        return users;
    }

    EventSystem* system = nullptr;
    TableView* table = nullptr;
    std::vector<std::shared_ptr<ScoreRow>> rows;
    std::vector<int> selections;
};

TEST_F(TableViewTest, SortingChangesTheDisplayedOrderStablyAndMapsPositionsBothWays) {
    EXPECT_EQ(table->columns(), (std::vector<std::string>{"user", "score", "localId", "DownloadVideo"}));
    EXPECT_TRUE(test.log().Contains("missing"));
    EXPECT_EQ(DisplayedUsers(), (std::vector<std::string>{"cleo", "ann", "bo"}));

    table->SortBy("score");
    EXPECT_EQ(DisplayedUsers(), (std::vector<std::string>{"cleo", "bo", "ann"})) << "equal scores keep list order";
    // Descending order is not the ascending one turned round: cleo still comes before bo, as ties
    // follow the list in both directions.
    table->SortBy("score", false);
    EXPECT_EQ(DisplayedUsers(), (std::vector<std::string>{"ann", "cleo", "bo"}));
    EXPECT_EQ(table->DisplayedIndexOf(1), 0) << "ann is second in the list, first on screen";
    // The displayed row 2 is bo, who is also third in the list. With three rows, position 3 is out
    // of range and gives -1.
    EXPECT_EQ(table->ListIndexOf(2), 2);
    EXPECT_EQ(table->ListIndexOf(3), -1);
    EXPECT_EQ(table->CellText(0, "score"), "90");
    EXPECT_EQ(table->elements()[0], rows[0]) << "the bound list keeps its order";

    // A request to sort by a method is ignored and the sort in force stays.
    table->SortBy("DownloadVideo");
    EXPECT_EQ(*table->sortColumn(), "score") << "methods do not sort";
    table->ClearSort();
    EXPECT_EQ(DisplayedUsers(), (std::vector<std::string>{"cleo", "ann", "bo"}));
}

TEST_F(TableViewTest, RedrawnCellsClickRowsSortByHeaderAndCallRowMethods) {
    table->AddCellKind<ThumbnailCell>();
    ThumbnailCell::shown.clear();
    // A newly added cell kind comes into use with this redraw, which draws the rows in displayed
    // order.
    table->Redraw();
    ASSERT_EQ(table->rowObjects().size(), 3u);
    EXPECT_EQ(ThumbnailCell::shown, (std::vector<std::string>{"c1", "a1", "b1"}));
    EXPECT_EQ(table->rowObjects()[0]->transform().Find("user/Text")->gameObject().GetComponent<Text>()->text(), "cleo");

    // Columns are 150 wide; rows 30 high below a header from y 150 (draw list) down.
    system->InjectClick({175, 600 - 150 - 60 - 15});  // user cell of the second displayed row
    test.RunFrames(1);
    EXPECT_EQ(selections, (std::vector<int>{1}));
    EXPECT_EQ(table->selectedRow(), 1);

    system->InjectClick({550, 600 - 150 - 90 - 15});  // download button of the third row
    test.RunFrames(1);
    EXPECT_EQ(rows[2]->downloads, 1);
    EXPECT_EQ(selections.size(), 1u) << "a cell button takes the click";

    system->InjectClick({250, 600 - 150 - 15});  // the "score" header
    test.RunFrames(2);
    EXPECT_EQ(DisplayedUsers(), (std::vector<std::string>{"cleo", "bo", "ann"}));
    system->InjectClick({250, 600 - 150 - 15});
    test.RunFrames(2);
    EXPECT_EQ(DisplayedUsers(), (std::vector<std::string>{"ann", "cleo", "bo"})) << "a second press reverses";
    ASSERT_EQ(table->rowObjects().size(), 3u) << "the old rows are gone after the redraw";
    // The row index is a displayed one: after the descending sort row 0 is ann, who is rows[1] in
    // the bound list.
    table->InvokeCell(0, "DownloadVideo");
    EXPECT_EQ(rows[1]->downloads, 1);

    table->SetSelectedRow(2);
    EXPECT_EQ(table->selectedRow(), 2);
    table->ClearSelection();
    EXPECT_FALSE(table->selectedRow().has_value());
}

TEST_F(TableViewTest, AColumnsOwnCellKindServesOnlyThatColumn) {
    // The local id twice: first as a picture, then as text.
    table->SetColumns({"localId", "user", "localId", "DownloadVideo"});
    // A cell kind is set by column position, not by member name, which is what lets the two
    // local-id columns differ.
    table->SetColumnCellKind<EveryValueCell>(0);
    table->SetColumnCellKind<EveryValueCell>(3);  // not compatible with a method: the button stays
    EveryValueCell::shown.clear();
    table->Redraw();
    EXPECT_EQ(EveryValueCell::shown, (std::vector<std::string>{"localId=c1", "localId=a1", "localId=b1"}));
    GameObject& first = *table->rowObjects()[0];
    // The cells are children of the row object in column order, so the index here is the column
    // index.
    const auto& cells = first.transform().children();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_NE(cells[0]->gameObject().GetComponent<EveryValueCell>(), nullptr);
    EXPECT_EQ(cells[1]->gameObject().GetComponent<EveryValueCell>(), nullptr);
    EXPECT_EQ(cells[1]->Find("Text")->gameObject().GetComponent<Text>()->text(), "cleo");
    EXPECT_EQ(cells[2]->gameObject().GetComponent<EveryValueCell>(), nullptr);
    EXPECT_EQ(cells[2]->Find("Text")->gameObject().GetComponent<Text>()->text(), "c1");
    EXPECT_NE(cells[3]->gameObject().GetComponent<Button>(), nullptr);
    table->InvokeCell(0, "DownloadVideo");
    EXPECT_EQ(rows[0]->downloads, 1);

    // A column's kind goes before the registered ones; without it the registered kind decides again.
    table->AddCellKind<ThumbnailCell>();
    ThumbnailCell::shown.clear();
    EveryValueCell::shown.clear();
    table->Redraw();
    // The first column keeps its own kind although the registered one also fits it at the same
    // priority. Each kind therefore draws one column of three rows.
    EXPECT_EQ(EveryValueCell::shown.size(), 3u);
    EXPECT_EQ(ThumbnailCell::shown, (std::vector<std::string>{"c1", "a1", "b1"})) << "the third column's registered kind";
    table->ClearColumnCellKind(0);
    EveryValueCell::shown.clear();
    ThumbnailCell::shown.clear();
    table->Redraw();
    EXPECT_TRUE(EveryValueCell::shown.empty());
    // With the column's own kind gone, both local-id columns use the registered one: 2 × 3 = 6
    // cells.
    EXPECT_EQ(ThumbnailCell::shown.size(), 6u);
}

}  // namespace
}  // namespace engine::ui
