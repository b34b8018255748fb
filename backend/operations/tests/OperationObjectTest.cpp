/*
 * Runs 25 operation classes on top of a connection that records request bodies. An operation gets
 * an executor and a resolver, formats its arguments into variables and joins them with its
 * document in an OperationRequest, whose JSON body is compared as text. Watch and ExecuteAsync
 * take the same path and then go through the executor to the connection, where the tests count and
 * inspect what was sent. The other tests fix when bad arguments fail, how subscriptions turn into
 * requests, and what a constructor demands.
 */
#include "ClientParts.h"
#include "backend/operations/generated/AdminGetGameSessionByLocalIdsQuery.h"
#include "backend/operations/generated/AdminGetGameSessionBySessionIdsQuery.h"
#include "backend/operations/generated/CreateGameSessionMutation.h"
#include "backend/operations/generated/SaveSurveyMutation.h"
#include "backend/operations/generated/DeleteGameSessionVideoMutation.h"
#include "backend/operations/generated/GetBestGameSessionsQuery.h"
#include "backend/operations/generated/GetEngagedUsersQuery.h"
#include "backend/operations/generated/GetFailedToSetupRecordingsQuery.h"
#include "backend/operations/generated/GetGameSessionByLocalIdQuery.h"
#include "backend/operations/generated/GetLeastEngagedUsersQuery.h"
#include "backend/operations/generated/GetRandomGameSessionsQuery.h"
#include "backend/operations/generated/GetUserBestAndRecentSessionsQuery.h"
#include "backend/operations/generated/GetUserBestLevelSessionQuery.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCountQuery.h"
#include "backend/operations/generated/GetUserGameSessionsByGameIdsQuery.h"
#include "backend/operations/generated/GetRecentJumpRopeSessionsQuery.h"
#include "backend/operations/generated/GetUserRecordingStatsQuery.h"
#include "backend/operations/generated/LogInAnonymouslyMutation.h"
#include "backend/operations/generated/LogOutMutation.h"
#include "backend/operations/generated/SaveJumpRopeUserInfoMutation.h"
#include "backend/operations/generated/SyncTokenTransactionsMutation.h"
#include "backend/operations/generated/UpdateUserMutation.h"
#include "backend/operations/generated/CreateFileMutation.h"
#include "backend/operations/generated/GetSessionVideoUrlMutation.h"
#include "backend/operations/generated/GetUserRandomSessionsMutation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Codegen {
namespace {

using platform::graphql::DateTimeOffset;
using platform::graphql::Json;
using platform::graphql::JsonDocument;
using platform::graphql::OperationRequest;
using Texts = std::vector<std::optional<std::string>>;

// The connection is shared by the executors made from this fixture, so bodies sent by its
// operations collect in one list in sending order.
struct Fixture {
    std::shared_ptr<testing::RecordingConnection> connection = std::make_shared<testing::RecordingConnection>();
    std::shared_ptr<platform::graphql::SerializerResolver> resolver = testing::MakeResolver();

    // Reads the result type from the operation's own Executor alias, so a caller names the
    // operation and nothing else. It suits operations constructed from an executor and a resolver;
    // LogOutMutation takes just an executor and is built by hand.
    template <class TOperation>
    TOperation Make() {
        return TOperation(testing::MakeExecutor<typename TOperation::Executor::ResultData>(connection), *resolver);
    }
};

// Gives the shared, constant form in which operations accept free JSON arguments, parsed from text
// so that a row can show input and expected output alike.
JsonDocument Document(const char* text) {
    return std::make_shared<const Json>(platform::graphql::ParseJson(text));
}

// The hour is local to the offset, which is in minutes: At(9, 540) is written as
// 2021-01-01T09:00:00.000+09:00, midnight in UTC.
DateTimeOffset At(int hour, int offsetMinutes) {
    return DateTimeOffset::FromParts(2021, 1, 1, hour, 0, 0, 0, offsetMinutes);
}

struct RequestRow {
    // Must be the operation's name exactly, because it is compared with the request name and
    // placed in the expected body.
    const char* name;
    std::function<OperationRequest(Fixture&)> make;
    const char* variables;  // the expected "variables" member; nullptr: no member at all
};

TEST(OperationObjectTest, EachOperationWritesItsVariablesInDocumentOrder) {
    // These inputs live outside the table because the lambdas capture them by reference. The game
    // id is set first, but localId still comes first in the expected JSON.
    auto session = std::make_shared<CreateGameSessionFieldsInput>();
    session->SetGameId("RezOzovida");
    session->SetLocalId("local_1");
    auto user = std::make_shared<UpdateUserFieldsInput>();
    // Shows that an assigned null inside an input survives the trip into the variables.
    user->SetUsername(std::nullopt);
    auto transaction = std::make_shared<SyncTokenTransactionsInputTransactions>();
    transaction->SetChange(-2);

    // An optional argument without a value is written as null, as in sessionIds or gameId, whereas
    // an unassigned field of an input object is left out. Doubles keep their fraction, so 12.0
    // does not become 12.
    const RequestRow rows[] = {
        {"AdminGetGameSessionByLocalIds", [](Fixture& f) { return f.Make<AdminGetGameSessionByLocalIdsQuery>().CreateRequest(Texts{"a", "b"}); },
         R"({"localIds":["a","b"]})"},
        {"AdminGetGameSessionBySessionIds", [](Fixture& f) { return f.Make<AdminGetGameSessionBySessionIdsQuery>().CreateRequest(std::nullopt); },
         R"({"sessionIds":null})"},
        {"CreateGameSession", [&](Fixture& f) { return f.Make<CreateGameSessionMutation>().CreateRequest(session); },
         R"({"input":{"localId":"local_1","gameId":"RezOzovida"}})"},
        {"SaveSurvey", [](Fixture& f) { return f.Make<SaveSurveyMutation>().CreateRequest("s1", "u1", Document(R"({"q":[1,2]})"), std::nullopt); },
         R"({"surveyId":"s1","answeredBy":"u1","answers":{"q":[1,2]},"gameId":null})"},
        {"DeleteGameSessionVideo", [](Fixture& f) { return f.Make<DeleteGameSessionVideoMutation>().CreateRequest("o1"); },
         R"({"objectId":"o1"})"},
        {"GetBestGameSessions", [](Fixture& f) { return f.Make<GetBestGameSessionsQuery>().CreateRequest("g", At(0, 0), At(9, 540), 10); },
         R"({"gameId":"g","since":"2021-01-01T00:00:00.000Z","until":"2021-01-01T09:00:00.000+09:00","limit":10})"},
        {"GetEngagedUsers", [](Fixture& f) { return f.Make<GetEngagedUsersQuery>().CreateRequest(std::nullopt, 1, 2, 3); },
         R"({"gameId":null,"since":1,"until":2,"limit":3})"},
        {"GetFailedToSetupRecordings", [](Fixture& f) { return f.Make<GetFailedToSetupRecordingsQuery>().CreateRequest("g", 1, 2, 3); },
         R"({"gameId":"g","since":1,"until":2,"limit":3})"},
        {"GetGameSessionByLocalId", [](Fixture& f) { return f.Make<GetGameSessionByLocalIdQuery>().CreateRequest("local_1"); },
         R"({"localId":"local_1"})"},
        {"GetLeastEngagedUsers", [](Fixture& f) { return f.Make<GetLeastEngagedUsersQuery>().CreateRequest("g", -1, 0, 5); },
         R"({"gameId":"g","since":-1,"until":0,"limit":5})"},
        {"GetRandomGameSessions", [](Fixture& f) { return f.Make<GetRandomGameSessionsQuery>().CreateRequest("g", 1, 2, 3); },
         R"({"gameId":"g","since":1,"until":2,"limit":3})"},
        {"GetUserBestAndRecentSessions", [](Fixture& f) { return f.Make<GetUserBestAndRecentSessionsQuery>().CreateRequest("u", "g"); },
         R"({"userId":"u","gameId":"g"})"},
        {"GetUserBestLevelSession", [](Fixture& f) { return f.Make<GetUserBestLevelSessionQuery>().CreateRequest("u", "g", "l/1", Texts{"win"}); },
         R"({"userId":"u","gameId":"g","levelPath":"l/1","endCauses":["win"]})"},
        {"GetUserBestScoreAndSessionsCount", [](Fixture& f) { return f.Make<GetUserBestScoreAndSessionsCountQuery>().CreateRequest("u", "g"); },
         R"({"userId":"u","gameId":"g"})"},
        {"GetUserGameSessionsByGameIds", [](Fixture& f) { return f.Make<GetUserGameSessionsByGameIdsQuery>().CreateRequest("u", Texts{"a", std::nullopt}, 7); },
         R"({"userId":"u","gameIds":["a",null],"limit":7})"},
        {"GetRecentJumpRopeSessions", [](Fixture& f) { return f.Make<GetRecentJumpRopeSessionsQuery>().CreateRequest("u", At(10, 120)); },
         R"({"userId":"u","since":"2021-01-01T10:00:00.000+02:00"})"},
        {"GetUserRecordingStats", [](Fixture& f) { return f.Make<GetUserRecordingStatsQuery>().CreateRequest(std::nullopt, Texts{"g"}, 1, 2, false); },
         R"({"userIds":null,"gameIds":["g"],"since":1,"until":2,"includeGlobalGameStats":false})"},
        {"LogInAnonymously", [](Fixture& f) { return f.Make<LogInAnonymouslyMutation>().CreateRequest(Document(R"({"anonymous":{"id":"x"}})")); },
         R"({"authData":{"anonymous":{"id":"x"}}})"},
        {"LogOut", [](Fixture& f) { return LogOutMutation(testing::MakeExecutor<ILogOutResult>(f.connection)).CreateRequest(); },
         nullptr},
        {"SaveJumpRopeUserInfo", [](Fixture& f) { return f.Make<SaveJumpRopeUserInfoMutation>().CreateRequest("u", 12.0, 3.5); },
         R"({"userId":"u","totalJumpCount":12.0,"totalJumpTime":3.5})"},
        {"SyncTokenTransactions", [&](Fixture& f) { return f.Make<SyncTokenTransactionsMutation>().CreateRequest(std::vector{transaction}, 1, 2); },
         R"({"transactions":[{"change":-2}],"freeTokens":1,"paidTokens":2})"},
        {"UpdateUser", [&](Fixture& f) { return f.Make<UpdateUserMutation>().CreateRequest("u", user); },
         R"({"id":"u","input":{"username":null}})"},
        {"CreateFile", [](Fixture& f) { return f.Make<CreateFileMutation>().CreateRequest("file.mp4"); },
         R"({"file":"file.mp4"})"},
        {"GetSessionVideoUrl", [](Fixture& f) { return f.Make<GetSessionVideoUrlMutation>().CreateRequest(nullptr); },
         R"({"inputParams":null})"},
        {"GetUserRandomSessions", [](Fixture& f) { return f.Make<GetUserRandomSessionsMutation>().CreateRequest(Document(R"({"userId":"u","limit":2})")); },
         R"({"inputParams":{"userId":"u","limit":2}})"},
    };
    // Stops before the loop if a row was added or lost, so the number must change with the table.
    ASSERT_EQ(std::size(rows), 25u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        OperationRequest request = row.make(f);
        EXPECT_EQ(request.Name(), row.name);
        // The id is the document's hash and so does not depend on the variables.
        EXPECT_EQ(request.Id(), request.Document().Hash().Value);
        EXPECT_EQ(request.Strategy(), platform::graphql::RequestStrategy::Default);
        Json body = request.ToJsonBody();
        auto text = request.Document().Body();
        // The expected body is put together by hand in the order query, operationName, variables.
        // Dumping the document as a JSON string adds the outer quotes and escapes the inner ones,
        // as LogOut needs for its quoted clientMutationId. With no variables, the comma and the
        // key disappear too.
        std::string expected = R"({"query":)" + Json(std::string(text.begin(), text.end())).dump() + R"(,"operationName":")" +
                               row.name + "\"" + (row.variables ? std::string(R"(,"variables":)") + row.variables : "") + "}";
        // Compared as raw text, because comparing parsed JSON would not notice a change in member
        // order.
        EXPECT_EQ(platform::graphql::JsonReader::RawText(body), expected);
    }
}

TEST(OperationObjectTest, MissingArgumentsFailByTheirKind) {
    Fixture f;
    // Turns the failure into the parameter name, so one line can check a case. An exception of
    // another kind is not caught here and fails the test.
    auto failsWith = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const platform::graphql::ArgumentNullException& e) {
            return e.ParamName().value_or("");
        }
        return "no error";
    };
    // The list is required here although its elements may be null, as the row with ["a",null]
    // shows.
    EXPECT_EQ(failsWith([&] { f.Make<GetUserGameSessionsByGameIdsQuery>().CreateRequest("u", std::nullopt, 1); }), "value");
    EXPECT_EQ(failsWith([&] { f.Make<GetGameSessionByLocalIdQuery>().CreateRequest(std::nullopt); }), "value");
    // A null input object is refused like a null string; both report value, the name for the
    // argument as a whole.
    EXPECT_EQ(failsWith([&] { f.Make<CreateGameSessionMutation>().CreateRequest(nullptr); }), "value");
    EXPECT_EQ(failsWith([&] { f.Make<LogInAnonymouslyMutation>().CreateRequest(nullptr); }), "value");
    // The reverse case: the list is there, but an element is missing, and the _elm suffix says so.
    EXPECT_EQ(failsWith([&] { f.Make<AdminGetGameSessionByLocalIdsQuery>().CreateRequest(Texts{"a", std::nullopt}); }), "value_elm");
    EXPECT_EQ(failsWith([&] {
                  // The type is written out so that the braces make a list of one null pointer.
                  f.Make<SyncTokenTransactionsMutation>().CreateRequest(
                      std::vector<std::shared_ptr<SyncTokenTransactionsInputTransactions>>{nullptr}, 1, 2);
              }),
              "value_elm");
}

TEST(OperationObjectTest, WatchFailsAtTheCallAndExecuteAsyncInItsFuture) {
    Fixture f;
    auto query = f.Make<GetGameSessionByLocalIdQuery>();
    // Watch builds its request during the call, so the bad argument throws at once and no
    // observable is returned.
    EXPECT_THROW(query.Watch(std::nullopt), platform::graphql::ArgumentNullException);
    // The same mistake must not throw here, or the test would end; it is kept in the future and
    // comes out of get.
    auto future = query.ExecuteAsync(std::nullopt, {});
    EXPECT_THROW(future.get(), platform::graphql::ArgumentNullException);
    // Both failures happen before sending, so the connection has seen nothing.
    EXPECT_TRUE(f.connection->bodies.empty());
}

TEST(OperationObjectTest, WatchSendsOnlyWhenSubscribedAndOncePerSubscription) {
    Fixture f;
    auto query = f.Make<GetUserRecordingStatsQuery>();
    auto results = query.Watch(Texts{"u"}, std::nullopt, 1, 2, std::nullopt);
    // Creating the observable sends nothing yet.
    EXPECT_TRUE(f.connection->bodies.empty());
    int seen = 0;
    // Two subscriptions to one observable mean two requests, with one result delivered to each
    // callback. The counter is read straight afterwards, so results must arrive before Subscribe
    // returns.
    results.Subscribe([&](const auto&) { ++seen; });
    results.Subscribe([&](const auto&) { ++seen; });
    EXPECT_EQ(seen, 2);
    // Fatal on a mismatch, because the next line indexes into the list.
    ASSERT_EQ(f.connection->bodies.size(), 2u);
    // Looking the key up with at throws if it is missing, so this proves that the null is really
    // sent.
    EXPECT_EQ(f.connection->bodies[0].at("variables").at("includeGlobalGameStats"), Json());
    // Waiting with get ensures the third body has been recorded before it is read at index 2.
    query.ExecuteAsync(Texts{"u"}, std::nullopt, 1, 2, true, {}).get();
    EXPECT_EQ(f.connection->bodies[2].at("variables").at("includeGlobalGameStats"), Json(true));
}

TEST(OperationObjectTest, RequestsOfOneOperationShareIdAndDocument) {
    Fixture f;
    auto query = f.Make<GetGameSessionByLocalIdQuery>();
    OperationRequest a = query.CreateRequest("a");
    OperationRequest b = query.CreateRequest("b");
    // The same hash that the document has in the document tests, so changing the query text
    // changes this id.
    EXPECT_EQ(a.Id(), "a6acf53d9d9a8e5c029971765d479ffc");
    EXPECT_EQ(a.Id(), b.Id());
    // Both requests refer to one document object instead of holding copies.
    EXPECT_EQ(&a.Document(), &b.Document());
    // The reported type is the result interface, not a class that implements it.
    EXPECT_EQ(query.ResultType(), typeid(IGetGameSessionByLocalIdResult));
}

TEST(OperationObjectTest, LogOutSendsNoVariablesEvenFromAReadyMap) {
    Fixture f;
    LogOutMutation logOut(testing::MakeExecutor<ILogOutResult>(f.connection));
    // Create takes variables that are already JSON, without formatting arguments. LogOut discards
    // the map, as its document declares no variables.
    Json body = logOut.Create({{"x", Json(1)}}).ToJsonBody();
    EXPECT_FALSE(body.contains("variables"));
    // For comparison, an operation that has variables passes the ready map through unchanged.
    Json other = f.Make<GetGameSessionByLocalIdQuery>().Create({{"localId", Json("z")}}).ToJsonBody();
    EXPECT_EQ(other.at("variables").at("localId"), "z");
}

TEST(OperationObjectTest, ConstructionChecksTheExecutorAndResolvesFormatters) {
    Fixture f;
    // The null executor is refused in the constructor rather than at the first send.
    EXPECT_THROW(GetGameSessionByLocalIdQuery(nullptr, *f.resolver), platform::graphql::ArgumentNullException);
    // Holds the standard serializers alone, which do not include one named Object.
    platform::graphql::SerializerResolver withoutObject(platform::graphql::CreateStandardSerializers());
    try {
        // The authData argument needs the Object formatter, and the constructor looks it up, so a
        // missing registration shows before any request is made.
        LogInAnonymouslyMutation(testing::MakeExecutor<ILogInAnonymouslyResult>(f.connection), withoutObject);
        FAIL();
    } catch (const platform::graphql::ArgumentException& e) {
        // The message must name the missing type, which is what leads a reader to the absent
        // registration.
        EXPECT_STREQ(e.what(), "No serializer for type `Object` found.");
    }
}

}  // namespace
}  // namespace Codegen
