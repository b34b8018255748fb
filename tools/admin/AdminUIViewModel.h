#pragma once

#include "engine/reactive/ReactiveProperty.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/util/GameId.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/ViewModel.h"
#include "gameruntime/views/SessionVideoViewModel.h"
#include "tools/admin/DateRange.h"
#include "tools/admin/SessionTableRow.h"
#include "tools/admin/UserRecordingStatsTableRow.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The admin screen's inputs, buttons, table rows and log panel. The view writes the inputs and
// publishes the buttons; the scene manager subscribes and writes rows and log lines back.
// Main thread.
class AdminUIViewModel : public ViewModel {
public:
    using SessionRows = std::vector<SessionTableRow::Ptr>;
    using StatsRows = std::vector<UserRecordingStatsTableRow::Ptr>;
    using VideoModel = std::shared_ptr<SessionVideoViewModel>;
    using Ids = std::vector<std::string>;

    engine::ReactiveProperty<bool> isProductionEnvironment{true};
    engine::ReactiveProperty<std::string> inputUserId{std::string()};
    // None: all games.
    engine::ReactiveProperty<std::optional<GameId>> inputGameId{std::nullopt};
    engine::ReactiveProperty<DateRange> inputDateRange{DateRange::Last7Days};
    engine::ReactiveProperty<int32_t> inputRecordLimit{15};
    engine::ReactiveProperty<std::string> messagePanelText{std::string()};

    AsyncMessageBroker<EmptyMessage> onTapGetUserSessions;
    AsyncMessageBroker<EmptyMessage> onTapGetUserRecordingStats;
    AsyncMessageBroker<EmptyMessage> onTapGetBestGameSessions;
    AsyncMessageBroker<EmptyMessage> onTapGetRandomGameSessions;
    AsyncMessageBroker<EmptyMessage> onTapGetEngagedUsers;
    AsyncMessageBroker<EmptyMessage> onTapGetLeastEngagedUsers;
    AsyncMessageBroker<EmptyMessage> onTapGetFailedToSetupRecordings;

    SessionRows topSessionsTableSource;
    SessionRows recentSessionsTableSource;
    StatsRows engagedUsersTableSource;
    StatsRows userRecordingStatsTableSource;

    // A selected row, as its position in the table's source list.
    AsyncMessageBroker<int32_t> onSelectTopSessionsTableRow;
    AsyncMessageBroker<int32_t> onSelectRecentSessionsTableRow;
    AsyncMessageBroker<int32_t> onSelectEngagedUsersTableRow;
    AsyncMessageBroker<int32_t> onSelectUserRecordingStatsTableRow;
    // Copies asked for, rows in displayed order.
    AsyncMessageBroker<SessionRows> onCopyTopSessionsTable;
    AsyncMessageBroker<SessionRows> onCopyRecentSessionsTable;
    AsyncMessageBroker<StatsRows> onCopyEngagedUsersTable;
    AsyncMessageBroker<StatsRows> onCopyUserRecordingStatsTable;
    AsyncMessageBroker<VideoModel> onTapShareVideo;
    AsyncMessageBroker<VideoModel> onTapDownloadVideo;
    // Ids imported through the popup.
    AsyncMessageBroker<Ids> onSearchSessionsByIds;
    AsyncMessageBroker<Ids> onSearchUsersByIds;

    // An Alt key is held (the view updates it every frame).
    bool isOptionKeyPressed = false;

    // Puts `message` on top of the log panel, one empty line above the earlier lines.
    void Log(const std::string& message);
};

}  // namespace Fizzmoor::Common
