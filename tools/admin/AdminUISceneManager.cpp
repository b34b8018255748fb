/*
 * Runs the admin screen: it creates the view and its model, connects the model's messages to
 * handlers, queries the backend and fills the tables. A query usually checks its inputs, empties
 * its table, awaits the gateway, returns to the main thread, checks that the screen still exists,
 * then stores the rows in the model and shows them. Selecting a row writes its user or game into
 * the inputs and starts the next query from them. Row taps fetch videos into the single or grid
 * view. All of this shares the one model reached through the view.
 */
#include "tools/admin/AdminUISceneManager.h"

#include "backend/gateway/ParseGraphQLManager.h"
#include "backend/operations/generated/GetBestGameSessions_Best_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetBestGameSessions_Best_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetBestGameSessions_Best_GameSessionConnection.h"
#include "backend/operations/generated/GetUserGameSessionsByGameIds_UserGameSessions_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetUserGameSessionsByGameIds_UserGameSessions_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetUserGameSessionsByGameIds_UserGameSessions_GameSessionConnection.h"
#include "backend/operations/generated/AdminGetGameSessionByLocalIds_GameSessions_Edges_Node_GameSession.h"
#include "backend/operations/generated/AdminGetGameSessionBySessionIds_GameSessions_Edges_Node_GameSession.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/Clipboard.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "tools/admin/AdminTexts.h"
#include "tools/admin/DateRangeMethods.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace Fizzmoor::Common {

namespace {

using platform::graphql::OperationResult;

// The same quality is used for the stored file, the name of a saved copy and the copied address,
// so all three mean the same recording.
constexpr SceneRecorder::Quality kQuality = SceneRecorder::Quality::P720;

// The first value of a gateway stream, completed where it arrives.
template <class T>
engine::Task<OperationResult<T>> FirstOf(const ParseGraphQLManager::ResultObservable<T>& observable) {
    engine::CompletionSource<OperationResult<T>> source;
    auto task = source.GetTask();
    // Each callback holds its own copy of the source, because the reply can arrive after this
    // function has returned.
    observable.Subscribe([source](const OperationResult<T>& result) mutable { source.SetResult(result); },
                         [source](std::exception_ptr error) mutable { source.SetException(error); },
                         [source]() mutable {
                             // Without this, a stream that ends with no value would leave the
                             // awaiting query suspended for good.
                             source.SetException(std::make_exception_ptr(std::runtime_error("The query ended without a result.")));
                         });
    return task;
}

// Returns the text between the first and last characters that are not white space. For "  abc \n"
// these are at 2 and 4, so 3 characters are kept. Text of white space alone gives an empty string,
// which the callers treat as missing input.
std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n\v\f";
    size_t begin = text.find_first_not_of(space);
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// No selected game stands for all games in the queries that use this text; the top and random
// session queries insist on a game instead.
std::string GameText(const std::optional<GameId>& game) { return game ? GameIdMethods::Name(*game) : std::string("all games"); }

// A field of a copied table: tabs and line breaks would shift the columns, so they become spaces.
std::string Cell(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Midnight at the start of 2021-01-01 in the local time zone, as Unix seconds.
int64_t AllTimeStartSeconds() {
    // tm counts years from 1900 and months from 0. The -1 for daylight saving lets mktime work out
    // whether it applies on that date.
    std::tm local{};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 1;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

// Tells whether a position still names a row of a table source. The null test at the end lets the
// selection handlers dereference the row without another check.
template <class Rows>
bool Valid(const Rows& rows, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < rows.size() && rows[static_cast<size_t>(index)];
}

}  // namespace

void AdminUISceneManager::OnStarted() {
    ViewManager::OnStarted();
    // OnStarted does not wait for the screen. A template that cannot be built makes the task fail,
    // and the label given to Forget names the task.
    OpenAdminView().Forget("AdminUISceneManager: open the admin screen");
}

// Null when the view is gone or has no model. A non-null result also proves that view is set,
// which is why callers test only this before using view. The pointer is not owned, so it must be
// fetched again after every co_await.
AdminUIViewModel* AdminUISceneManager::Model() const {
    AdminUIView* shown = view.get();
    return shown ? shown->model().get() : nullptr;
}

// Creates the screen, wires it and then opens it. The order matters: the view must be stored and
// have its model before the subscriptions are made, because the handlers reach the model through
// Model(), and a message handled earlier would find none and be dropped.
engine::Task<> AdminUISceneManager::OpenAdminView() {
    auto model = std::make_shared<AdminUIViewModel>();
    AdminUIView* opened = nullptr;
    // A template without a build function leaves opened null, as does a built object without an
    // AdminUIView; both end in the exception below.
    if (adminViewTemplate.build) {
        engine::GameObject& object = engine::Instantiate(adminViewTemplate, &gameObject());
        opened = object.GetComponent<AdminUIView>();
    }
    if (!opened) throw std::runtime_error("Failed to instantiate AdminUIView.");
    view = opened;
    opened->SetModel(model);

    const engine::CancellationToken token = destroyCancellationToken();
    // The callbacks capture this Ref instead of a bare pointer and resolve it on each call, so a
    // message that arrives after the manager is destroyed is ignored.
    engine::Ref<AdminUISceneManager> self(this);
    model->isProductionEnvironment.Subscribe([self](const bool& production) {
        if (AdminUISceneManager* manager = self.get()) manager->UpdateEnvironment(production);
    }).AddTo(token);
    // Adapts a query without parameters to a tap handler. The query's task is not awaited, so a
    // tap does not wait for an earlier query to finish.
    auto start = [self](engine::Task<> (AdminUISceneManager::*routine)()) {
        return [self, routine](const EmptyMessage&) {
            if (AdminUISceneManager* manager = self.get()) (manager->*routine)().Forget("AdminUISceneManager: query");
        };
    };
    model->onTapGetUserSessions.Subscribe(start(&AdminUISceneManager::GetRecentSessions), token);
    // This query takes an argument and so does not fit the adapter above. With nullopt it uses the
    // user ID from the input field.
    model->onTapGetUserRecordingStats.Subscribe([self](const EmptyMessage&) {
        if (AdminUISceneManager* manager = self.get()) manager->GetUserRecordingStats(std::nullopt).Forget("AdminUISceneManager: query");
    }, token);
    model->onTapGetBestGameSessions.Subscribe(start(&AdminUISceneManager::GetTopSessions), token);
    model->onTapGetRandomGameSessions.Subscribe(start(&AdminUISceneManager::GetRandomSessions), token);
    model->onTapGetEngagedUsers.Subscribe(start(&AdminUISceneManager::GetEngagedUsers), token);
    model->onTapGetLeastEngagedUsers.Subscribe(start(&AdminUISceneManager::GetLeastEngagedUsers), token);
    model->onTapGetFailedToSetupRecordings.Subscribe(start(&AdminUISceneManager::GetFailedToSetupRecordings), token);

    // The same idea for row selections: the index received is a position in the bound list, not in
    // the sorted display.
    auto select = [self](void (AdminUISceneManager::*handler)(int32_t)) {
        return [self, handler](const int32_t& index) {
            if (AdminUISceneManager* manager = self.get()) (manager->*handler)(index);
        };
    };
    model->onSelectTopSessionsTableRow.Subscribe(select(&AdminUISceneManager::HandleSelectTopSessionsTableRow), token);
    model->onSelectRecentSessionsTableRow.Subscribe(select(&AdminUISceneManager::HandleSelectRecentSessionsTableRow), token);
    model->onSelectEngagedUsersTableRow.Subscribe(select(&AdminUISceneManager::HandleSelectEngagedUsersTableRow), token);
    model->onSelectUserRecordingStatsTableRow.Subscribe(select(&AdminUISceneManager::HandleSelectUserRecordingStatsTableRow), token);

    // Both session tables have the same row type and columns, so they share one copy handler.
    auto copySessions = [self](const AdminUIViewModel::SessionRows& rows) {
        if (AdminUISceneManager* manager = self.get()) manager->HandleCopySessionsTable(rows);
    };
    model->onCopyTopSessionsTable.Subscribe(copySessions, token);
    model->onCopyRecentSessionsTable.Subscribe(copySessions, token);
    model->onCopyEngagedUsersTable.Subscribe([self](const AdminUIViewModel::StatsRows& rows) {
        if (AdminUISceneManager* manager = self.get()) manager->HandleCopyEngagedUsersTable(rows);
    }, token);
    model->onCopyUserRecordingStatsTable.Subscribe([self](const AdminUIViewModel::StatsRows& rows) {
        if (AdminUISceneManager* manager = self.get()) manager->HandleCopyUserRecordingStatsTable(rows);
    }, token);
    model->onTapShareVideo.Subscribe([self](const AdminUIViewModel::VideoModel& video) {
        if (AdminUISceneManager* manager = self.get()) manager->CopyVideoUrlToClipboard(video);
    }, token);
    // One at a time, in arrival order.
    model->onTapDownloadVideo.SubscribeAwaitQueued([self](const AdminUIViewModel::VideoModel& video) -> engine::Task<> {
        if (AdminUISceneManager* manager = self.get()) return manager->DownloadVideo(video);
        // The queue awaits whatever is returned, so a destroyed manager still has to supply a
        // finished task.
        return engine::Task<>::FromResult();
    }, token);
    model->onSearchSessionsByIds.SubscribeAwaitQueued([self](const AdminUIViewModel::Ids& ids) -> engine::Task<> {
        if (AdminUISceneManager* manager = self.get()) return manager->SearchSessionsByIds(ids);
        return engine::Task<>::FromResult();
    }, token);
    model->onSearchUsersByIds.SubscribeAwaitQueued([self](const AdminUIViewModel::Ids& ids) -> engine::Task<> {
        // The searched IDs are passed on directly, so the user ID field is neither read nor
        // changed.
        if (AdminUISceneManager* manager = self.get()) return manager->GetUserRecordingStats(ids);
        return engine::Task<>::FromResult();
    }, token);

    // Opened only after all handlers are connected, so an early tap is not lost.
    co_await OpenView(opened, true);
    const std::string& panel = model->messagePanelText.Value();
    // Logs the panel text up to its first blank line. Without a blank line find gives npos, and
    // substr then keeps the whole text.
    engine::LogInfo("AdminUISceneManager: the admin screen is open; " + panel.substr(0, panel.find("\n\n")));
}

// Points the GraphQL gateway and the session file store at the chosen backend. The queries ask for
// the gateway's instance when they run, so they need not be wired again after a switch. The
// outcome is reported in the message panel.
void AdminUISceneManager::UpdateEnvironment(bool isProductionEnvironment) {
    AdminUIViewModel* model = Model();
    if (!model) return;
    const char* name = isProductionEnvironment ? "Production" : "Staging";
    // Reading the configuration belongs inside the try as well, so a failure there is reported in
    // the same way and does not escape into the subscription.
    try {
        GlobalConfig& config = isProductionEnvironment ? GlobalConfig::production() : GlobalConfig::staging();
        ParseGraphQLManager::Reinitalize(config.parseGraphQLEndpoint);
        SessionFileManager::Reinitalize(config.parseEndpoint);
    } catch (const std::exception& error) {
        // A configuration without a usable backend leaves the tool without one; queries then fail.
        Logger::LogError(std::string("AdminUISceneManager: cannot use the ") + name + " backend: " + error.what());
        model->Log(std::string("Unable to use the ") + name + " environment: " + error.what());
        return;
    }
    model->Log(std::string("Using ") + name + " environment.");
}

// Sets both the model value, which the queries read, and the visible field. The field is set
// without notification, so the change does not come back as an edit by the user.
void AdminUISceneManager::SetInputUserId(const std::string& userId) {
    AdminUIViewModel* model = Model();
    if (!model) return;
    model->inputUserId = userId;
    if (view->inputUserId) view->inputUserId->SetTextWithoutNotify(userId);
}

// An empty game is a valid value and clears the selection. The model and the dropdown are changed
// together so that the next query matches what is shown.
void AdminUISceneManager::SetInputGameId(std::optional<GameId> gameId) {
    AdminUIViewModel* model = Model();
    if (!model) return;
    model->inputGameId = gameId;
    view->SetGameIdDropdown(gameId);
}

// For session rows, which hold the game as text; stats rows hold a GameId and use the other
// overload.
void AdminUISceneManager::SetInputGameId(const std::string& gameIdString) { SetInputGameId(GameIdMethods::StringToGameId(gameIdString)); }

// Empties one table and makes it the active one while its query runs. Call it on the main thread
// and only after Model() was found non-null, since neither the model nor the view is checked here.
// The source has to be cleared before UpdateContent, which reads the rows again.
void AdminUISceneManager::ClearTable(AdminTableView& table) {
    AdminUIViewModel* model = Model();
    // The four tables are told apart by address. Only the matching source is cleared, so the
    // others keep their rows.
    if (&table == view->topSessionsTableView.get()) model->topSessionsTableSource.clear();
    if (&table == view->recentSessionsTableView.get()) model->recentSessionsTableSource.clear();
    if (&table == view->engagedUsersTableView.get()) model->engagedUsersTableSource.clear();
    if (&table == view->userRecordingStatsTableView.get()) model->userRecordingStatsTableSource.clear();
    view->SetActiveTableView(&table, true);
    // No video view is active during the query; ShowRows chooses the one that suits the new rows.
    view->SetActiveVieoView(nullptr);
    table.UpdateContent();
}

// Ends a query's display work. The new rows must already be in the model, because UpdateContent
// pulls them through the table's rowSource. The second argument of SetActiveTableView is false
// here and true in ClearTable, which marks the end of the wait.
void AdminUISceneManager::ShowRows(AdminTableView& table, VideoGridView* videos) {
    view->SetActiveTableView(&table, false);
    view->SetActiveVieoView(videos);
    table.UpdateContent();
}

// Connects the video button of each session row. The captured index is the row's position in this
// list, so the list must be stored in the model in the same order; sorting in the display is
// handled when the row is selected. The subscriptions end with the manager's destroy token.
void AdminUISceneManager::SubscribeSessionRowTaps(const AdminUIViewModel::SessionRows& rows, bool failedSetups) {
    engine::Ref<AdminUISceneManager> self(this);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        rows[i]->onTapDownloadVideo.Subscribe([self, index, failedSetups](const SessionTableRow::Ptr& row) {
            AdminUISceneManager* manager = self.get();
            if (!manager) return;
            manager->SetActiveTableSelectedRow(index);
            // Failed setup rows bring their own download address. For other rows the address is
            // requested from the backend by local id.
            if (failedSetups) {
                manager->DownloadVideoWithUrl(row->downloadUrl.value_or(""), row->localId.value_or(""));
            } else {
                manager->DownloadVideo(row->localId.value_or("")).Forget("AdminUISceneManager: video of a row");
            }
        }, destroyCancellationToken());
    }
}

// Connects the video button of each user row, with the same rule that the list keeps its order. A
// tap loads several sample videos of the row's user instead of one.
void AdminUISceneManager::SubscribeStatsRowTaps(const AdminUIViewModel::StatsRows& rows) {
    engine::Ref<AdminUISceneManager> self(this);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        rows[i]->onTapDownloadVideo.Subscribe([self, index](const UserRecordingStatsTableRow::Ptr& row) {
            AdminUISceneManager* manager = self.get();
            AdminUIViewModel* model = manager ? manager->Model() : nullptr;
            // The model is needed for the option key, which is read at the moment of the tap and
            // decides whether the selected date range applies.
            if (!model) return;
            manager->HandleRecordingStatsTableDownloadVideo(index, row->userId, row->gameId, model->isOptionKeyPressed)
                .Forget("AdminUISceneManager: sample videos of a row");
        }, destroyCancellationToken());
    }
}

// Fetches the best sessions of the selected game in the selected date range. The random, recent
// and failed setup queries follow the same steps, so a change to the order here probably belongs
// there too.
engine::Task<> AdminUISceneManager::GetTopSessions() {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !view->topSessionsTableView) co_return;
    const std::optional<GameId> game = model->inputGameId.Value();
    // Returning before ClearTable leaves the current table on screen when no game is selected.
    if (!game) {
        model->Log("Please select the game to query.");
        co_return;
    }
    co_await engine::SwitchToMainThread();
    ClearTable(*view->topSessionsTableView);
    // The dates, like the limit, are read before the wait, so editing the inputs meanwhile does
    // not affect this request.
    const auto start = DateRangeMethods::GetStartTime(model->inputDateRange.Value());
    const auto end = DateRangeMethods::GetEndTime(model->inputDateRange.Value());
    auto reply = co_await FirstOf(ParseGraphQLManager::instance()->GetBestGameSessions(GameIdMethods::Name(*game), start, end,
                                                                                       model->inputRecordLimit.Value()));
    co_await engine::SwitchToMainThread();
    // The manager, the view or the table may have gone during the wait. self is tested first
    // because Model() reads a member of this object, and the model pointer from before the wait
    // must not be reused.
    if (!self || !(model = Model()) || !view->topSessionsTableView) co_return;
    // Left unset when the reply has no usable data, which differs from a reply with an empty list:
    // only the latter goes on to ShowRows.
    std::optional<AdminUIViewModel::SessionRows> rows;
    if (reply.Data && reply.Data->Best() && reply.Data->Best()->Edges()) {
        rows.emplace();
        for (const auto& edge : *reply.Data->Best()->Edges()) {
            if (edge && edge->Node()) rows->push_back(SessionTableRow::From(*edge->Node()));
        }
        // The rows are shared pointers, so the subscriptions made here stay attached when the list
        // is moved into the model below.
        SubscribeSessionRowTaps(*rows, false);
    }
    // An empty list logs "Fetched 0 rows.", while a reply without data leaves the number out.
    model->Log(fmt::format("Fetched {} rows.", rows ? std::to_string(rows->size()) : std::string()));
    if (!rows) co_return;
    model->topSessionsTableSource = std::move(*rows);
    ShowRows(*view->topSessionsTableView, view->videoSingleView.get());
}

// Fills the same table as GetTopSessions, so each replaces the other's rows. This request takes
// the game as an enum value and the dates as Unix seconds, where the other takes a name and date
// values.
engine::Task<> AdminUISceneManager::GetRandomSessions() {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !view->topSessionsTableView) co_return;
    // As with the top sessions, a game is required and the old table stays when it is missing.
    const std::optional<GameId> game = model->inputGameId.Value();
    if (!game) {
        model->Log("Please select the game to query.");
        co_return;
    }
    co_await engine::SwitchToMainThread();
    ClearTable(*view->topSessionsTableView);
    const int64_t start = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetStartTime(model->inputDateRange.Value()));
    const int64_t end = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetEndTime(model->inputDateRange.Value()));
    auto reply = co_await ParseGraphQLManager::instance()->GetRandomGameSessions(*game, start, end, model->inputRecordLimit.Value());
    co_await engine::SwitchToMainThread();
    if (!self || !(model = Model()) || !view->topSessionsTableView) co_return;
    std::optional<AdminUIViewModel::SessionRows> rows;
    if (reply && reply->GetRandomGameSessions()) {
        rows.emplace();
        for (const auto& item : *reply->GetRandomGameSessions()) {
            if (item) rows->push_back(SessionTableRow::From(*item));
        }
        SubscribeSessionRowTaps(*rows, false);
    }
    model->Log(fmt::format("Fetched {} rows.", rows ? std::to_string(rows->size()) : std::string()));
    if (!rows) co_return;
    model->topSessionsTableSource = std::move(*rows);
    ShowRows(*view->topSessionsTableView, view->videoSingleView.get());
}

// Lists the sessions of the user in the input field. The selected date range is not part of this
// request; only the user, the games and the record limit are. Two of the row selections end here
// after they have set the inputs.
engine::Task<> AdminUISceneManager::GetRecentSessions() {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !view->recentSessionsTableView) co_return;
    // Trimming means that an ID pasted with surrounding spaces still matches, and that a field of
    // spaces counts as empty.
    const std::string userId = Trimmed(model->inputUserId.Value());
    if (userId.empty()) {
        model->Log("Please input User ID.");
        co_return;
    }
    co_await engine::SwitchToMainThread();
    ClearTable(*view->recentSessionsTableView);
    // The request takes a list of game names. One selected game gives a list of one; without a
    // selection the names of all games are sent.
    std::vector<std::string> games;
    if (const auto& game = model->inputGameId.Value()) {
        games.push_back(GameIdMethods::Name(*game));
    } else {
        for (GameId id : GameIdMethods::AllValues()) games.push_back(GameIdMethods::Name(id));
    }
    auto reply = co_await FirstOf(
        ParseGraphQLManager::instance()->GetUserGameSessionsByGameIds(userId, games, model->inputRecordLimit.Value()));
    co_await engine::SwitchToMainThread();
    if (!self || !(model = Model()) || !view->recentSessionsTableView) co_return;
    std::optional<AdminUIViewModel::SessionRows> rows;
    if (reply.Data && reply.Data->UserGameSessions() && reply.Data->UserGameSessions()->Edges()) {
        rows.emplace();
        for (const auto& edge : *reply.Data->UserGameSessions()->Edges()) {
            if (edge && edge->Node()) rows->push_back(SessionTableRow::From(*edge->Node()));
        }
        SubscribeSessionRowTaps(*rows, false);
    }
    model->Log(fmt::format("Fetched {} rows.", rows ? std::to_string(rows->size()) : std::string()));
    if (!rows) co_return;
    model->recentSessionsTableSource = std::move(*rows);
    ShowRows(*view->recentSessionsTableView, view->videoSingleView.get());
}

// This and the next method exist so that the tap adapter, which takes only methods without
// parameters, can start the shared query.
engine::Task<> AdminUISceneManager::GetEngagedUsers() { return QueryEngagement(true); }

engine::Task<> AdminUISceneManager::GetLeastEngagedUsers() { return QueryEngagement(false); }

// Runs the query for the most or the least engaged users and shows either in the same table. No
// selected game is allowed here and covers all games.
engine::Task<> AdminUISceneManager::QueryEngagement(bool most) {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !view->engagedUsersTableView) co_return;
    co_await engine::SwitchToMainThread();
    ClearTable(*view->engagedUsersTableView);
    // Taken once, so the two limits and the logged text describe the same range even if the input
    // changes during the wait.
    const DateRange range = model->inputDateRange.Value();
    const int64_t start = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetStartTime(range));
    const int64_t end = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetEndTime(range));
    const std::optional<GameId> game = model->inputGameId.Value();
    model->Log(std::string(most ? "Querying most engaged users of " : "Querying least engaged users of ") + GameText(game) +
               " in " + DateRangeMethods::StringValue(range) + " ...");
    std::optional<AdminUIViewModel::StatsRows> rows;
    auto gateway = ParseGraphQLManager::instance();
    const int32_t limit = model->inputRecordLimit.Value();
    // The two calls give different reply types, so each branch turns its items into the common row
    // type, and the code after them is shared.
    if (most) {
        auto reply = co_await gateway->GetEngagedUsers(game, start, end, limit);
        if (reply && reply->GetEngagedUsers()) {
            rows.emplace();
            for (const auto& item : *reply->GetEngagedUsers()) {
                if (item) rows->push_back(UserRecordingStatsTableRow::From(*item));
            }
        }
    } else {
        auto reply = co_await gateway->GetLeastEngagedUsers(game, start, end, limit);
        if (reply && reply->GetLeastEngagedUsers()) {
            rows.emplace();
            for (const auto& item : *reply->GetLeastEngagedUsers()) {
                if (item) rows->push_back(UserRecordingStatsTableRow::From(*item));
            }
        }
    }
    // The row objects above are built wherever the reply arrived. Subscribing, the model and the
    // views wait for the main thread.
    co_await engine::SwitchToMainThread();
    if (!self || !(model = Model()) || !view->engagedUsersTableView) co_return;
    // Done only after the checks, so rows of a closed screen are never connected.
    if (rows) SubscribeStatsRowTaps(*rows);
    model->Log(fmt::format("Fetched {} rows.", rows ? std::to_string(rows->size()) : std::string()));
    if (!rows) co_return;
    model->engagedUsersTableSource = std::move(*rows);
    ShowRows(*view->engagedUsersTableView, view->videoGridView.get());
}

// Gives every row the same total of recordings. A row without a game supplies it if there is one;
// otherwise it is the sum of all rows. With 10 for no game, 6 and 4 the total is 10, where adding
// all three would count each recording twice. With only 6 and 4 the sum gives 10 as well.
void AdminUISceneManager::ApplyTotals(AdminUIViewModel::StatsRows& rows) {
    std::optional<int32_t> total;
    for (const auto& row : rows) {
        if (row && !row->gameId) {
            total = row->numberOfRecordings;
            break;
        }
    }
    if (!total) {
        // A 64-bit sum does not overflow while the 32-bit counts are added. An empty list gives 0,
        // and no row is then written.
        int64_t sum = 0;
        for (const auto& row : rows) {
            if (row) sum += row->numberOfRecordings;
        }
        total = static_cast<int32_t>(sum);
    }
    for (const auto& row : rows) {
        if (row) row->totalRecordings = *total;
    }
}

// Shows recording counts for users within the selected date range. With nullopt the user comes
// from the input field; a given list is used as it is and the field is ignored. The selected game
// is not sent.
engine::Task<> AdminUISceneManager::GetUserRecordingStats(std::optional<std::vector<std::string>> userIds) {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !view->userRecordingStatsTableView) co_return;
    co_await engine::SwitchToMainThread();
    ClearTable(*view->userRecordingStatsTableView);
    // The table has already been cleared at this point, so an empty user ID leaves an empty table,
    // unlike in GetRecentSessions.
    if (!userIds) {
        const std::string userId = Trimmed(model->inputUserId.Value());
        if (userId.empty()) {
            model->Log("Please input User ID");
            co_return;
        }
        userIds = std::vector<std::string>{userId};
    }
    const DateRange range = model->inputDateRange.Value();
    const int64_t start = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetStartTime(range));
    const int64_t end = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetEndTime(range));
    model->Log("Querying user recording stats in " + DateRangeMethods::StringValue(range) + " ...");
    auto reply = co_await ParseGraphQLManager::instance()->GetUserRecordingStats(userIds, {}, start, end, true);
    co_await engine::SwitchToMainThread();
    if (!self || !(model = Model()) || !view->userRecordingStatsTableView) co_return;
    // The reply is a plain list with no separate state for missing data, so the table is shown
    // even when it has no rows.
    AdminUIViewModel::StatsRows rows;
    for (const auto& item : reply.result) rows.push_back(UserRecordingStatsTableRow::From(item));
    SubscribeStatsRowTaps(rows);
    // The totals must be in place before ShowRows, which makes the table read the rows.
    ApplyTotals(rows);
    model->Log(fmt::format("Fetched {} rows.", rows.size()));
    model->userRecordingStatsTableSource = std::move(rows);
    ShowRows(*view->userRecordingStatsTableView, view->videoGridView.get());
}

// Lists sessions whose setup recording failed, in the table also used for top and random sessions.
// No selected game means all games, but a selected one must support setup recordings, or the query
// ends before the old rows are cleared.
engine::Task<> AdminUISceneManager::GetFailedToSetupRecordings() {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !view->topSessionsTableView) co_return;
    const std::optional<GameId> game = model->inputGameId.Value();
    if (game && !GameIdMethods::IsSetupRecordingSupported(*game)) {
        model->Log("Setup recordings are not supported");
        co_return;
    }
    co_await engine::SwitchToMainThread();
    ClearTable(*view->topSessionsTableView);
    const DateRange range = model->inputDateRange.Value();
    const int64_t start = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetStartTime(range));
    const int64_t end = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetEndTime(range));
    model->Log("Querying failed to setup recordings of " + GameText(game) + " in " + DateRangeMethods::StringValue(range) + " ...");
    auto reply = co_await ParseGraphQLManager::instance()->GetFailedToSetupRecordings(game, start, end, model->inputRecordLimit.Value());
    co_await engine::SwitchToMainThread();
    if (!self || !(model = Model()) || !view->topSessionsTableView) co_return;
    AdminUIViewModel::SessionRows rows;
    for (const auto& item : reply) {
        if (item) rows.push_back(SessionTableRow::From(*item));
    }
    // The flag true makes a tap use the address in the row itself, with no request to the backend.
    SubscribeSessionRowTaps(rows, true);
    model->Log(fmt::format("Fetched {} rows.", rows.size()));
    model->topSessionsTableSource = std::move(rows);
    ShowRows(*view->topSessionsTableView, view->videoSingleView.get());
}

// Looks up each ID both as a session ID and as a local ID, since the input does not say which it
// is. Matches by session ID come first, and a session found both ways is listed twice. The table
// is not cleared beforehand, so the old rows stay until both replies are in. The IDs are taken by
// value because the coroutine uses them after its first wait.
engine::Task<> AdminUISceneManager::SearchSessionsByIds(std::vector<std::string> ids) {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !view->recentSessionsTableView) co_return;
    model->Log("Searching sessions ...");
    auto gateway = ParseGraphQLManager::instance();
    AdminUIViewModel::SessionRows rows;
    auto bySession = co_await gateway->AdminGetSessionsBySessionIds(ids);
    for (const auto& edge : bySession) {
        if (edge->Node()) rows.push_back(SessionTableRow::From(*edge->Node()));
    }
    // Asked only after the first reply has arrived, so the order of the rows does not depend on
    // which call is faster.
    auto byLocal = co_await gateway->AdminGetSessionsByLocalIds(ids);
    for (const auto& edge : byLocal) {
        if (edge->Node()) rows.push_back(SessionTableRow::From(*edge->Node()));
    }
    co_await engine::SwitchToMainThread();
    if (!self || !(model = Model()) || !view->recentSessionsTableView) co_return;
    SubscribeSessionRowTaps(rows, false);
    model->Log(fmt::format("Fetched {} rows.", rows.size()));
    model->recentSessionsTableSource = std::move(rows);
    ShowRows(*view->recentSessionsTableView, view->videoSingleView.get());
}

// Goes from a top session to the recent sessions of its creator in the same game. A row lacking
// either value is ignored, because the next query would otherwise run with an input left over from
// before.
void AdminUISceneManager::HandleSelectTopSessionsTableRow(int32_t index) {
    AdminUIViewModel* model = Model();
    if (!model || !Valid(model->topSessionsTableSource, index)) return;
    const auto row = model->topSessionsTableSource[static_cast<size_t>(index)];
    if (!row->createdBy || !row->gameId) return;
    // The inputs have to be set before the query starts, because it reads them from the model and
    // gets no arguments.
    SetInputUserId(*row->createdBy);
    SetInputGameId(*row->gameId);
    GetRecentSessions().Forget("AdminUISceneManager: drill-down");
}

// Goes from a recent session to the recording counts of its creator. The game input is left alone,
// as the stats query does not use it.
void AdminUISceneManager::HandleSelectRecentSessionsTableRow(int32_t index) {
    AdminUIViewModel* model = Model();
    if (!model || !Valid(model->recentSessionsTableSource, index)) return;
    const auto row = model->recentSessionsTableSource[static_cast<size_t>(index)];
    if (!row->createdBy) return;
    SetInputUserId(*row->createdBy);
    // nullopt makes the query read the user ID that was set one line earlier.
    GetUserRecordingStats(std::nullopt).Forget("AdminUISceneManager: drill-down");
}

// Goes from an engaged user to the recording counts of that user. The user ID of a stats row is
// not optional, so only the row itself is checked.
void AdminUISceneManager::HandleSelectEngagedUsersTableRow(int32_t index) {
    AdminUIViewModel* model = Model();
    if (!model || !Valid(model->engagedUsersTableSource, index)) return;
    SetInputUserId(model->engagedUsersTableSource[static_cast<size_t>(index)]->userId);
    GetUserRecordingStats(std::nullopt).Forget("AdminUISceneManager: drill-down");
}

// Goes back from a user's counts to that user's sessions, so the recent and the stats table lead
// to each other.
void AdminUISceneManager::HandleSelectUserRecordingStatsTableRow(int32_t index) {
    AdminUIViewModel* model = Model();
    if (!model || !Valid(model->userRecordingStatsTableSource, index)) return;
    const auto row = model->userRecordingStatsTableSource[static_cast<size_t>(index)];
    SetInputUserId(row->userId);
    // A row without a game clears the selection, and GetRecentSessions then asks for the sessions
    // of all games.
    SetInputGameId(row->gameId);
    GetRecentSessions().Forget("AdminUISceneManager: drill-down");
}

// Marks the row whose button was tapped in whichever table is active. The index is a position in
// the bound list; the table wrapper turns it into the displayed one.
void AdminUISceneManager::SetActiveTableSelectedRow(int32_t index) {
    if (AdminUIView* shown = view.get(); shown && shown->activeTable) shown->activeTable->SetSelectedRow(index);
}

// Finds the address of one session's video and gives it to the single video view. No file is saved
// here; that is the work of the overload that takes a video model.
engine::Task<> AdminUISceneManager::DownloadVideo(std::string localId) {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !view->videoSingleView) co_return;
    model->Log("Downloading video " + localId + " ...");
    std::optional<std::string> url;
    // A failed call is logged and leaves url unset, so it ends in the same panel message as an
    // empty address.
    try {
        auto reply = co_await ParseGraphQLManager::instance()->GetSessionVideoUrl(localId);
        // A function answer without an address (or an empty one) is no video to show.
        if (!reply.downloadUrl.empty()) url = reply.downloadUrl;
    } catch (const std::exception& error) {
        Logger::LogError("AdminUISceneManager: no address for the video " + localId + ": " + error.what());
    }
    // The cloud call completes where its reply arrives; the views are touched on the main thread.
    co_await engine::SwitchToMainThread();
    if (!self || !(model = Model()) || !view->videoSingleView) co_return;
    if (!url) {
        model->Log("The video " + localId + " doesn't exist.");
        co_return;
    }
    // Replaces the whole list, so the view shows this one video and no earlier one.
    view->videoSingleView->sessionVideoViewModels = std::vector<VideoGridView::VideoModel>{SessionVideoViewModel::Create(*url, localId)};
}

// Does the last step of DownloadVideo for rows that already hold an address. There is no wait, so
// it must be called on the main thread.
void AdminUISceneManager::DownloadVideoWithUrl(const std::string& url, const std::string& localId) {
    if (!Model() || !view->videoSingleView) return;
    view->videoSingleView->sessionVideoViewModels = std::vector<VideoGridView::VideoModel>{SessionVideoViewModel::Create(url, localId)};
}

engine::Task<> AdminUISceneManager::HandleRecordingStatsTableDownloadVideo(int32_t index, std::string userId,
                                                                          std::optional<GameId> gameId,
                                                                          bool shouldApplyTimeFilter) {
    // The row is marked before the wait, while the table that was tapped is still the active one.
    SetActiveTableSelectedRow(index);
    co_await DownloadRandomSessionVideos(std::move(userId), gameId, shouldApplyTimeFilter, kSampleVideosPerUser);
}

// Puts up to limit random videos of a user into the grid view, for one game or, without a game,
// for any. The strings are taken by value because the user ID is used again after the wait.
engine::Task<> AdminUISceneManager::DownloadRandomSessionVideos(std::string userId, std::optional<GameId> gameId,
                                                               bool shouldApplyTimeFilter, int32_t limit) {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !view->videoGridView) co_return;
    const DateRange range = model->inputDateRange.Value();
    int64_t start = 0, end = 0;
    if (shouldApplyTimeFilter) {
        start = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetStartTime(range));
        end = DateRangeMethods::ToUnixSeconds(DateRangeMethods::GetEndTime(range));
    } else {
        // Without the filter the range starts in 2021 and ends 24 hours after the current second,
        // so a session stamped by a clock slightly ahead still falls inside. A time of 1000.7
        // gives an end of 1000 + 86400 = 87400.
        start = AllTimeStartSeconds();
        end = static_cast<int64_t>(std::floor(AppClock::UtcNowSeconds())) + 24 * 3600;
    }
    model->Log("Downloading random videos of user " + userId + " (" +
               (shouldApplyTimeFilter ? DateRangeMethods::StringValue(range) : std::string("All Time")) + ") ...");
    auto reply = co_await ParseGraphQLManager::instance()->GetUserRandomSessions(userId, gameId, start, end, limit);
    co_await engine::SwitchToMainThread();
    if (!self || !(model = Model()) || !view->videoGridView) co_return;
    std::vector<VideoGridView::VideoModel> videos;
    for (const auto& row : reply.result) videos.push_back(SessionVideoViewModel::Create(row.downloadUrl, row.localId));
    // When nothing was found, the grid keeps the videos it already had.
    if (videos.empty()) {
        model->Log("Cannot get sample videos from user " + userId);
        co_return;
    }
    view->videoGridView->sessionVideoViewModels = std::move(videos);
}

// Saves a video into the process's working directory. A video without an address is taken from the
// session file store and copied; one with an address is downloaded straight to the target. The
// shared pointer is taken by value, so the video stays alive through the waits.
engine::Task<> AdminUISceneManager::DownloadVideo(std::shared_ptr<SessionVideoViewModel> video) {
    engine::Ref<AdminUISceneManager> self(this);
    AdminUIViewModel* model = Model();
    if (!model || !video) co_return;
    model->Log("Downloading video to local ...");
    // The error is carried out of the try as text, because co_await is not allowed inside a catch
    // handler and the panel may be written only after the switch to the main thread.
    std::string failure;
    std::filesystem::path target;
    try {
        const std::filesystem::path folder = std::filesystem::current_path();
        if (video->videoUrl.empty()) {
            auto local = co_await SessionFileManager::instance().GetSessionVideo(video->sessionLocalId, kQuality);
            if (!local) throw std::runtime_error("Unable to download video.");
            // The copy keeps the stored file's name. If that name is taken, copy_file throws and
            // the user sees the failure message.
            target = folder / std::filesystem::path(*local).filename();
            // Never replaces a file that is already there.
            std::filesystem::copy_file(*local, target, std::filesystem::copy_options::none);
        } else {
            // The local id names the file: only ids the session store accepts, never a path.
            if (!SessionFileManager::IsValidLocalId(video->sessionLocalId)) {
                throw std::runtime_error("The local id \"" + video->sessionLocalId + "\" cannot name a file.");
            }
            // Only the file name of the cache path is used, so a downloaded video gets the same
            // name as one from the store but lands in the working directory.
            target = folder / std::filesystem::path(SessionFileManager::GetLocalSessionVideoPath(
                                  video->sessionLocalId, kQuality, SessionFileManager::Location::Cache)).filename();
            co_await SessionFileManager::DownloadFile(video->videoUrl, target.string());
        }
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_await engine::SwitchToMainThread();
    // If the screen was closed meanwhile, the outcome is not reported, but a saved file stays.
    if (!self || !(model = Model())) co_return;
    if (!failure.empty()) {
        Logger::LogError("AdminUISceneManager: saving the video " + video->sessionLocalId + " failed: " + failure);
        model->Log("Unable to download video.");
        co_return;
    }
    model->Log("Downloaded video to " + target.string());
}

// Prefers the video's own address. Without one, the address is derived from the local id through
// the session file store.
void AdminUISceneManager::CopyVideoUrlToClipboard(const std::shared_ptr<SessionVideoViewModel>& video) {
    AdminUIViewModel* model = Model();
    if (!model || !video) return;
    const std::string url = !video->videoUrl.empty()
                                ? video->videoUrl
                                : SessionFileManager::instance().GetRemoteSessionVideoPath(video->sessionLocalId, kQuality);
    engine::Clipboard::SetText(url);
    model->Log("Copied video URL: " + url);
}

// Builds tab-separated text with one line per row, in the order given. The fields must follow the
// order of the heading. Absent values become empty fields, so the later columns keep their place,
// and null rows are left out. Only free text goes through Cell, since formatted numbers contain no
// tabs or line breaks.
std::string AdminUISceneManager::SessionsTableText(const AdminUIViewModel::SessionRows& rows) {
    std::string text = "Date Time\tGame ID\tUser ID\tScore\tDuration\n";
    for (const auto& row : rows) {
        if (!row) continue;
        text += Cell(AdminTexts::Date(row->startAt)) + "\t" + Cell(AdminTexts::Text(row->gameId)) + "\t" +
                Cell(AdminTexts::Text(row->createdBy)) + "\t" + AdminTexts::Number(row->score) + "\t" +
                AdminTexts::Number(row->durationInSeconds()) + "\n";
    }
    return text;
}

// The same format for user rows. A row without a game gets an empty second field instead of the
// words "all games".
std::string AdminUISceneManager::EngagedUsersTableText(const AdminUIViewModel::StatsRows& rows) {
    std::string text = "User ID\tGame ID\tNumber of Recorded Days\tNumber of Recordings\n";
    for (const auto& row : rows) {
        if (!row) continue;
        text += Cell(row->userId) + "\t" + (row->gameId ? GameIdMethods::Name(*row->gameId) : std::string()) + "\t" +
                std::to_string(row->numberOfRecordedDays) + "\t" + std::to_string(row->numberOfRecordings) + "\n";
    }
    return text;
}

// Adds a percentage column to the engaged users' format. Only GetUserRecordingStats calls
// ApplyTotals, so the total is filled in for these rows and not for the engaged users.
std::string AdminUISceneManager::UserRecordingStatsTableText(const AdminUIViewModel::StatsRows& rows) {
    std::string text = "User ID\tGame ID\tNumber of Recorded Days\tNumber of Recordings\t%\n";
    for (const auto& row : rows) {
        if (!row) continue;
        text += Cell(row->userId) + "\t" + (row->gameId ? GameIdMethods::Name(*row->gameId) : std::string()) + "\t" +
                std::to_string(row->numberOfRecordedDays) + "\t" + std::to_string(row->numberOfRecordings) + "\t" +
                AdminTexts::Number(row->percentageOfRecordings()) + "\n";
    }
    return text;
}

// Serves the top and the recent table alike. The rows come with the message in displayed order, so
// the copy matches the sorting on screen and not the order in the model.
void AdminUISceneManager::HandleCopySessionsTable(const AdminUIViewModel::SessionRows& rows) {
    AdminUIViewModel* model = Model();
    if (!model) return;
    engine::Clipboard::SetText(SessionsTableText(rows));
    model->Log(fmt::format("Copied {} rows.", rows.size()));
}

// Separate from the next handler although the row type is the same, because the columns differ.
void AdminUISceneManager::HandleCopyEngagedUsersTable(const AdminUIViewModel::StatsRows& rows) {
    AdminUIViewModel* model = Model();
    if (!model) return;
    engine::Clipboard::SetText(EngagedUsersTableText(rows));
    model->Log(fmt::format("Copied {} rows.", rows.size()));
}

// Copies the rows from the message, so a query that replaces the model's list meanwhile does not
// change what is copied.
void AdminUISceneManager::HandleCopyUserRecordingStatsTable(const AdminUIViewModel::StatsRows& rows) {
    AdminUIViewModel* model = Model();
    if (!model) return;
    engine::Clipboard::SetText(UserRecordingStatsTableText(rows));
    model->Log(fmt::format("Copied {} rows.", rows.size()));
}

}  // namespace Fizzmoor::Common
