/*
 * Ties the admin screen's widgets to a shared view model, in both directions. Model values flow
 * into the widgets through subscriptions, while dropdown and text edits are written into the model
 * and button taps, row selections, copies and video taps are republished on its brokers, where
 * other code does the work. Dropdown choices are matched back by their text, so the lists filled
 * at start must stay in step with the handlers that read them. The view itself keeps only screen
 * state: the table and video grid on show, the table to go back to, and which search the shared
 * import popup serves.
 */
#include "tools/admin/AdminUIView.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "foundation/logging/Logger.h"
#include "tools/admin/DateRangeMethods.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace Fizzmoor::Common {

namespace {

// Casts each row with no runtime check, so Row must be the type the table really holds. Order and
// count are kept, and the results share ownership with the input.
template <class Row>
std::vector<std::shared_ptr<Row>> RowsOf(const std::vector<engine::ui::TableRow>& rows) {
    std::vector<std::shared_ptr<Row>> typed;
    typed.reserve(rows.size());
    for (const auto& row : rows) typed.push_back(std::static_pointer_cast<Row>(row));
    return typed;
}

}  // namespace

void AdminUIView::OnStarted() {
    View::OnStarted();
    SetupView();
}

void AdminUIView::OnFrame() {
    View::OnFrame();
    // With no active table the keyboard is not read, and the model's flag keeps its last value.
    if (pModel && activeTable) {
        pModel->isOptionKeyPressed = engine::Input::Key(engine::KeyCode::LeftAlt) || engine::Input::Key(engine::KeyCode::RightAlt);
    }
}

// Each call with a non-null model adds a full set of subscriptions, which last until the view's
// destroy token is cancelled.
void AdminUIView::SetModel(std::shared_ptr<AdminUIViewModel> value) {
    pModel = std::move(value);
    if (pModel) SetupBinding();
}

// Passing the grid already on show still resets both grids; null leaves both hidden.
void AdminUIView::SetActiveVieoView(VideoGridView* value) {
    pActiveVieoView = value;
    UpdateVideoViews();
}

// Unassigned grids are skipped, so callers need no null checks. The pointers do not own the
// widgets and are meant for immediate use.
std::vector<VideoGridView*> AdminUIView::VideoViews() const {
    std::vector<VideoGridView*> views;
    for (const auto& view : {videoSingleView, videoGridView}) {
        if (view) views.push_back(view.get());
    }
    return views;
}

std::vector<AdminTableView*> AdminUIView::DataTables() const {
    std::vector<AdminTableView*> tables;
    for (const auto& table : {topSessionsTableView, recentSessionsTableView, engagedUsersTableView, userRecordingStatsTableView}) {
        if (table) tables.push_back(table.get());
    }
    return tables;
}

// The four source getters return the list by value, so changing the result's length or order
// leaves the model's list alone. Without a model they give an empty list.
AdminUIViewModel::SessionRows AdminUIView::topSessionsTableSource() const {
    return pModel ? pModel->topSessionsTableSource : AdminUIViewModel::SessionRows{};
}
AdminUIViewModel::SessionRows AdminUIView::recentSessionsTableSource() const {
    return pModel ? pModel->recentSessionsTableSource : AdminUIViewModel::SessionRows{};
}
AdminUIViewModel::StatsRows AdminUIView::engagedUsersTableSource() const {
    return pModel ? pModel->engagedUsersTableSource : AdminUIViewModel::StatsRows{};
}
AdminUIViewModel::StatsRows AdminUIView::userRecordingStatsTableSource() const {
    return pModel ? pModel->userRecordingStatsTableSource : AdminUIViewModel::StatsRows{};
}

// Needs a non-null pModel, which SetModel checks. Widget handlers hold the model weakly, so a
// subscription does not keep it alive, and a message that arrives after its release is dropped.
// Handlers that touch the view look it up again through self each time.
void AdminUIView::SetupBinding() {
    const engine::CancellationToken token = destroyCancellationToken();
    engine::Ref<AdminUIView> self(this);
    std::weak_ptr<AdminUIViewModel> weakModel = pModel;
    if (inputUserId) {
        pModel->inputUserId.Subscribe([self](const std::string& text) {
            // Setting the text with notification would send the same value back through the
            // field's change handler into the model.
            if (AdminUIView* view = self.get(); view && view->inputUserId) view->inputUserId->SetTextWithoutNotify(text);
        }).AddTo(token);
    }
    if (messagePanelText) {
        pModel->messagePanelText.Subscribe([self](const std::string& text) {
            if (AdminUIView* view = self.get(); view && view->messagePanelText) view->messagePanelText->SetText(text);
        }).AddTo(token);
    }
    // The member pointers pick which of the model's brokers a table feeds. This lambda captures by
    // reference because it runs only inside this function; the handlers it registers outlive the
    // call and so capture by value.
    auto bindSessions = [&](AdminTableView* table, AsyncMessageBroker<int32_t> AdminUIViewModel::*select,
                            AsyncMessageBroker<AdminUIViewModel::SessionRows> AdminUIViewModel::*copy) {
        if (!table) return;
        table->onSelectRow.Subscribe([weakModel, select](const int32_t& index) {
            if (auto model = weakModel.lock()) ((*model).*select).Publish(index);
        }, token);
        table->onCopyTable.Subscribe([weakModel, copy](const std::vector<engine::ui::TableRow>& rows) {
            if (auto model = weakModel.lock()) ((*model).*copy).Publish(RowsOf<SessionTableRow>(rows));
        }, token);
    };
    auto bindStats = [&](AdminTableView* table, AsyncMessageBroker<int32_t> AdminUIViewModel::*select,
                         AsyncMessageBroker<AdminUIViewModel::StatsRows> AdminUIViewModel::*copy) {
        if (!table) return;
        table->onSelectRow.Subscribe([weakModel, select](const int32_t& index) {
            if (auto model = weakModel.lock()) ((*model).*select).Publish(index);
        }, token);
        table->onCopyTable.Subscribe([weakModel, copy](const std::vector<engine::ui::TableRow>& rows) {
            if (auto model = weakModel.lock()) ((*model).*copy).Publish(RowsOf<UserRecordingStatsTableRow>(rows));
        }, token);
    };
    // Choose the helper by the table's row type: both accept any AdminTableView, so the compiler
    // would not notice a statistics table bound as a sessions table, and the copy handler would
    // then cast its rows wrongly.
    bindSessions(topSessionsTableView.get(), &AdminUIViewModel::onSelectTopSessionsTableRow, &AdminUIViewModel::onCopyTopSessionsTable);
    bindSessions(recentSessionsTableView.get(), &AdminUIViewModel::onSelectRecentSessionsTableRow,
                 &AdminUIViewModel::onCopyRecentSessionsTable);
    bindStats(engagedUsersTableView.get(), &AdminUIViewModel::onSelectEngagedUsersTableRow, &AdminUIViewModel::onCopyEngagedUsersTable);
    bindStats(userRecordingStatsTableView.get(), &AdminUIViewModel::onSelectUserRecordingStatsTableRow,
              &AdminUIViewModel::onCopyUserRecordingStatsTable);
    // Both grids publish to the same two brokers, so the receiver gets the video but not which
    // grid it came from.
    for (VideoGridView* videos : VideoViews()) {
        videos->onTapShareVideo.Subscribe([weakModel](const VideoGridView::VideoModel& video) {
            if (auto model = weakModel.lock()) model->onTapShareVideo.Publish(video);
        }, token);
        videos->onTapDownloadVideo.Subscribe([weakModel](const VideoGridView::VideoModel& video) {
            if (auto model = weakModel.lock()) model->onTapDownloadVideo.Publish(video);
        }, token);
    }
    if (importPopup) {
        importPopup->onTapImportButton.Subscribe([self](const std::vector<std::string>& ids) {
            if (AdminUIView* view = self.get()) {
                // The ids arrive by reference, so they are passed on before closing the popup,
                // which calls Clear on it.
                view->ImportDataFromPopup(ids);
                view->SetImportPopupActive(false);
            }
        }, token);
        importPopup->onTapCancelImportButton.Subscribe([self](const EmptyMessage&) {
            if (AdminUIView* view = self.get()) view->SetImportPopupActive(false);
        }, token);
    }
}

// Fills gameIds and gameIdDisplayNames in parallel: an index means the same game in both and in
// the dropdown. Index 0 is the all-games entry, stored as nullopt, so the first value of AllValues
// sits at index 1.
void AdminUIView::SetupView() {
    if (gameIdDropdown) {
        gameIds.clear();
        gameIdDisplayNames.clear();
        gameIdDropdown->ClearOptions();
        gameIds.push_back(std::nullopt);
        gameIdDisplayNames.push_back(kAllGames);
        for (GameId id : GameIdMethods::AllValues()) {
            gameIds.push_back(id);
            gameIdDisplayNames.push_back(GameIdMethods::DisplayName(id));
        }
        gameIdDropdown->AddOptions(gameIdDisplayNames);
    }
    if (dateRangeDropdown) {
        dateRangeDropdown->ClearOptions();
        std::vector<std::string> texts;
        for (DateRange range : DateRangeMethods::kAll) texts.push_back(DateRangeMethods::StringValue(range));
        dateRangeDropdown->AddOptions(texts);
    }
    if (importPopup) SetImportPopupActive(false);
}

// An index outside the options gives an empty text instead of an out-of-range read.
std::string AdminUIView::OptionText(const engine::ui::Dropdown& dropdown, int32_t value) const {
    const auto& options = dropdown.options();
    if (value < 0 || static_cast<size_t>(value) >= options.size()) return {};
    return options[static_cast<size_t>(value)].text;
}

// Goes from index to text to game id. A text that is not in the display names leaves the model's
// choice unchanged, and if two games shared a name the first would win.
void AdminUIView::OnChangeGameIdDropdown(int32_t value) {
    if (!gameIdDropdown || !pModel) return;
    const std::string text = OptionText(*gameIdDropdown, value);
    auto found = std::find(gameIdDisplayNames.begin(), gameIdDisplayNames.end(), text);
    if (found == gameIdDisplayNames.end()) return;
    pModel->inputGameId = gameIds[static_cast<size_t>(found - gameIdDisplayNames.begin())];
}

// Compares against the same StringValue texts that SetupView put in the dropdown; without a match
// the earlier range stays.
void AdminUIView::OnChangeDateRangeDropdown(int32_t value) {
    if (!dateRangeDropdown || !pModel) return;
    const std::string text = OptionText(*dateRangeDropdown, value);
    for (DateRange range : DateRangeMethods::kAll) {
        if (DateRangeMethods::StringValue(range) == text) {
            pModel->inputDateRange = range;
            return;
        }
    }
}

// Reads the first run of digits and ignores what surrounds it: "Top 50 of 200" gives 50, and "-5"
// gives 5 because the sign is skipped. No digits, or a number above the int32_t maximum, gives
// nullopt.
std::optional<int32_t> AdminUIView::FirstNumber(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && !std::isdigit(static_cast<unsigned char>(text[start]))) ++start;
    if (start == text.size()) return std::nullopt;
    int64_t value = 0;
    for (size_t i = start; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checking after every digit keeps the 64-bit value from overflowing however long the run
        // is: it is at most 2147483647 before a step, so at most 21474836479 after it.
        if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

void AdminUIView::OnChangeRecordLimitDropdown(int32_t value) {
    if (!recordLimitDropdown || !pModel) return;
    // An option without a usable number leaves the previous limit in force.
    if (auto limit = FirstNumber(OptionText(*recordLimitDropdown, value))) pModel->inputRecordLimit = *limit;
}

void AdminUIView::OnInputUserIdFieldChanged(const std::string& value) {
    if (pModel) pModel->inputUserId = value;
}

// Because the table being left is pushed, repeated taps switch between two tables: from B with A
// remembered, one tap shows A and remembers B, and the next shows B again.
void AdminUIView::OnTapBackButton() {
    if (lastActiveTable) SetActiveTableView(lastActiveTable.get(), true);
}

void AdminUIView::OnTapGetUserSessionsButton() {
    if (pModel) pModel->onTapGetUserSessions.Publish({});
}
void AdminUIView::OnTapGetUserRecordingStatsButton() {
    if (pModel) pModel->onTapGetUserRecordingStats.Publish({});
}
void AdminUIView::OnTapGetBestGameSessionsButton() {
    if (pModel) pModel->onTapGetBestGameSessions.Publish({});
}
void AdminUIView::OnTapGetRandomGameSessionsButton() {
    if (pModel) pModel->onTapGetRandomGameSessions.Publish({});
}
void AdminUIView::OnTapGetEngagedUsersButton() {
    if (pModel) pModel->onTapGetEngagedUsers.Publish({});
}
void AdminUIView::OnTapGetLeastEngagedUsersButton() {
    if (pModel) pModel->onTapGetLeastEngagedUsers.Publish({});
}
void AdminUIView::OnTapGetFailedToSetupRecordingsButton() {
    if (pModel) pModel->onTapGetFailedToSetupRecordings.Publish({});
}

// The mode is stored before the popup opens, since the ids come back later through
// ImportDataFromPopup with nothing to say which search they belong to.
void AdminUIView::OnTapSearchSessionsByIds() {
    importMode = ImportMode::SearchSessionsByIds;
    SetImportPopupActive(true);
}

void AdminUIView::OnTapSearchUsersByIds() {
    importMode = ImportMode::SearchUsersByIds;
    SetImportPopupActive(true);
}

void AdminUIView::OnTapCopyTable() {
    if (activeTable) activeTable->CopyTable();
}

void AdminUIView::ImportDataFromPopup(const std::vector<std::string>& data) {
    if (!pModel) return;
    if (importMode == ImportMode::SearchUsersByIds) {
        pModel->onSearchUsersByIds.Publish(data);
    } else {
        pModel->onSearchSessionsByIds.Publish(data);
    }
}

// Clear runs on opening as well as closing, because both searches share this popup.
void AdminUIView::SetImportPopupActive(bool isActive) {
    if (!importPopup) return;
    importPopup->Clear();
    importPopup->gameObject().SetActive(isActive);
}

// A position in gameIds is also the dropdown index, so nullopt selects entry 0. An id that is not
// listed, or a call before SetupView has filled the list, changes nothing.
void AdminUIView::SetGameIdDropdown(std::optional<GameId> gameId) {
    if (!gameIdDropdown) return;
    auto found = std::find(gameIds.begin(), gameIds.end(), gameId);
    if (found != gameIds.end()) gameIdDropdown->SetValue(static_cast<int>(found - gameIds.begin()));
}

// With push, the table being left becomes the back target; without it, or when no table was
// active, the earlier target stays. A query that shows its emptied table with push and then its
// rows without push therefore keeps the previous table as the target. A null table hides the data
// tables.
void AdminUIView::SetActiveTableView(AdminTableView* table, bool push) {
    if (push && activeTable) {
        Logger::Log("Set lastActiveTable = " + activeTable->gameObject().name());
        lastActiveTable = activeTable;
    }
    Logger::Log("Set activeTable = " + (table ? table->gameObject().name() : std::string()));
    activeTable = table;
    UpdateTableViews();
}

void AdminUIView::UpdateTableViews() {
    // Hiding comes first because the active table is normally in this list too; in the reverse
    // order it would be switched off again.
    for (AdminTableView* table : DataTables()) table->gameObject().SetActive(false);
    if (activeTable) activeTable->gameObject().SetActive(true);
}

void AdminUIView::UpdateVideoViews() {
    for (VideoGridView* videos : VideoViews()) {
        // Reset also reaches the grid about to be shown, so videos should be handed to it after
        // this call.
        videos->Reset();
        videos->gameObject().SetActive(false);
    }
    if (pActiveVieoView) pActiveVieoView->gameObject().SetActive(true);
}

}  // namespace Fizzmoor::Common
