#pragma once

#include "engine/async/Task.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "foundation/util/GameId.h"
#include "foundation/views/ViewManager.h"
#include "tools/admin/AdminUIView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The admin tool's scene manager: opens the admin screen when the scene starts and carries out
// what it asks for: read-only backend queries into the four tables, drill-down from a selected
// row, session videos in the single view or the grid, saving a video into the working folder,
// copies of video addresses and tables to the clipboard, and the backend environment. Every
// outcome the staff see is a line of the screen's log panel.
//
// Main thread: routines switch back to it before they touch the model or a widget. Query runs
// started by buttons are not awaited and may overlap; a failure ends its run and goes to the
// unobserved-failure report (which logs it), leaving the table emptied.
class AdminUISceneManager : public ViewManager {
public:
    static constexpr int32_t kSampleVideosPerUser = 6;
    static constexpr const char* kAllTimeStart = "2021-01-01";

    engine::Prefab adminViewTemplate;
    engine::Ref<AdminUIView> view;

    void OnStarted() override;
    engine::Task<> OpenAdminView();
    void UpdateEnvironment(bool isProductionEnvironment);
    void SetInputUserId(const std::string& userId);
    void SetInputGameId(std::optional<GameId> gameId);
    void SetInputGameId(const std::string& gameIdString);

    engine::Task<> GetTopSessions();
    engine::Task<> GetRandomSessions();
    engine::Task<> GetRecentSessions();
    engine::Task<> GetEngagedUsers();
    engine::Task<> GetLeastEngagedUsers();
    // None: the one id of the user-id input.
    engine::Task<> GetUserRecordingStats(std::optional<std::vector<std::string>> userIds);
    engine::Task<> GetFailedToSetupRecordings();
    engine::Task<> SearchSessionsByIds(std::vector<std::string> ids);

    // Drill-down; `index` is a position in the table's source list (others are ignored).
    void HandleSelectTopSessionsTableRow(int32_t index);
    void HandleSelectRecentSessionsTableRow(int32_t index);
    void HandleSelectEngagedUsersTableRow(int32_t index);
    void HandleSelectUserRecordingStatsTableRow(int32_t index);
    void SetActiveTableSelectedRow(int32_t index);

    engine::Task<> DownloadVideo(std::string localId);
    void DownloadVideoWithUrl(const std::string& url, const std::string& localId);
    engine::Task<> HandleRecordingStatsTableDownloadVideo(int32_t index, std::string userId, std::optional<GameId> gameId,
                                                          bool shouldApplyTimeFilter);
    engine::Task<> DownloadRandomSessionVideos(std::string userId, std::optional<GameId> gameId, bool shouldApplyTimeFilter,
                                               int32_t limit);
    // Saves a shown video into the process's working folder.
    engine::Task<> DownloadVideo(std::shared_ptr<SessionVideoViewModel> model);
    void CopyVideoUrlToClipboard(const std::shared_ptr<SessionVideoViewModel>& model);

    void HandleCopySessionsTable(const AdminUIViewModel::SessionRows& rows);
    void HandleCopyEngagedUsersTable(const AdminUIViewModel::StatsRows& rows);
    void HandleCopyUserRecordingStatsTable(const AdminUIViewModel::StatsRows& rows);

    // The tab-separated texts of the copies: a header line, then one line per row. Tabs and line
    // breaks inside a value become spaces, so every line keeps its columns.
    static std::string SessionsTableText(const AdminUIViewModel::SessionRows& rows);
    static std::string EngagedUsersTableText(const AdminUIViewModel::StatsRows& rows);
    static std::string UserRecordingStatsTableText(const AdminUIViewModel::StatsRows& rows);
    // The total of a statistics reply: the first all-games row's count, else the sum; set on
    // every row.
    static void ApplyTotals(AdminUIViewModel::StatsRows& rows);

private:
    AdminUIViewModel* Model() const;
    // Step 4 of every query: an empty list shown (with push), no video view.
    void ClearTable(AdminTableView& table);
    // Step 11: the rows shown (without push) with the routine's video view.
    void ShowRows(AdminTableView& table, VideoGridView* videos);
    void SubscribeSessionRowTaps(const AdminUIViewModel::SessionRows& rows, bool failedSetups);
    void SubscribeStatsRowTaps(const AdminUIViewModel::StatsRows& rows);
    engine::Task<> QueryEngagement(bool most);
};

}  // namespace Fizzmoor::Common
