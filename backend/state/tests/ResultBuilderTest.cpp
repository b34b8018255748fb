/*
 * Tests the path from a reply to its result: builders read the JSON, entities are merged into the
 * store, and result factories turn the stored data into records. Most tests push a canned reply
 * through the fixture's client and inspect the result, the stored entities and the store's
 * version. Others call a builder or a factory directly, to reach states the canned connection
 * cannot produce. The GQLClientTest cases check how the client is put together and which HTTP
 * clients it asks for. Each test makes its own fixture, so versions count from an empty store.
 */
#include "ClientFixture.h"
#include "SampleReplies.h"
#include "backend/operations/generated/LogOutMutation.h"
#include "backend/state/generated/GameSessionConnectionData.h"
#include "backend/state/generated/GameSessionEdgeData.h"
#include "backend/state/generated/GameSessionEntity.h"
#include "backend/state/generated/GetEngagedUsersBuilder.h"
#include "backend/state/generated/GetEngagedUsersResultFactory.h"
#include "backend/state/generated/GetSessionVideoUrlBuilder.h"
#include "backend/state/generated/GetSessionVideoUrlResultFactory.h"
#include "backend/state/generated/GetUserBestLevelSessionResultInfo.h"
#include "backend/state/generated/UserEntity.h"
#include "platform/graphql/GraphQLClientException.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

namespace Codegen {
namespace {

using platform::graphql::EntityId;
using platform::graphql::Json;
using State::GameSessionEntity;
using State::UserEntity;
using Texts = std::vector<std::optional<std::string>>;

// Tests the exception's type by rethrowing it; a class derived from TException also matches. The
// pointer must not be empty.
template <class TException>
bool Holds(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Shortcuts for two watches that merge into the same stored sessions, and for looking into the
// store.
struct Builders : testing::ClientFixture {
    // Queues the reply and then watches, so the request gets this very text as long as the queue
    // was empty. The watch arguments do not influence the canned answer.
    auto BestLevel(const std::string& reply) {
        connection->replies.push_back(reply);
        return First(services->Client->GetUserBestLevelSession()->Watch("u1", "RezOzovida", "l/1", std::nullopt));
    }
    auto RecentJumpRope(const std::string& reply) {
        connection->replies.push_back(reply);
        return First(services->Client->GetRecentJumpRopeSessions()->Watch("u1", platform::graphql::DateTimeOffset()));
    }
    // Reads the current snapshot, so it shows the store after the latest build; the result is null
    // when the entity is not held.
    template <class TEntity>
    std::shared_ptr<const TEntity> Stored(const char* kind, const char* id) {
        return services->EntityStore->CurrentSnapshot().GetEntity<TEntity>(EntityId(kind, Json(id)));
    }
    uint64_t Version() { return services->EntityStore->CurrentSnapshot().Version(); }
};

TEST(ResultBuilderTest, AWellFormedReplyBecomesRecordsAndStoredEntities) {
    Builders b;
    auto result = b.BestLevel(testing::SampleReplies().at("GetUserBestLevelSession"));
    ASSERT_TRUE(result.Data);
    EXPECT_FALSE(result.Errors.has_value());
    // Asserted, not just expected, because the next line takes element 0.
    ASSERT_EQ(result.Data->Best()->Edges()->size(), 1u);
    const IGameSessionTileInfo& node = *result.Data->Best()->Edges()->at(0)->Node();
    EXPECT_EQ(node.ObjectId(), "o-R1");
    EXPECT_EQ(node.CreatedBy()->ObjectId(), "u1");
    // The offset of 120 minutes sent with the time is kept, not normalised to zero.
    EXPECT_EQ(node.StartAt()->OffsetMinutes(), 120);
    EXPECT_EQ(node.Score(), 3.0);
    // A nullable score without a value stays absent; it does not turn into 0.
    EXPECT_FALSE(node.BattleLeftScore().has_value());
    EXPECT_EQ(node.LevelPath(), "l/1");
    // The info lists both entities the reply touched: the session and the user who created it.
    EXPECT_EQ(result.DataInfo->EntityIds(),
              (std::set<EntityId>{EntityId("GameSession", Json("R1")), EntityId("User", Json("VXNlcjp1MQ"))}));
    // The first build moves the store from version 0 to 1, and the info records the version it
    // belongs to.
    EXPECT_EQ(result.DataInfo->Version(), 1u);
    EXPECT_EQ(b.Version(), 1u);
    ASSERT_TRUE(b.Stored<UserEntity>("User", "VXNlcjp1MQ"));
    // The user is known only as a session's creator, so fields outside that selection are unset:
    // the optional name is absent and the creation time has its default value.
    EXPECT_FALSE(b.Stored<UserEntity>("User", "VXNlcjp1MQ")->Username().has_value());
    EXPECT_EQ(b.Stored<UserEntity>("User", "VXNlcjp1MQ")->CreatedAt(), platform::graphql::DateTimeOffset());
}

// Two operations select different fields of session R1. The second build must overwrite what it
// selected and keep the rest.
TEST(ResultBuilderTest, MergesKeepFieldsTheNextSelectionLacks) {
    Builders b;
    b.BestLevel(testing::SampleReplies().at("GetUserBestLevelSession"));
    auto recent = b.RecentJumpRope(testing::SampleReplies().at("GetRecentJumpRopeSessions"));
    ASSERT_TRUE(recent.Data) << (recent.Errors ? recent.Errors->front().Message : "");
    auto session = b.Stored<GameSessionEntity>("GameSession", "R1");
    ASSERT_TRUE(session);
    // These three values come from the first reply and must survive the second build.
    EXPECT_EQ(session->ObjectId(), "o-R1");
    EXPECT_EQ(session->LevelPath(), "l/1");
    EXPECT_EQ(session->Score(), 3.0);
    EXPECT_EQ(session->StartAt()->ToIsoString(), "2021-01-02T00:00:00.000Z");
    EXPECT_FALSE(session->EndAt().has_value());  // selected and null: cleared
    // The entity holds a reference to the other entity, not its contents; the record read below
    // follows that reference to reach the jump count.
    EXPECT_EQ(session->JumpRopeInfo(), EntityId("JumpRopeGameInfo", Json("J1")));
    EXPECT_EQ(recent.Data->Recent()->Edges()->at(0)->Node()->JumpRopeInfo()->JumpCount(), 100.0);

    // a user first seen as a creator is completed by a later login reply
    b.connection->replies.push_back(testing::SampleReplies().at("LogInAnonymously"));
    auto login = testing::ClientFixture::First(b.services->Client->LogInAnonymously()->Watch(std::make_shared<const Json>(Json::object())));
    ASSERT_TRUE(login.Data);
    EXPECT_EQ(login.Data->LogInWith()->Viewer()->SessionToken(), "r:token");
    // The same user id was stored without a name by the first reply; the login fills it in on the
    // existing entity.
    EXPECT_EQ(b.Stored<UserEntity>("User", "VXNlcjp1MQ")->Username(), "anon");
}

// Complements the merge test: a field that was not selected is kept, while one that was selected
// and came back null is cleared.
TEST(ResultBuilderTest, ASelectedFieldSentAsNullClearsTheStoredValue) {
    Builders b;
    b.BestLevel(testing::SampleReplies().at("GetUserBestLevelSession"));
    ASSERT_EQ(b.Stored<GameSessionEntity>("GameSession", "R1")->HasVideo(), true);
    std::string cleared = testing::SampleReplies().at("GetUserBestLevelSession");
    // 15 is the length of "hasVideo":true with its quotes: 10 for the name, 1 for the colon and 4
    // for the value. The replacement happens to be equally long.
    cleared.replace(cleared.find(R"("hasVideo":true)"), 15, R"("hasVideo":null)");
    auto result = b.BestLevel(cleared);
    ASSERT_TRUE(result.Data);
    EXPECT_FALSE(b.Stored<GameSessionEntity>("GameSession", "R1")->HasVideo().has_value());
    EXPECT_FALSE(result.Data->Best()->Edges()->at(0)->Node()->HasVideo().has_value());
    // Shows that only the nulled field changed.
    EXPECT_EQ(b.Stored<GameSessionEntity>("GameSession", "R1")->LevelPath(), "l/1");
}

// The reverse order of the merge test: the narrower selection arrives first, so the fields it
// lacks must be absent, not empty texts.
TEST(ResultBuilderTest, ASessionFirstStoredWithoutItsTextsHasThemAbsent) {
    Builders b;
    b.RecentJumpRope(testing::SampleReplies().at("GetRecentJumpRopeSessions"));
    auto session = b.Stored<GameSessionEntity>("GameSession", "R1");
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->ObjectId().has_value());
    EXPECT_FALSE(session->GameId().has_value());
    EXPECT_FALSE(session->CreatedBy().has_value());
}

// Repeats within one reply are merged under one id, while the result keeps both edges in their
// places.
TEST(ResultBuilderTest, TheSameSessionTwiceInOneReplyIsOneEntity) {
    Builders b;
    std::string twice = R"({"data":{"best":{"__typename":"GameSessionConnection","edges":[{"__typename":"GameSessionEdge","node":)" +
                        testing::TileSession("R1") + R"(},{"__typename":"GameSessionEdge","node":)" + testing::TileSession("R1") + "}]}}}";
    auto result = b.BestLevel(twice);
    ASSERT_TRUE(result.Data);
    EXPECT_EQ(result.Data->Best()->Edges()->size(), 2u);
    EXPECT_EQ(result.DataInfo->EntityIds().size(), 2u);  // the session and its user, once each
    // Equals compares the two node records by value, so it does not matter whether they are the
    // same object.
    EXPECT_TRUE(result.Data->Best()->Edges()->at(0)->Node()->Equals(result.Data->Best()->Edges()->at(1)->Node().get()));
}

// One reply and what must come of it; data says whether a result is expected beside any errors.
struct FrameRow {
    const char* name;
    std::string reply;
    bool data;
    std::vector<std::string> messages;  // client errors expected; empty with hasErrors false: none at all
    // Kept apart from messages to tell "no error list at all" from a list whose texts are given.
    bool hasErrors;
};

TEST(ResultBuilderTest, TheReplyFrame) {
    // Only the "best" member without its outer braces, so that rows can place it inside a "data"
    // object of their own.
    const std::string good = R"("best":)" + testing::Connection(testing::TileSession("R1"));
    // Covers the combinations of "data" and "errors". In the row where "data" is a number, the
    // reply's own error is dropped, because unreadable data replaces everything with one client
    // error; in the last row unreadable errors leave the data in place.
    const FrameRow rows[] = {
        {"data and errors together", R"({"data":{)" + good + R"(},"errors":[{"message":"partial"}]})", true, {"partial"}, true},
        {"errors without data", R"({"errors":[{"message":"first"},{"message":"second"}]})", false, {"first", "second"}, true},
        {"data null", R"({"data":null,"errors":[{"message":"denied"}]})", false, {"denied"}, true},
        // A "data" of another kind is a malformed reply, not an empty success.
        {"data a list", R"({"data":[1]})", false, {"The reply's \"data\" is not an object."}, true},
        {"data an empty list", R"({"data":[]})", false, {"The reply's \"data\" is not an object."}, true},
        {"data a number", R"({"data":5,"errors":[{"message":"ignored"}]})", false, {"The reply's \"data\" is not an object."}, true},
        {"data a text", R"({"data":"x"})", false, {"The reply's \"data\" is not an object."}, true},
        {"nothing at all", R"({})", false, {}, false},
        {"errors that cannot be parsed keep the data", R"({"data":{)" + good + R"(},"errors":5})", true, {"?"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new store for each row, so no row sees entities from another.
        Builders b;
        auto result = b.BestLevel(row.reply);
        EXPECT_EQ(result.Data != nullptr, row.data);
        // Must hold before the errors are read through the optional below.
        ASSERT_EQ(result.Errors.has_value(), row.hasErrors);
        if (!row.hasErrors) continue;
        ASSERT_EQ(result.Errors->size(), row.messages.size());
        for (size_t i = 0; i < row.messages.size(); ++i) {
            // "?" stands for a message that is not compared; the count of errors is still checked.
            if (row.messages[i] != "?") {
                EXPECT_EQ(result.Errors->at(i).Message, row.messages[i]);
            }
        }
    }
}

// Calls the builder directly, since the canned connection cannot deliver an exception and a body
// together.
TEST(ResultBuilderTest, TransportFailuresAndNonObjectRootsBecomeOneClientError) {
    Builders b;
    auto builder = b.services->BuildersByOperation.at("GetUserBestLevelSession");
    platform::graphql::Response failed;
    failed.Exception = std::make_exception_ptr(std::runtime_error("connection refused"));
    auto outcome = builder(failed);
    ASSERT_TRUE(outcome.Errors);
    ASSERT_EQ(outcome.Errors->size(), 1u);
    EXPECT_EQ(outcome.Errors->at(0).Message, "connection refused");
    // The key is present even without a body, with JSON null as its value.
    EXPECT_TRUE(outcome.Errors->at(0).Extensions.at("body").is_null());
    EXPECT_FALSE(outcome.HasData);

    // The exception stays set while a body is added. It still wins: there is one error, and "bad
    // request" appears only inside the quoted body.
    failed.Body = Json::parse(R"({"errors":[{"message":"bad request"}]})");
    outcome = builder(failed);
    ASSERT_EQ(outcome.Errors->size(), 1u);
    // The expected value is a JSON string holding the body's text, not a parsed object.
    EXPECT_EQ(outcome.Errors->at(0).Extensions.at("body"), Json(R"({"errors":[{"message":"bad request"}]})"));

    auto rootIsList = b.BestLevel(R"([1,2])");
    EXPECT_FALSE(rootIsList.Data);
    ASSERT_EQ(rootIsList.Errors->size(), 1u);
    // The original exception travels with the client error, so its type can be checked after it
    // has become a message.
    EXPECT_TRUE(Holds<platform::graphql::InvalidOperationException>(rootIsList.Errors->at(0).Exception));
    EXPECT_EQ(rootIsList.Errors->at(0).Extensions.at("body"), Json("[1,2]"));

    EXPECT_FALSE(builder(platform::graphql::Response{}).Errors.has_value());  // no body: no errors at all
}

TEST(ResultBuilderTest, AFailedReplyLeavesTheStoreUnchanged) {
    Builders b;
    b.BestLevel(testing::SampleReplies().at("GetUserBestLevelSession"));
    // Later checks compare with the version after one successful build, not with zero.
    uint64_t before = b.Version();
    // The second list element is null, so the whole reply is refused; no trace of R99 may reach
    // the store.
    auto nullEdge = b.BestLevel(R"({"data":{"best":{"__typename":"GameSessionConnection","edges":[)" + testing::TileSession("R99") + ",null]}}}");
    EXPECT_FALSE(nullEdge.Data);
    ASSERT_EQ(nullEdge.Errors->size(), 1u);
    EXPECT_EQ(b.Version(), before);
    EXPECT_FALSE(b.Stored<GameSessionEntity>("GameSession", "R99"));

    // The object under "best" names the wrong type, which is refused even though its list is
    // empty.
    auto wrongType = b.BestLevel(R"({"data":{"best":{"__typename":"GameSessionEdge","edges":[]}}})");
    ASSERT_EQ(wrongType.Errors->size(), 1u);
    EXPECT_TRUE(Holds<platform::graphql::NotSupportedException>(wrongType.Errors->at(0).Exception));
    // R98 has only its type name and id, so a required text is absent when the session is read.
    auto missingText = b.BestLevel(R"({"data":{"best":)" + testing::Connection(R"({"__typename":"GameSession","id":"R98"})") + "}}");
    ASSERT_EQ(missingText.Errors->size(), 1u);
    EXPECT_TRUE(Holds<platform::graphql::ArgumentNullException>(missingText.Errors->at(0).Exception));
    // Three failed replies in a row have not moved the version.
    EXPECT_EQ(b.Version(), before);
}

// This reply holds no entities, yet the build publishes a new version, so a version counts builds
// that succeeded and not entities that changed.
TEST(ResultBuilderTest, ADataOnlyReplyStillAdvancesTheVersion) {
    Builders b;
    b.connection->replies.push_back(testing::SampleReplies().at("GetEngagedUsers"));
    auto result = testing::ClientFixture::First(b.services->Client->GetEngagedUsers()->Watch(std::nullopt, 1, 2, 3));
    ASSERT_TRUE(result.Data);
    EXPECT_TRUE(result.DataInfo->EntityIds().empty());
    EXPECT_EQ(result.DataInfo->Version(), 1u);
    EXPECT_EQ(b.Version(), 1u);
    EXPECT_EQ(result.Data->GetEngagedUsers()->at(0)->NumberOfRecordings(), 3);
    EXPECT_FALSE(result.Data->GetEngagedUsers()->at(0)->GameId().has_value());
}

// Create turns a result info into records. It must get the info type of its own operation, and
// every entity that info refers to must exist in the snapshot.
TEST(ResultFactoryTest, CreateChecksTheInfoAndTheSnapshot) {
    Builders b;
    auto result = b.BestLevel(testing::SampleReplies().at("GetUserBestLevelSession"));
    ASSERT_TRUE(result.DataFactory);
    b.connection->replies.push_back(testing::SampleReplies().at("GetEngagedUsers"));
    auto engaged = testing::ClientFixture::First(b.services->Client->GetEngagedUsers()->Watch(std::nullopt, 1, 2, 3));
    try {
        // The info belongs to another operation; both share a base type, so the mismatch shows
        // only at run time.
        result.DataFactory->Create(engaged.DataInfo, std::nullopt);
        FAIL();
    } catch (const platform::graphql::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "GetUserBestLevelSessionResultInfo expected.");
    }
    EXPECT_THROW(result.DataFactory->Create(nullptr, std::nullopt), platform::graphql::ArgumentException);

    // an edge whose session is not in the snapshot
    using namespace State;
    // Two edges: one refers to a session the store does not hold, the other has no node at all.
    auto edges = std::make_shared<const std::vector<std::shared_ptr<const GameSessionEdgeData>>>(
        std::vector{std::make_shared<const GameSessionEdgeData>("GameSessionEdge", EntityId("GameSession", Json("gone"))),
                    std::make_shared<const GameSessionEdgeData>("GameSessionEdge", std::nullopt)});
    auto missing = std::make_shared<const GetUserBestLevelSessionResultInfo>(
        std::make_shared<const GameSessionConnectionData>("GameSessionConnection", edges, std::nullopt),
        std::make_shared<const std::set<EntityId>>(), 0);
    try {
        result.DataFactory->Create(missing, std::nullopt);
        FAIL();
    } catch (const platform::graphql::GraphQLClientException& e) {
        // A missing entity is reported without client errors, which tells it apart from a failure
        // reported in the reply.
        EXPECT_TRUE(e.Errors().empty());
    }
    // The same shape with only the edge that has no node: an absent reference is valid and becomes
    // a null node, unlike one that points to nothing.
    auto nodeless = std::make_shared<const GetUserBestLevelSessionResultInfo>(
        std::make_shared<const GameSessionConnectionData>(
            "GameSessionConnection",
            std::make_shared<const std::vector<std::shared_ptr<const GameSessionEdgeData>>>(
                std::vector{std::make_shared<const GameSessionEdgeData>("GameSessionEdge", std::nullopt)}),
            std::nullopt),
        std::make_shared<const std::set<EntityId>>(), 0);
    EXPECT_EQ(result.DataFactory->Create(nodeless, std::nullopt)->Best()->Edges()->at(0)->Node(), nullptr);

    auto info = std::dynamic_pointer_cast<const GetUserBestLevelSessionResultInfo>(result.DataInfo);
    // WithVersion returns a new info and leaves the original alone; the checks below find 7 in the
    // copy and still 1 in the source.
    auto seven = std::dynamic_pointer_cast<const GetUserBestLevelSessionResultInfo>(info->WithVersion(7));
    EXPECT_EQ(seven->Version(), 7u);
    EXPECT_EQ(seven->Best(), info->Best());
    EXPECT_EQ(seven->EntityIds(), info->EntityIds());
    EXPECT_EQ(info->Version(), 1u);
    // The set of entity ids may be empty, as above, but not null.
    EXPECT_THROW(GetUserBestLevelSessionResultInfo(info->Best(), nullptr, 0), platform::graphql::ArgumentNullException);
}

// Missing parts are refused in the constructor, so a wrongly assembled builder fails at start-up
// and not at the first reply.
TEST(ResultBuilderTest, ConstructionChecksItsPartsAndParsers) {
    Builders b;
    using namespace State;
    auto factory = std::make_shared<const GetEngagedUsersResultFactory>(b.services->EntityStore);
    platform::graphql::SerializerResolver resolver(platform::graphql::CreateStandardSerializers());
    // Each call leaves out one part in turn, so each check is reached on its own.
    EXPECT_THROW(GetEngagedUsersBuilder(nullptr, b.services->EntityIdSerializer, factory, resolver), platform::graphql::ArgumentNullException);
    EXPECT_THROW(GetEngagedUsersBuilder(b.services->EntityStore, nullptr, factory, resolver), platform::graphql::ArgumentNullException);
    EXPECT_THROW(GetEngagedUsersBuilder(b.services->EntityStore, b.services->EntityIdSerializer, nullptr, resolver),
                 platform::graphql::ArgumentNullException);
    // The standard serializers do not include one for "Object", which this builder looks up while
    // it is being constructed.
    platform::graphql::SerializerResolver noAnyObject(platform::graphql::CreateStandardSerializers());
    try {
        GetSessionVideoUrlBuilder(b.services->EntityStore, b.services->EntityIdSerializer,
                                  std::make_shared<const GetSessionVideoUrlResultFactory>(b.services->EntityStore), noAnyObject);
        FAIL();
    } catch (const platform::graphql::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "No serializer for type `Object` found.");
    }
    EXPECT_THROW(GetEngagedUsersResultFactory(nullptr), platform::graphql::ArgumentNullException);
}

TEST(GQLClientTest, OneClientHoldsOneStoreAndTheCallersSerializersWin) {
    testing::ClientFixture a, b;
    // Two clients must not share entities: each AddGQLClient call makes its own store.
    EXPECT_NE(a.services->EntityStore, b.services->EntityStore);
    EXPECT_EQ(a.services->SerializerResolver->Find("Object"), a.services->SerializerResolver->Find("Object"));
    GQLClientOptions options;
    options.Connection = a.connection;
    // Replaces a serializer that the standard set also has; the resolver must return this very
    // object for "String".
    auto callersString = platform::graphql::CreateTextSerializer("String");
    options.Serializers = {platform::graphql::CreateJsonDocumentSerializer("Object"), callersString};
    auto services = GQLClientServiceCollectionExtensions::AddGQLClient(options);
    EXPECT_EQ(services->SerializerResolver->Find("String"), callersString);
    // The store accessor and the client must hand out the same operation object. The casts bring
    // both sides to one base type, so that the addresses can be compared.
    EXPECT_EQ(services->StoreAccessor->GetOperationRequestFactory(typeid(ILogOutResult)).get(),
              static_cast<const platform::graphql::IOperationRequestFactory*>(
                  dynamic_cast<const LogOutMutation*>(services->Client->LogOut().get())));
    ASSERT_TRUE(services->StoreAccessor->GetOperationResultDataFactory(typeid(ILogOutResult)));

    // "Object" has no standard serializer, so leaving it out makes the whole set-up fail.
    GQLClientOptions withoutObject;
    withoutObject.Connection = a.connection;
    EXPECT_THROW(GQLClientServiceCollectionExtensions::AddGQLClient(withoutObject), platform::graphql::ArgumentException);
    EXPECT_THROW(GQLClientServiceCollectionExtensions::AddGQLClient(GQLClientOptions{}), platform::graphql::ArgumentException);
}

// An HTTP client factory that records which client names are asked for and answers every POST
// with one canned reply.
class RecordingHttpClientFactory : public platform::graphql::IHttpClientFactory {
public:
    class Client : public platform::graphql::IHttpClient {
    public:
        // Each client gets its own copy of the reply when it is made; changing the factory's reply
        // later affects only later clients.
        explicit Client(std::string body) : body_(std::move(body)) {}
        platform::graphql::HttpPostResult PostJson(const std::string& body, const engine::CancellationToken&) override {
            // Keeps the last body only; a second post on the same client would overwrite it.
            sent = body;
            return {200, body_, ""};
        }
        const platform::graphql::HttpClientConfiguration& Configuration() const override { return configuration_; }
        std::string sent;

    private:
        std::string body_;
        platform::graphql::HttpClientConfiguration configuration_;
    };

    // Makes a new client on every call and keeps a reference, so that a test can still read what
    // was sent after the request is over.
    std::shared_ptr<platform::graphql::IHttpClient> CreateClient(const std::string& name) override {
        names.push_back(name);
        auto client = std::make_shared<Client>(reply);
        clients.push_back(client);
        return client;
    }
    std::string reply;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<Client>> clients;
};

TEST(GQLClientTest, TheClientRefusesTheFirstNullOperationByName) {
    testing::ClientFixture f;
    const GQLClient& c = *f.services->Client;
    // Rebuilds a client from the fixture's operations with the third, the last or both left out.
    // The arguments must stay in the constructor's order.
    auto make = [&](bool dropThird, bool dropLast) {
        GQLClient(c.AdminGetGameSessionByLocalIds(), c.AdminGetGameSessionBySessionIds(),
                  dropThird ? nullptr : c.CreateGameSession(), c.SaveSurvey(), c.DeleteGameSessionVideo(),
                  c.GetBestGameSessions(), c.GetEngagedUsers(), c.GetFailedToSetupRecordings(), c.GetGameSessionByLocalId(),
                  c.GetLeastEngagedUsers(), c.GetRandomGameSessions(), c.GetUserBestAndRecentSessions(),
                  c.GetUserBestLevelSession(), c.GetUserBestScoreAndSessionsCount(), c.GetUserGameSessionsByGameIds(),
                  c.GetRecentJumpRopeSessions(), c.GetUserRecordingStats(), c.LogInAnonymously(), c.LogOut(),
                  c.SaveJumpRopeUserInfo(), c.SyncTokenTransactions(), c.UpdateUser(), c.CreateFile(),
                  c.GetSessionVideoUrl(), dropLast ? nullptr : c.GetUserRandomSessions());
    };
    // Shows that the complete list is accepted, so the failures below come from the nulls alone.
    EXPECT_NO_THROW(make(false, false));
    // With both missing the third must be named, because the checks run in argument order; with
    // only the last missing, the last is named.
    for (auto [third, last, name] : {std::tuple{true, true, "createGameSession"}, std::tuple{false, true, "getUserRandomSessions"}}) {
        try {
            make(third, last);
            // Records the failure without leaving the loop, so the second case still runs.
            ADD_FAILURE() << name;
        } catch (const platform::graphql::ArgumentNullException& e) {
            EXPECT_EQ(e.ParamName(), name);
        }
    }
    EXPECT_EQ(GQLClient::ClientName, "GQLClient");
}

TEST(GQLClientTest, EveryRequestGoesOutOnAFreshClientNamedGQLClient) {
    auto factory = std::make_shared<RecordingHttpClientFactory>();
    factory->reply = testing::SampleReplies().at("LogOut");
    GQLClientOptions options;
    // An HTTP client factory is given in place of a connection, so requests take the real HTTP
    // path up to PostJson.
    options.HttpClientFactory = factory;
    options.Runner = &testing::RunInline;
    options.Serializers = {platform::graphql::CreateJsonDocumentSerializer("Object")};
    auto services = GQLClientServiceCollectionExtensions::AddGQLClient(options);
    EXPECT_TRUE(factory->names.empty());  // nothing is made before a request
    auto first = testing::ClientFixture::First(services->Client->LogOut()->Watch());
    auto second = testing::ClientFixture::First(services->Client->LogOut()->Watch());
    ASSERT_TRUE(first.Data && second.Data);
    EXPECT_EQ(first.Data->LogOut()->ClientMutationId(), "logOut");
    // Two requests ask for a client twice under the same name; the check below shows that they are
    // two objects and none is reused.
    EXPECT_EQ(factory->names, (std::vector<std::string>{"GQLClient", "GQLClient"}));
    ASSERT_EQ(factory->clients.size(), 2u);
    EXPECT_NE(factory->clients[0], factory->clients[1]);
    // Pins the exact body: query first, then the operation name, with no "variables" member for an
    // operation that has none.
    EXPECT_EQ(factory->clients[0]->sent,
              R"({"query":"mutation LogOut { logOut(input: { clientMutationId: \"logOut\" }) { __typename clientMutationId } }","operationName":"LogOut"})");
}

// Runs 4 threads of 25 builds each through one shared builder and one store. Every build must be
// applied in full, with none lost to another.
TEST(ResultBuilderTest, ConcurrentBuildsUpdateTheStoreOneAtATime) {
    Builders b;
    auto builder = b.services->BuildersByOperation.at("GetUserBestLevelSession");
    constexpr int threads = 4, perThread = 25;
    std::vector<std::thread> workers;
    // Atomic because all the threads add to it.
    std::atomic<int> withData{0};
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                platform::graphql::Response response;
                // t * perThread + i gives each build its own session: thread 1 uses T25 to T49,
                // and together they cover T0 to T99.
                response.Body = platform::graphql::ParseJson(
                    R"({"data":{"best":)" + testing::Connection(testing::TileSession("T" + std::to_string(t * perThread + i))) + "}}");
                if (builder(response).HasData) ++withData;
            }
        });
    }
    // Every build has to be finished before the counts are read.
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(withData.load(), threads * perThread);
    // 100 builds must give version 100. Two builds that started from the same snapshot and
    // overwrote each other would leave fewer.
    EXPECT_EQ(b.Version(), static_cast<uint64_t>(threads * perThread));
    // 100 sessions plus the one creator they share make 101 entities.
    EXPECT_EQ(b.services->EntityStore->CurrentSnapshot().Count(), static_cast<size_t>(threads * perThread + 1));  // and one user
}

}  // namespace
}  // namespace Codegen
