/*
 * Brings three sources of recording statistics into one row type and exposes it to the tables by
 * member name. Each From copies the counts and turns the game text into an optional id, which
 * gameIdString shows as a name or as the all-games label. The percentage is computed on each read
 * from totalRecordings, which no From sets, so it has to be filled in afterwards.
 */
#include "tools/admin/UserRecordingStatsTableRow.h"

#include "tools/admin/AdminTexts.h"

#include <cfenv>
#include <cmath>

namespace Fizzmoor::Common {

namespace {

// An absent text and an unknown one both end without a game, so both rows show kAllGames.
std::optional<GameId> GameOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return GameIdMethods::StringToGameId(*text);
}

// Serves the two engagement queries, whose rows share these accessors; UserRecordingStats has
// plain fields and is copied separately.
template <class Row>
UserRecordingStatsTableRow::Ptr FromEngagement(const Row& source) {
    auto row = std::make_shared<UserRecordingStatsTableRow>();
    row->userId = source.UserId();
    row->gameId = GameOf(source.GameId());
    row->numberOfRecordings = source.NumberOfRecordings();
    row->numberOfRecordedDays = source.NumberOfRecordedDays();
    return row;
}

}  // namespace

UserRecordingStatsTableRow::Ptr UserRecordingStatsTableRow::From(const ParseGraphQLManager::UserRecordingStats& stats) {
    auto row = std::make_shared<UserRecordingStatsTableRow>();
    row->userId = stats.userId;
    row->gameId = GameOf(stats.gameId);
    row->numberOfRecordings = stats.numberOfRecordings;
    row->numberOfRecordedDays = stats.numberOfRecordedDays;
    return row;
}

UserRecordingStatsTableRow::Ptr UserRecordingStatsTableRow::From(const Codegen::IGetEngagedUsers_GetEngagedUsers& row) {
    return FromEngagement(row);
}

UserRecordingStatsTableRow::Ptr UserRecordingStatsTableRow::From(const Codegen::IGetLeastEngagedUsers_GetLeastEngagedUsers& row) {
    return FromEngagement(row);
}

std::string UserRecordingStatsTableRow::gameIdString() const {
    return gameId ? GameIdMethods::DisplayName(*gameId) : std::string(kAllGames);
}

double UserRecordingStatsTableRow::percentageOfRecordings() const {
    if (totalRecordings == 0) return 0.0;
    // Converted before multiplying: 30,000,000 recordings times 100 would exceed the int32_t
    // range.
    const double share = static_cast<double>(numberOfRecordings) * 100.0 / static_cast<double>(totalRecordings);
    // Halves to the even neighbour, whatever rounding mode the process runs in.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // nearbyint follows the current rounding mode, hence the switch around it. 1 of 8 is 12.5 and
    // gives 12; 3 of 8 is 37.5 and gives 38.
    const double rounded = std::nearbyint(share);
    // The mode outlives this call, so leaving it changed would affect later floating-point work on
    // the thread.
    std::fesetround(previous);
    return rounded;
}

// Requires a row held by a shared_ptr, as the From overloads return.
void UserRecordingStatsTableRow::DownloadVideo() { onTapDownloadVideo.Publish(shared_from_this()); }

const engine::ui::TableRowType& UserRecordingStatsTableRow::RowType() {
    using engine::ui::TableMember;
    using Kind = TableMember::Kind;
    using Row = UserRecordingStatsTableRow;
    // Counts are widened to int64_t and the percentage is wrapped in an optional to suit the
    // shared AdminTexts formatters; the two texts are shown unchanged.
    static const engine::ui::TableRowType type{{
        TableMember::Value<Row>("userId", Kind::Field, [](const Row& r) { return r.userId; }, [](const std::string& v) { return v; }),
        TableMember::Value<Row>("gameIdString", Kind::Property, [](const Row& r) { return r.gameIdString(); },
                                [](const std::string& v) { return v; }),
        TableMember::Value<Row>("numberOfRecordings", Kind::Field, [](const Row& r) { return int64_t{r.numberOfRecordings}; }, &AdminTexts::Integer),
        TableMember::Value<Row>("numberOfRecordedDays", Kind::Field, [](const Row& r) { return int64_t{r.numberOfRecordedDays}; }, &AdminTexts::Integer),
        TableMember::Value<Row>("percentageOfRecordings", Kind::Property, [](const Row& r) { return std::optional<double>(r.percentageOfRecordings()); },
                                &AdminTexts::Number),
        TableMember::Method<Row>("DownloadVideo", [](Row& r) { r.DownloadVideo(); }),
    }};
    return type;
}

}  // namespace Fizzmoor::Common
