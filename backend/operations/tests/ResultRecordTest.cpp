/*
 * Pins down when generated result records count as equal and what they hash to. Tests build
 * records directly or through Make and Tile, then check Equals, GetHashCode or both. Fields mostly
 * compare by value, with absent kept apart from zero and empty text, while JSON documents compare
 * by instance. Records of different classes stay unequal even when their contents and hashes
 * agree. The literal hash numbers fix the seed, the multiplier and the way fields are mixed, so a
 * change to any of these shows up here.
 */
#include "backend/operations/generated/GetEngagedUsersResult.h"
#include "backend/operations/generated/GetEngagedUsers_GetEngagedUsers_UserRecordingStats.h"
#include "backend/operations/generated/GetLeastEngagedUsers_GetLeastEngagedUsers_UserRecordingStats.h"
#include "backend/operations/generated/GetUserBestAndRecentSessions_Best_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetUserBestAndRecentSessions_Recent_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_GameSessionConnection.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Sessions_GameSessionConnection.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_VisibleSessions_GameSessionConnection.h"
#include "backend/operations/generated/GetUserRecordingStats_GetUserRecordingStats_UserRecordingStats.h"
#include "backend/operations/generated/LogInAnonymously_LogInWith_Viewer_User_User.h"
#include "backend/operations/generated/LogOut_LogOut_LogOutPayload.h"
#include "backend/operations/generated/SaveJumpRopeUserInfo_SaveJumpRopeUserInfo_SaveJumpRopeUserInfoResult.h"
#include "backend/operations/generated/SaveSurvey_CreateSurvey_Survey_Survey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Codegen {
namespace {

using platform::graphql::DateTimeOffset;
using platform::graphql::Json;

// Forwards its arguments into a shared, read-only T. A braced list cannot be deduced through the
// parameter pack, so callers name the list type, as in Make<Rows>(Rows{a, b}).
template <class T, class... Args>
std::shared_ptr<const T> Make(Args&&... args) {
    return std::make_shared<const T>(std::forward<Args>(args)...);
}

using Creator = CreateGameSession_CreateGameSession_GameSession_CreatedBy_User;
using BestNode = GetUserBestAndRecentSessions_Best_Edges_Node_GameSession;
using RecentNode = GetUserBestAndRecentSessions_Recent_Edges_Node_GameSession;

// Fixes every constructor argument except the three parameters, so two tiles differ only in what
// the test passes. Each call allocates a new object, so equality between two tiles must come from
// their fields and not from identity.
std::shared_ptr<const BestNode> Tile(std::optional<double> score, std::shared_ptr<const Creator> createdBy = nullptr,
                                     std::optional<DateTimeOffset> startAt = std::nullopt) {
    return Make<BestNode>("o1", "local_1", createdBy, "g", startAt, std::nullopt, score, std::nullopt, std::nullopt, true,
                          std::nullopt, 12.0, std::nullopt, std::nullopt, std::nullopt);
}

TEST(ResultRecordTest, HashesFollowTheSeedAndMultiplier) {
    using JumpResult = SaveJumpRopeUserInfo_SaveJumpRopeUserInfo_SaveJumpRopeUserInfoResult;
    // The number can be worked out by hand: the 32-bit halves of the double 1.0 XOR to 0x3FF00000,
    // which times 397 wraps to 657457152, and XOR with the seed 5 gives 657457157. The 0.0 field
    // contributes nothing.
    EXPECT_EQ(JumpResult(1.0, 0.0).GetHashCode(), 657457157);
    // Negative zero has its sign bit set, yet it must hash like 0.0 because the two compare equal.
    EXPECT_EQ(JumpResult(1.0, -0.0).GetHashCode(), 657457157);
    // An absent field contributes 0, which leaves just the seed.
    EXPECT_EQ(LogOut_LogOut_LogOutPayload(std::nullopt).GetHashCode(), 5);
    EXPECT_EQ(GetUserBestScoreAndSessionsCount_Sessions_GameSessionConnection(0).GetHashCode(), 5);
    // 3 * 397 is 1191, and 5 XOR 1191 is 1186.
    EXPECT_EQ(GetUserBestScoreAndSessionsCount_Sessions_GameSessionConnection(3).GetHashCode(), 1186);
    EXPECT_EQ(GetUserBestScoreAndSessionsCount_Best_Edges_GameSessionEdge(nullptr).GetHashCode(), 5);
    EXPECT_EQ(GetUserBestScoreAndSessionsCount_Best_GameSessionConnection(nullptr).GetHashCode(), 5);
    EXPECT_EQ(GetUserBestScoreAndSessionsCount_Best_Edges_Node_GameSession(std::nullopt).GetHashCode(), 5);
    EXPECT_EQ(GetUserBestScoreAndSessionsCount_Best_Edges_Node_GameSession(1.0).GetHashCode(), 657457157);
}

// Equality walks the lists position by position, while the hash XORs the element contributions
// together, so reordering changes the first and not the second.
TEST(ResultRecordTest, ListsCompareByPositionWhileTheirHashIgnoresOrder) {
    using Row = GetEngagedUsers_GetEngagedUsers_UserRecordingStats;
    using Rows = std::vector<std::shared_ptr<const IGetEngagedUsers_GetEngagedUsers>>;
    auto a = Make<Row>("a", std::nullopt, 1, 1);
    auto b = Make<Row>("b", "g", 2, 2);
    GetEngagedUsersResult absent(nullptr), empty(Make<Rows>());
    // A missing list and an empty list are different values although both hash to 5: equal hashes
    // do not imply equal records.
    EXPECT_FALSE(absent.Equals(&empty));
    EXPECT_EQ(absent.GetHashCode(), 5);
    EXPECT_EQ(empty.GetHashCode(), 5);

    // abCopy holds a fresh copy of row a, so its equality with ab shows that elements are compared
    // by content and not by pointer.
    GetEngagedUsersResult ab(Make<Rows>(Rows{a, b})), ba(Make<Rows>(Rows{b, a})), abCopy(Make<Rows>(Rows{Make<Row>(*a), b}));
    EXPECT_TRUE(ab.Equals(&abCopy));
    EXPECT_FALSE(ab.Equals(&ba));
    EXPECT_EQ(ab.GetHashCode(), ba.GetHashCode());
    GetEngagedUsersResult twice(Make<Rows>(Rows{a, a}));
    EXPECT_EQ(twice.GetHashCode(), 5);  // the two contributions cancel

    // Null elements are allowed: two nulls at the same position match, while a null against row b
    // does not. Neither case may dereference the null.
    GetEngagedUsersResult holeA(Make<Rows>(Rows{a, nullptr})), holeB(Make<Rows>(Rows{Make<Row>(*a), nullptr}));
    EXPECT_TRUE(holeA.Equals(&holeB));
    EXPECT_FALSE(holeA.Equals(&ab));
}

TEST(ResultRecordTest, RecordsOfDifferentClassesAreNeverEqual) {
    GetEngagedUsers_GetEngagedUsers_UserRecordingStats engaged("u", "g", 1, 2);
    GetLeastEngagedUsers_GetLeastEngagedUsers_UserRecordingStats least("u", "g", 1, 2);
    // The cast selects the comparison through the common base, where the class of the other record
    // has to be checked before any field is.
    EXPECT_FALSE(engaged.Equals(static_cast<const RecordObject*>(&least)));
    // The class takes no part in the hash, so records with the same field values collide here
    // without being equal.
    EXPECT_EQ(engaged.GetHashCode(), least.GetHashCode());

    GetUserBestScoreAndSessionsCount_Sessions_GameSessionConnection sessions(4);
    GetUserBestScoreAndSessionsCount_VisibleSessions_GameSessionConnection visible(4);
    EXPECT_FALSE(sessions.Equals(static_cast<const RecordObject*>(&visible)));
    GetUserBestScoreAndSessionsCount_Sessions_GameSessionConnection sessionsCopy(4);
    EXPECT_TRUE(sessions.Equals(&sessionsCopy));

    auto best = Tile(3.0);
    // Receives the same field values as Tile(3.0), which leaves the class as the sole difference
    // from best.
    RecentNode recent("o1", "local_1", nullptr, "g", std::nullopt, std::nullopt, 3.0, std::nullopt, std::nullopt, true,
                      std::nullopt, 12.0, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(best->Equals(static_cast<const RecordObject*>(&recent)));
    EXPECT_EQ(best->GetHashCode(), recent.GetHashCode());
}

TEST(ResultRecordTest, FieldRulesOfTheSessionRecords) {
    // An absent score is not a score of zero.
    EXPECT_FALSE(Tile(std::nullopt)->Equals(Tile(0.0).get()));
    EXPECT_TRUE(Tile(0.0)->Equals(Tile(-0.0).get()));

    auto nan = Tile(std::numeric_limits<double>::quiet_NaN());
    // NaN is unequal to itself as a field value, so two separate tiles holding it differ.
    EXPECT_FALSE(nan->Equals(Tile(std::numeric_limits<double>::quiet_NaN()).get()));
    EXPECT_TRUE(nan->Equals(nan.get()));  // the same object comes before the fields

    // 10:00 at an offset of 120 minutes is 08:00 UTC, the same instant as the first value.
    // Equality goes by the instant, so the hash must ignore the offset as well.
    auto utc = Tile(1.0, nullptr, DateTimeOffset::FromParts(2021, 1, 1, 8, 0, 0, 0, 0));
    auto east = Tile(1.0, nullptr, DateTimeOffset::FromParts(2021, 1, 1, 10, 0, 0, 0, 120));
    EXPECT_TRUE(utc->Equals(east.get()));
    EXPECT_EQ(utc->GetHashCode(), east->GetHashCode());

    auto withCreator = Tile(1.0, Make<Creator>("u1"));
    EXPECT_TRUE(Tile(1.0)->Equals(Tile(1.0).get()));
    // Checked in both directions, since the null creator is once on the left and once on the
    // right; either side has to cope with it.
    EXPECT_FALSE(Tile(1.0)->Equals(withCreator.get()));
    EXPECT_FALSE(withCreator->Equals(Tile(1.0).get()));
    EXPECT_TRUE(withCreator->Equals(Tile(1.0, Make<Creator>("u1")).get()));
    EXPECT_FALSE(withCreator->Equals(Tile(1.0, Make<Creator>("U1")).get()));  // ordinal, case-sensitive
    const IGameSessionTileInfo& view = *withCreator;
    EXPECT_EQ(view.CreatedBy()->ObjectId(), "u1");
}

TEST(ResultRecordTest, TextsDatesAndDocuments) {
    // a and b differ just in an absent text against an empty one, which must not be treated as the
    // same.
    GetUserRecordingStats_GetUserRecordingStats_UserRecordingStats a("u", std::nullopt, 1, 2, 3), b("u", "", 1, 2, 3),
        c("u", std::nullopt, 1, 2, 3);
    EXPECT_FALSE(a.Equals(&b));
    EXPECT_TRUE(a.Equals(&c));
    EXPECT_EQ(a.GetHashCode(), c.GetHashCode());

    LogInAnonymously_LogInWith_Viewer_User_User utc("u", std::nullopt, DateTimeOffset::FromParts(2021, 1, 1, 8, 0, 0, 0, 0));
    LogInAnonymously_LogInWith_Viewer_User_User east("u", std::nullopt, DateTimeOffset::FromParts(2021, 1, 1, 10, 0, 0, 0, 120));
    EXPECT_TRUE(utc.Equals(&east));
    EXPECT_EQ(utc.GetHashCode(), east.GetHashCode());

    // Both documents are parsed from the same text but are separate instances. The record compares
    // the pointers, so s1 differs from s2, while s3 shares the first document and equals s1.
    auto first = std::make_shared<const Json>(platform::graphql::ParseJson(R"({"a":1})"));
    auto second = std::make_shared<const Json>(platform::graphql::ParseJson(R"({"a":1})"));
    SaveSurvey_CreateSurvey_Survey_Survey s1("o", "s", first, std::nullopt), s2("o", "s", second, std::nullopt),
        s3("o", "s", first, std::nullopt), n1("o", "s", nullptr, std::nullopt), n2("o", "s", nullptr, std::nullopt);
    EXPECT_FALSE(s1.Equals(&s2));
    EXPECT_TRUE(s1.Equals(&s3));
    EXPECT_TRUE(n1.Equals(&n2));
    // A bare nullptr has no record type, so the casts direct one call to the typed comparison and
    // the next to the one through the base. Both must return false for null.
    EXPECT_FALSE(s1.Equals(static_cast<const SaveSurvey_CreateSurvey_Survey_Survey*>(nullptr)));
    EXPECT_FALSE(s1.Equals(static_cast<const RecordObject*>(nullptr)));
}

}  // namespace
}  // namespace Codegen
