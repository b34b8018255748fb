/*
 * Converts several kinds of backend results into one row shape that the admin tables read by
 * member name. The From overloads fill the fields, the duration is computed from startAt and endAt
 * on demand, and RowType pairs each shown value with a getter and a text formatter. The download
 * member calls DownloadVideo, which publishes the row through the row's own broker, so a listener
 * has to subscribe to each row it cares about.
 */
#include "tools/admin/SessionTableRow.h"

#include "backend/gateway/ParseGraphQLManager.h"
#include "tools/admin/AdminTexts.h"

#include <cmath>

namespace Fizzmoor::Common {

namespace {

// Serves both node overloads, whose types need only share these accessor names. createdBy is read
// through a nested object, so it stays empty when the node has no creator.
template <class Node>
SessionTableRow::Ptr FromSessionNode(const Node& node) {
    auto row = std::make_shared<SessionTableRow>();
    row->objectId = node.ObjectId();
    row->gameId = node.GameId();
    row->localId = node.LocalId();
    if (node.CreatedBy()) row->createdBy = node.CreatedBy()->ObjectId();
    row->startAt = node.StartAt();
    row->endAt = node.EndAt();
    row->score = node.Score();
    row->battleLeftScore = node.BattleLeftScore();
    row->battleRightScore = node.BattleRightScore();
    return row;
}

}  // namespace

SessionTableRow::Ptr SessionTableRow::From(const Codegen::IAdminUISessionTableRow& node) { return FromSessionNode(node); }

SessionTableRow::Ptr SessionTableRow::From(const Codegen::IGameSessionTileInfo& node) { return FromSessionNode(node); }

SessionTableRow::Ptr SessionTableRow::From(const Codegen::IGetRandomGameSessions_GetRandomGameSessions& source) {
    auto row = std::make_shared<SessionTableRow>();
    row->objectId = source.ObjectId();
    row->gameId = source.GameId();
    row->localId = source.LocalId();
    row->createdBy = source.CreatedBy();
    // Converted to the date-time and double fields the node rows use, so sorting, formatting and
    // the duration need no special case for this source.
    row->startAt = ParseGraphQLManager::FromUnixSeconds(source.StartAt());
    row->endAt = ParseGraphQLManager::FromUnixSeconds(source.EndAt());
    row->score = static_cast<double>(source.Score());
    row->battleLeftScore = static_cast<double>(source.BattleLeftScore());
    row->battleRightScore = static_cast<double>(source.BattleRightScore());
    return row;
}

SessionTableRow::Ptr SessionTableRow::From(const Codegen::IGetFailedToSetupRecordings_GetFailedToSetupRecordings& source) {
    auto row = std::make_shared<SessionTableRow>();
    // Both ids take the value of LocalId, so in these rows objectId cannot be told apart from
    // localId.
    row->objectId = source.LocalId();
    row->gameId = source.GameId();
    row->localId = source.LocalId();
    row->createdBy = source.UserId();
    row->startAt = ParseGraphQLManager::FromUnixSeconds(source.StartAt());
    // The fraction is dropped before the sum, which is made in 64 bits: a start of 1000 and a
    // duration of 12.9 end at 1012, and durationInSeconds then gives 12, not 12.9.
    row->endAt = ParseGraphQLManager::FromUnixSeconds(static_cast<int64_t>(source.StartAt()) +
                                                      static_cast<int64_t>(std::trunc(source.Duration())));
    row->score = 0.0;
    row->battleLeftScore = 0.0;
    row->battleRightScore = 0.0;
    row->downloadUrl = source.DownloadUrl();
    return row;
}

std::optional<double> SessionTableRow::durationInSeconds() const {
    if (!startAt || !endAt) return std::nullopt;
    // UTC ticks make differing offsets cancel out: from 10:00+02:00 to 08:30Z is 1800 s. The cast
    // comes before the division to keep fractions, and an end before the start gives a negative
    // value.
    return static_cast<double>(endAt->UtcTicks() - startAt->UtcTicks()) / platform::graphql::DateTimeOffset::TicksPerSecond;
}

void SessionTableRow::DownloadVideo() {
    // Tests presence only; a local id that is present but empty is still published.
    if (!localId) return;
    // shared_from_this needs a row owned by a shared_ptr, which each From provides through
    // make_shared. A row built on the stack would throw std::bad_weak_ptr here.
    onTapDownloadVideo.Publish(shared_from_this());
}

const engine::ui::TableRowType& SessionTableRow::RowType() {
    using engine::ui::TableMember;
    using Kind = TableMember::Kind;
    // Built on the first call and shared by reference afterwards. The strings are the names by
    // which a table finds a member, so renaming one here has to be matched where tables name it.
    // Dates pass through DateKey in the getter, and DateText formats that key rather than the
    // date-time itself.
    static const engine::ui::TableRowType type{{
        TableMember::Value<SessionTableRow>("objectId", Kind::Field, [](const SessionTableRow& r) { return r.objectId; }, &AdminTexts::Text),
        TableMember::Value<SessionTableRow>("gameId", Kind::Field, [](const SessionTableRow& r) { return r.gameId; }, &AdminTexts::Text),
        TableMember::Value<SessionTableRow>("localId", Kind::Field, [](const SessionTableRow& r) { return r.localId; }, &AdminTexts::Text),
        TableMember::Value<SessionTableRow>("createdBy", Kind::Field, [](const SessionTableRow& r) { return r.createdBy; }, &AdminTexts::Text),
        TableMember::Value<SessionTableRow>("startAt", Kind::Field, [](const SessionTableRow& r) { return AdminTexts::DateKey(r.startAt); },
                                            &AdminTexts::DateText),
        TableMember::Value<SessionTableRow>("endAt", Kind::Field, [](const SessionTableRow& r) { return AdminTexts::DateKey(r.endAt); },
                                            &AdminTexts::DateText),
        TableMember::Value<SessionTableRow>("score", Kind::Field, [](const SessionTableRow& r) { return r.score; }, &AdminTexts::Number),
        TableMember::Value<SessionTableRow>("battleLeftScore", Kind::Field, [](const SessionTableRow& r) { return r.battleLeftScore; }, &AdminTexts::Number),
        TableMember::Value<SessionTableRow>("battleRightScore", Kind::Field, [](const SessionTableRow& r) { return r.battleRightScore; }, &AdminTexts::Number),
        TableMember::Value<SessionTableRow>("durationInSeconds", Kind::Property, [](const SessionTableRow& r) { return r.durationInSeconds(); }, &AdminTexts::Number),
        TableMember::Method<SessionTableRow>("DownloadVideo", [](SessionTableRow& r) { r.DownloadVideo(); }),
    }};
    return type;
}

}  // namespace Fizzmoor::Common
