#pragma once

#include "backend/operations/generated/GetFailedToSetupRecordings_GetFailedToSetupRecordings_SetupRecordingData.h"
#include "backend/operations/generated/GetRandomGameSessions_GetRandomGameSessions_GameSessionData.h"
#include "backend/operations/generated/IAdminUISessionTableRow.h"
#include "backend/operations/generated/IGameSessionTileInfo.h"
#include "engine/ui/TableMember.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "platform/graphql/DateTimeOffset.h"

#include <memory>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// One game session in an admin table. Rows are shared (the table and its list hold the same
// row), and the download button publishes the row itself. Main thread.
class SessionTableRow : public std::enable_shared_from_this<SessionTableRow> {
public:
    using Ptr = std::shared_ptr<SessionTableRow>;

    std::optional<std::string> objectId;   // backend object id
    std::optional<std::string> gameId;     // GameId member name as stored on the backend
    std::optional<std::string> localId;    // names the session's video files
    std::optional<std::string> createdBy;  // object id of the player
    std::optional<platform::graphql::DateTimeOffset> startAt;
    std::optional<platform::graphql::DateTimeOffset> endAt;
    std::optional<double> score;
    std::optional<double> battleLeftScore;
    std::optional<double> battleRightScore;
    std::optional<std::string> downloadUrl;  // failed-setup rows only
    // The download button was tapped; the row is the message.
    AsyncMessageBroker<Ptr> onTapDownloadVideo;

    // A node of the best-sessions query or of either id look-up.
    static Ptr From(const Codegen::IAdminUISessionTableRow& node);
    // A node of the user-sessions query.
    static Ptr From(const Codegen::IGameSessionTileInfo& node);
    // A random-session row: times are Unix seconds, scores integers.
    static Ptr From(const Codegen::IGetRandomGameSessions_GetRandomGameSessions& row);
    // A failed-setup row: ends at StartAt + Duration truncated toward zero; scores 0.
    static Ptr From(const Codegen::IGetFailedToSetupRecordings_GetFailedToSetupRecordings& row);

    // endAt − startAt in seconds with fractions; none unless both are present.
    std::optional<double> durationInSeconds() const;
    // Publishes the row when it has a local id; otherwise nothing.
    void DownloadVideo();

    // The members a table may show, by name.
    static const engine::ui::TableRowType& RowType();
};

}  // namespace Fizzmoor::Common
