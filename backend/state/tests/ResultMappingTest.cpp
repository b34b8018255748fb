// Each sample reply read through the typed client: every selected value reaches its record field,
// so a builder or mapper that reads the wrong member fails here.
#include "ClientFixture.h"
#include "SampleReplies.h"
#include "backend/operations/generated/AdminGetGameSessionByLocalIds_GameSessions_Edges_GameSessionEdge.h"
#include "backend/operations/generated/AdminGetGameSessionByLocalIds_GameSessions_Edges_Node_CreatedBy_User.h"
#include "backend/operations/generated/AdminGetGameSessionByLocalIds_GameSessions_Edges_Node_GameSession.h"
#include "backend/operations/generated/AdminGetGameSessionByLocalIds_GameSessions_GameSessionConnection.h"
#include "backend/operations/generated/AdminGetGameSessionBySessionIds_GameSessions_Edges_GameSessionEdge.h"
#include "backend/operations/generated/AdminGetGameSessionBySessionIds_GameSessions_Edges_Node_GameSession.h"
#include "backend/operations/generated/AdminGetGameSessionBySessionIds_GameSessions_GameSessionConnection.h"
#include "backend/operations/generated/CreateFile_CreateFile_CreateFilePayload.h"
#include "backend/operations/generated/CreateFile_CreateFile_FileInfo_FileInfo.h"
#include "backend/operations/generated/GetSessionVideoUrl_CallCloudCode_CallCloudCodePayload.h"
#include "backend/operations/generated/GetUserGameSessionsByGameIds_UserGameSessions_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetUserGameSessionsByGameIds_UserGameSessions_Edges_Node_CreatedBy_User.h"
#include "backend/operations/generated/GetUserGameSessionsByGameIds_UserGameSessions_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetUserGameSessionsByGameIds_UserGameSessions_GameSessionConnection.h"
#include "backend/operations/generated/GetUserRandomSessions_CallCloudCode_CallCloudCodePayload.h"
#include "backend/operations/generated/SaveJumpRopeUserInfo_SaveJumpRopeUserInfo_SaveJumpRopeUserInfoResult.h"
#include "backend/operations/generated/SaveSurvey_CreateSurvey_CreateSurveyPayload.h"
#include "backend/operations/generated/SaveSurvey_CreateSurvey_Survey_Survey.h"
#include "backend/operations/generated/SyncTokenTransactions_SyncTokenTransactions_NewTransactions_SyncTokenTransactionsNewTransaction.h"
#include "backend/operations/generated/SyncTokenTransactions_SyncTokenTransactions_SyncTokenTransactionsResponse.h"

#include <gtest/gtest.h>

namespace Codegen {
namespace {

using platform::graphql::DateTimeOffset;
using platform::graphql::Json;

// Feeds canned reply bodies through the typed client and checks the records that come out, field
// by field. Each test makes its own Replies, queues the body for an operation, calls that
// operation's Watch, takes a result with First and unwraps it with Data. The body is fixed text,
// so the arguments given to Watch do not shape it, and expected values have to match SampleReplies
// rather than the call. A reply must be queued before the watch that reads it, in the same order
// as the watches.
struct Replies : testing::ClientFixture {
    // Queues the operation's sample reply; the next watch reads it.
    void Queue(const std::string& operation) { connection->replies.push_back(testing::SampleReplies().at(operation)); }
    // Reported errors fail the test with the first message, but the function goes on, so a result
    // that carries both errors and data still yields its data.
    template <class T>
    std::shared_ptr<const T> Data(const platform::graphql::OperationResult<T>& result) {
        EXPECT_FALSE(result.Errors.has_value()) << (result.Errors ? result.Errors->front().Message : "");
        // The ASSERT macros of gtest return without a value and so cannot be used in a function
        // that returns one. Throwing ends the test here, before a caller can dereference a null
        // pointer.
        if (!result.Data) throw std::logic_error("no data");
        // The returned pointer shares ownership, so the data stays alive after the result it came
        // from is gone.
        return result.Data;
    }
};

TEST(ResultMappingTest, SessionsByGameIdsCarryEveryTileField) {
    Replies r;
    r.Queue("GetUserGameSessionsByGameIds");
    auto data = r.Data(r.First(r.services->Client->GetUserGameSessionsByGameIds()->Watch("u1", std::vector<std::optional<std::string>>{"g"}, 5)));
    // ASSERT leaves the test before an absent connection or edge list is dereferenced below. The
    // field checks use EXPECT, so one wrong field does not hide the others.
    ASSERT_TRUE(data->UserGameSessions() && data->UserGameSessions()->Edges());
    ASSERT_EQ(data->UserGameSessions()->Edges()->size(), 1u);
    const auto& node = *data->UserGameSessions()->Edges()->at(0)->Node();
    // TileSession("R10") puts "o-" before the id it is given, hence o-R10.
    EXPECT_EQ(node.ObjectId(), "o-R10");
    EXPECT_EQ(node.LocalId(), "local_1");
    ASSERT_TRUE(node.CreatedBy());
    EXPECT_EQ(node.CreatedBy()->ObjectId(), "u1");
    // This value comes from the reply; the call above asked for game g.
    EXPECT_EQ(node.GameId(), "RezOzovida");
    // The reply says 10:00 at +02:00, which is 10 - 2 = 08:00 UTC, so this holds only if equality
    // compares instants.
    EXPECT_EQ(node.StartAt(), DateTimeOffset::FromParts(2021, 1, 1, 8, 0, 0, 0, 0));
    // The offset as written must survive parsing too: +02:00 is 2 * 60 = 120 minutes. The equality
    // above would not notice its loss.
    EXPECT_EQ(node.StartAt()->OffsetMinutes(), 120);
    EXPECT_EQ(node.EndAt(), DateTimeOffset::FromParts(2021, 1, 1, 8, 5, 0, 0, 0));
    EXPECT_EQ(node.Score(), 3.0);
    // A JSON null has to arrive as an empty optional, not as a score of 0.
    EXPECT_EQ(node.BattleLeftScore(), std::nullopt);
    EXPECT_EQ(node.HasVideo(), true);
    EXPECT_EQ(node.Duration(), 12.5);
}

TEST(ResultMappingTest, AdminLookUpsCarryEveryRowField) {
    Replies r;
    r.Queue("AdminGetGameSessionByLocalIds");
    // Both replies are queued up front, so their order must follow the order of the two watches:
    // R2 for the local id lookup, then R3 for the session id lookup.
    r.Queue("AdminGetGameSessionBySessionIds");
    auto byLocal = r.Data(r.First(r.services->Client->AdminGetGameSessionByLocalIds()->Watch(std::vector<std::optional<std::string>>{"local_2"})));
    auto bySession = r.Data(r.First(r.services->Client->AdminGetGameSessionBySessionIds()->Watch(std::vector<std::optional<std::string>>{"o-R3"})));
    ASSERT_EQ(byLocal->GameSessions()->Edges()->size(), 1u);
    ASSERT_EQ(bySession->GameSessions()->Edges()->size(), 1u);
    const auto& local = *byLocal->GameSessions()->Edges()->at(0)->Node();
    EXPECT_EQ(local.ObjectId(), "o-R2");
    EXPECT_EQ(local.LocalId(), "local_2");
    ASSERT_TRUE(local.CreatedBy());
    EXPECT_EQ(local.CreatedBy()->ObjectId(), "u2");
    EXPECT_EQ(local.GameId(), "g");
    // The row sample has null times, which covers the empty case that the tile sample leaves out.
    EXPECT_EQ(local.StartAt(), std::nullopt);
    EXPECT_EQ(local.EndAt(), std::nullopt);
    EXPECT_EQ(local.Score(), 10.0);
    // Left and right differ, 4 and 6, so a mapper that swaps the two fails.
    EXPECT_EQ(local.BattleLeftScore(), 4.0);
    EXPECT_EQ(local.BattleRightScore(), 6.0);
    EXPECT_EQ(local.HasVideo(), false);
    EXPECT_EQ(local.Duration(), 30.0);
    const auto& session = *bySession->GameSessions()->Edges()->at(0)->Node();
    // Both lookups get rows from the same builder, so the object id is what tells the second reply
    // from the first.
    EXPECT_EQ(session.ObjectId(), "o-R3");
    EXPECT_EQ(session.BattleRightScore(), 6.0);
}

TEST(ResultMappingTest, SurveyJumpRopeTokenSyncAndFileMutations) {
    Replies r;
    r.Queue("SaveSurvey");
    auto survey = r.Data(r.First(r.services->Client->SaveSurvey()->Watch("sv", "u1", std::make_shared<const Json>(Json{{"q", 1}}), std::nullopt)));
    ASSERT_TRUE(survey->CreateSurvey() && survey->CreateSurvey()->Survey());
    const auto& saved = *survey->CreateSurvey()->Survey();
    EXPECT_EQ(saved.ObjectId(), "s");
    EXPECT_EQ(saved.SurveyId(), "sv");
    ASSERT_TRUE(saved.Answers());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The comparison is on the JSON value, not on the pointer.
    EXPECT_EQ(*saved.Answers(), (Json{{"q", 1}}));
    EXPECT_EQ(saved.GameId(), std::nullopt);

    r.Queue("SaveJumpRopeUserInfo");
    auto jump = r.Data(r.First(r.services->Client->SaveJumpRopeUserInfo()->Watch("u1", 10.0, 20.0)));
    ASSERT_TRUE(jump->SaveJumpRopeUserInfo());
    // The reply holds a count of 3 and a time of 1, so swapped fields would show. The 10 and 20
    // passed to Watch are not echoed back.
    EXPECT_EQ(jump->SaveJumpRopeUserInfo()->TotalJumpCountDelta(), 3.0);
    EXPECT_EQ(jump->SaveJumpRopeUserInfo()->TotalJumpTimeDelta(), 1.0);

    r.Queue("SyncTokenTransactions");
    // The list sent is empty, yet the reply still names two processed ids and one new transaction,
    // because it is fixed text.
    auto sync = r.Data(r.First(r.services->Client->SyncTokenTransactions()->Watch(
        std::vector<std::shared_ptr<SyncTokenTransactionsInputTransactions>>{}, 1, 2)));
    ASSERT_TRUE(sync->SyncTokenTransactions());
    ASSERT_TRUE(sync->SyncTokenTransactions()->ProcessedLocalIds());
    EXPECT_EQ(*sync->SyncTokenTransactions()->ProcessedLocalIds(), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(sync->SyncTokenTransactions()->NewTransactions());
    ASSERT_EQ(sync->SyncTokenTransactions()->NewTransactions()->size(), 1u);
    const auto& transaction = *sync->SyncTokenTransactions()->NewTransactions()->at(0);
    EXPECT_EQ(transaction.LocalId(), "l");
    EXPECT_EQ(transaction.UserId(), "u");
    EXPECT_EQ(transaction.Change(), -1);
    EXPECT_EQ(transaction.TransactionType(), "spend");
    // The reply has null metadata, and either form is accepted: no pointer at all, or a pointer to
    // a JSON null. The pointer test comes first so that is_null is not called through a null
    // pointer.
    EXPECT_TRUE(!transaction.Metadata() || transaction.Metadata()->is_null());
    EXPECT_TRUE(transaction.IsSyncedToClient());

    r.Queue("CreateFile");
    auto file = r.Data(r.First(r.services->Client->CreateFile()->Watch("f.mp4")));
    ASSERT_TRUE(file->CreateFile() && file->CreateFile()->FileInfo());
    EXPECT_EQ(file->CreateFile()->FileInfo()->Name(), "f.mp4");
    EXPECT_EQ(file->CreateFile()->FileInfo()->Url(), "https://f");
}

TEST(ResultMappingTest, CloudFunctionResultsKeepTheirText) {
    Replies r;
    // One const object serves both watches below.
    auto params = std::make_shared<const Json>(Json{{"localId", "l"}});
    r.Queue("GetSessionVideoUrl");
    auto url = r.Data(r.First(r.services->Client->GetSessionVideoUrl()->Watch(params)));
    ASSERT_TRUE(url->CallCloudCode());
    // In the reply, result is a JSON string with escaped quotes. Decoding the reply once removes
    // the escapes, and the text inside must then stay text instead of being parsed into an object.
    EXPECT_EQ(url->CallCloudCode()->Result(), R"({"downloadUrl":"https://x"})");
    r.Queue("GetUserRandomSessions");
    auto random = r.Data(r.First(r.services->Client->GetUserRandomSessions()->Watch(params)));
    ASSERT_TRUE(random->CallCloudCode());
    EXPECT_EQ(random->CallCloudCode()->Result(), R"({"downloadUrl":"https://x"})");
}

}  // namespace
}  // namespace Codegen
