/*
 * Guards the schema classes and enumerations against accidental change: numeric enumerator values,
 * initial member values, member order and the markers in the member tables. MemberNames and
 * JsonNames read a class's static table, while other tests go through the accessors of real
 * instances. The accessors share one name for reading and writing, the latter taking an argument.
 * Many expectations are literal positions or counts, so adding or moving a schema field means
 * updating them together with the table.
 */
#include "backend/schema/Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace BackendSchema {
namespace {

// Needs no instance of T, as the table is static. The names come back in table order, which is
// what the order tests compare.
template <class T>
std::vector<std::string> MemberNames() {
    std::vector<std::string> names;
    // The name is a string_view, and its conversion to std::string is explicit, so emplace_back
    // works where push_back would not compile.
    for (const auto& member : T::Members()) names.emplace_back(member.name);
    return names;
}

// Goes through the same table as MemberNames, so the two results line up index by index and can be
// compared directly.
template <class T>
std::vector<std::string> JsonNames() {
    std::vector<std::string> names;
    for (const auto& member : T::Members()) names.emplace_back(member.jsonName);
    return names;
}

// A field at zero-based position n takes 2n for ascending and 2n + 1 for descending. startAt_DESC
// is 13, hence position 6, and password_ASC is 10, hence position 5.
TEST(TypesTest, SortOrdersCountFromZeroTwoPerField) {
    struct Case {
        const char* name;
        int32_t value;
        int32_t expected;
    };
    // The enumerators belong to different types, so each is cast to int32_t to fit in one table.
    // Checking a late enumerator such as id_DESC catches a field added or dropped anywhere before
    // it.
    const Case cases[] = {
        {"GameSessionOrder::objectId_ASC", static_cast<int32_t>(Types::GameSessionOrder::objectId_ASC), 0},
        {"GameSessionOrder::startAt_DESC", static_cast<int32_t>(Types::GameSessionOrder::startAt_DESC), 13},
        {"GameSessionOrder::score_DESC", static_cast<int32_t>(Types::GameSessionOrder::score_DESC), 17},
        {"GameSessionOrder::id_DESC", static_cast<int32_t>(Types::GameSessionOrder::id_DESC), 39},
        {"UserOrder::password_ASC", static_cast<int32_t>(Types::UserOrder::password_ASC), 10},
        {"UserOrder::id_DESC", static_cast<int32_t>(Types::UserOrder::id_DESC), 31},
        {"RoleOrder::id_DESC", static_cast<int32_t>(Types::RoleOrder::id_DESC), 15},
        {"SessionOrder::id_DESC", static_cast<int32_t>(Types::SessionOrder::id_DESC), 21},
        {"GameSessionMappingOrder::id_DESC", static_cast<int32_t>(Types::GameSessionMappingOrder::id_DESC), 15},
        {"JumpRopeGameInfoOrder::id_DESC", static_cast<int32_t>(Types::JumpRopeGameInfoOrder::id_DESC), 17},
        {"JumpRopeUserInfoOrder::id_DESC", static_cast<int32_t>(Types::JumpRopeUserInfoOrder::id_DESC), 15},
        {"KioskGameSessionOrder::id_DESC", static_cast<int32_t>(Types::KioskGameSessionOrder::id_DESC), 25},
        {"SurveyOrder::id_DESC", static_cast<int32_t>(Types::SurveyOrder::id_DESC), 17},
        {"TokenTransactionOrder::id_DESC", static_cast<int32_t>(Types::TokenTransactionOrder::id_DESC), 21},
        {"TokenTransactionOrder::isSyncedToClient_ASC",
         static_cast<int32_t>(Types::TokenTransactionOrder::isSyncedToClient_ASC), 18},
        {"RoleOrder::ACL_DESC", static_cast<int32_t>(Types::RoleOrder::ACL_DESC), 7},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
    // Checked at compile time; a different underlying type would break code that relies on the
    // 32-bit width.
    static_assert(std::is_same_v<std::underlying_type_t<Types::GameSessionOrder>, int32_t>);
}

// The values are checked at several points, so an enumerator slipped in between two of them shifts
// the later ones and fails.
TEST(TypesTest, OtherEnumerationsHaveTheirSchemaValues) {
    EXPECT_EQ(static_cast<int32_t>(Types::CloudCodeFunction::GetEngagedUsers), 0);
    EXPECT_EQ(static_cast<int32_t>(Types::CloudCodeFunction::GetSessionVideoUrl), 6);
    EXPECT_EQ(static_cast<int32_t>(Types::CloudCodeFunction::GetUserRandomSessions), 8);
    EXPECT_EQ(static_cast<int32_t>(Types::CloudCodeFunction::SyncTokenTransactions), 12);
    EXPECT_EQ(static_cast<int32_t>(Types::ReadPreference::PRIMARY), 0);
    EXPECT_EQ(static_cast<int32_t>(Types::ReadPreference::NEAREST), 4);
}

// New outputs start with zero or false in their plain members and with absent values or null
// pointers elsewhere.
TEST(TypesTest, NewOutputsHoldTheirConstructionValues) {
    Types::JumpRopeGameInfo info;
    EXPECT_EQ(info.jumpCount(), 0.0f);
    EXPECT_EQ(info.calorie(), 0.0f);
    EXPECT_FALSE(info.characterId0().has_value());
    EXPECT_FALSE(info.characterId1().has_value());
    EXPECT_EQ(info.id(), std::nullopt);
    EXPECT_EQ(info.createdAt(), nullptr);
    EXPECT_EQ(info.ACL(), nullptr);

    Types::TokenTransaction transaction;
    EXPECT_EQ(transaction.change(), 0.0f);
    EXPECT_FALSE(transaction.isSyncedToClient());
    EXPECT_EQ(transaction.userId(), nullptr);

    Types::PublicACL publicAcl;
    // These flags are optional and start absent, so unset can be told apart from false.
    EXPECT_FALSE(publicAcl.read().has_value());
    EXPECT_FALSE(publicAcl.write().has_value());
    Types::UserACL userAcl;
    EXPECT_FALSE(userAcl.read());
    EXPECT_FALSE(userAcl.write());

    Types::GameSessionConnection connection;
    EXPECT_EQ(connection.count(), 0);
    EXPECT_EQ(connection.pageInfo(), nullptr);
    // The edges list starts as a null pointer, not as an empty list, so code that walks it has to
    // check first.
    EXPECT_EQ(connection.edges(), nullptr);
    Types::PageInfo page;
    EXPECT_FALSE(page.hasNextPage());
    EXPECT_FALSE(page.hasPreviousPage());
    EXPECT_FALSE(Types::LogOutPayload().ok());
    EXPECT_FALSE(Types::Query().health());

    Types::GameSessionData row;
    // The times and scores of this row are plain numbers, so an unset one cannot be told from a
    // real 0.
    EXPECT_EQ(row.startAt(), 0);
    EXPECT_EQ(row.endAt(), 0);
    EXPECT_EQ(row.score(), 0);
    EXPECT_EQ(row.battleLeftScore(), 0);
    EXPECT_EQ(row.battleRightScore(), 0);
    EXPECT_EQ(row.duration(), 0);
    // One expectation covers four members: a single present value, even an empty text, would make
    // the expression true.
    EXPECT_FALSE(row.objectId() || row.gameId() || row.localId() || row.createdBy());
    Types::UserRecordingStats stats;
    EXPECT_EQ(stats.userCreatedAt(), 0);
    EXPECT_EQ(stats.numberOfRecordings(), 0);
    EXPECT_EQ(stats.numberOfRecordedDays(), 0);
    EXPECT_FALSE(stats.userId() || stats.gameId());
}

// Values written through an interface are read back through the class and the other way round,
// which proves that both reach the same storage and that no second copy of a member exists.
TEST(TypesTest, InterfacesReachTheClassesOwnMembers) {
    Types::GameSession session;
    session.objectId("abc");
    Types::ParseObject& parseObject = session;
    Types::Node& node = session;
    EXPECT_EQ(parseObject.objectId(), "abc");
    node.id("R2FtZVNlc3Npb246YWJj");
    EXPECT_EQ(session.id(), "R2FtZVNlc3Npb246YWJj");
    auto acl = std::make_shared<Types::ACL>();
    parseObject.ACL(acl);
    EXPECT_EQ(session.ACL().get(), acl.get());
    auto date = std::make_shared<std::any>(std::string("2021-01-01T00:00:00.000Z"));
    session.updatedAt(date);
    EXPECT_EQ(parseObject.updatedAt().get(), date.get());

    Types::SchemaPointerField pointer;
    Types::SchemaField& field = pointer;
    field.name("createdBy");
    EXPECT_EQ(pointer.name(), "createdBy");
    // The inherited name is listed once, ahead of the class's own member.
    EXPECT_EQ(MemberNames<Types::SchemaPointerField>(), (std::vector<std::string>{"name", "targetClassName"}));
}

// Setters keep the given pointer and do not copy the list behind it. Passing nullptr or
// std::nullopt makes the member absent again.
TEST(TypesTest, SettersShareInstancesAndClearWithAbsentValues) {
    Types::ACL acl;
    auto users = std::make_shared<std::vector<std::shared_ptr<Types::UserACL>>>();
    acl.users(users);
    EXPECT_EQ(acl.users().get(), users.get());
    acl.users(nullptr);
    EXPECT_EQ(acl.users(), nullptr);
    // The accessor ends in an underscore because public is a C++ keyword.
    acl.public_(std::make_shared<Types::PublicACL>());
    EXPECT_NE(acl.public_(), nullptr);

    Types::User user;
    user.freeTokens(3.5f);
    EXPECT_EQ(user.freeTokens(), 3.5f);
    user.freeTokens(std::nullopt);
    EXPECT_FALSE(user.freeTokens().has_value());
}

TEST(TypesTest, ObjectClassesBeginWithTheCommonMembers) {
    EXPECT_EQ(MemberNames<Types::JumpRopeGameInfo>(),
              (std::vector<std::string>{"id", "objectId", "createdAt", "updatedAt", "ACL", "jumpCount", "calorie",
                                        "characterId0", "characterId1"}));
    EXPECT_EQ(MemberNames<Types::KioskGameSession>(),
              (std::vector<std::string>{"id", "objectId", "createdAt", "updatedAt", "ACL", "localId", "gameId",
                                        "startAt", "endAt", "score", "createdBy", "battleLeftScore",
                                        "battleRightScore"}));
    // The user's password belongs to its inputs only.
    auto userMembers = MemberNames<Types::User>();
    // Counting, and not looking at one position, rules the password out wherever it might stand in
    // the table.
    EXPECT_EQ(std::count(userMembers.begin(), userMembers.end(), "password"), 0);
    EXPECT_EQ(userMembers.size(), 15u);
    auto createUser = MemberNames<Types::CreateUserFieldsInput>();
    // Stops the test here if the table is too short, since the indexing below is unchecked.
    ASSERT_GE(createUser.size(), 3u);
    EXPECT_EQ(createUser[1], "username");
    EXPECT_EQ(createUser[2], "password");
}

// The two markers split by direction: outputs carry a JSON name equal to the member name and are
// never marked required, while inputs leave the JSON name empty and mark their mandatory members.
TEST(TypesTest, OutputMembersCarryTheJsonNameMarkerAndInputsTheRequiredMarker) {
    EXPECT_EQ(JsonNames<Types::Viewer>(), MemberNames<Types::Viewer>());
    EXPECT_EQ(JsonNames<Types::ParseObject>(), MemberNames<Types::ParseObject>());
    for (const auto& member : Types::CreateGameSessionFieldsInput::Members()) {
        EXPECT_TRUE(member.jsonName.empty()) << member.name;
        // Compared for each member, so both a missing marker and one too many are caught.
        bool shouldBeRequired = member.name == "localId" || member.name == "gameId" || member.name == "createdBy";
        EXPECT_EQ(member.required, shouldBeRequired) << member.name;
    }
    for (const auto& member : Types::GameSession::Members()) EXPECT_FALSE(member.required) << member.name;
}

TEST(TypesTest, RootsListTheirFieldsInSchemaOrder) {
    auto query = MemberNames<Types::Query>();
    // Asserted and not merely expected, because the fixed indexes below would read past the end of
    // a shorter table.
    ASSERT_EQ(query.size(), 29u);
    EXPECT_EQ(query.front(), "node");
    EXPECT_EQ(query[7], "gameSession");
    EXPECT_EQ(query[8], "gameSessions");
    EXPECT_EQ(query[21], "health");
    EXPECT_EQ(query[23], "class");
    EXPECT_EQ(query.back(), "getUserRecordingStats");
    auto mutation = MemberNames<Types::Mutation>();
    ASSERT_EQ(mutation.size(), 44u);
    EXPECT_EQ(mutation.front(), "createRole");
    // Positions 29 and 30 are neighbours, so together they pin the border between
    // deleteTokenTransaction and createFile; an entry added before it moves both.
    EXPECT_EQ(mutation[29], "deleteTokenTransaction");
    EXPECT_EQ(mutation[30], "createFile");
    EXPECT_EQ(mutation[38], "callCloudCode");
    EXPECT_EQ(mutation.back(), "saveJumpRopeUserInfo");
}

}  // namespace
}  // namespace BackendSchema
