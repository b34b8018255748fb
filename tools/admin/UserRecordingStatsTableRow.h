#pragma once

#include "backend/gateway/ParseGraphQLManager.h"
#include "backend/operations/generated/GetEngagedUsers_GetEngagedUsers_UserRecordingStats.h"
#include "backend/operations/generated/GetLeastEngagedUsers_GetLeastEngagedUsers_UserRecordingStats.h"
#include "engine/ui/TableMember.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/util/GameId.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// Recording statistics of one user for one game, or for all games (no game). Shared like the
// session rows; the download button publishes the row itself. Main thread.
class UserRecordingStatsTableRow : public std::enable_shared_from_this<UserRecordingStatsTableRow> {
public:
    using Ptr = std::shared_ptr<UserRecordingStatsTableRow>;
    static constexpr const char* kAllGames = "<All Games>";

    std::string userId;
    std::optional<GameId> gameId;  // none: the all-games row
    int32_t numberOfRecordings = 0;
    int32_t numberOfRecordedDays = 0;
    // Base of the percentage; 0 until the statistics query sets it.
    int32_t totalRecordings = 0;
    AsyncMessageBroker<Ptr> onTapDownloadVideo;

    // Game texts that are no member name give no game.
    static Ptr From(const ParseGraphQLManager::UserRecordingStats& stats);
    static Ptr From(const Codegen::IGetEngagedUsers_GetEngagedUsers& row);
    static Ptr From(const Codegen::IGetLeastEngagedUsers_GetLeastEngagedUsers& row);

    // The game's display name, or "<All Games>".
    std::string gameIdString() const;
    // numberOfRecordings × 100 / totalRecordings rounded half to even; 0 when the total is 0.
    double percentageOfRecordings() const;
    void DownloadVideo();

    static const engine::ui::TableRowType& RowType();
};

}  // namespace Fizzmoor::Common
