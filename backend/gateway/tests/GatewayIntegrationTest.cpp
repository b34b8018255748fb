// Runs the gateway against the test backend that scripts/test starts (build/testbackend/env).
#include "backend/gateway/GraphQLCreateFileRequest.h"
#include "backend/gateway/ParseGraphQLManager.h"
#include "backend/operations/generated/CreateGameSession_CreateGameSession_CreateGameSessionPayload.h"
#include "backend/operations/generated/CreateGameSession_CreateGameSession_GameSession_GameSession.h"
#include "backend/operations/generated/DeleteGameSessionVideo_UpdateGameSession_GameSession_GameSession.h"
#include "backend/operations/generated/DeleteGameSessionVideo_UpdateGameSession_UpdateGameSessionPayload.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_GameSessionConnection.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Sessions_GameSessionConnection.h"
#include "engine/base/Log.h"
#include "engine/testing/LogCapture.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using Manager = ParseGraphQLManager;
using platform::graphql::DateTimeOffset;

namespace {

std::map<std::string, std::string> ReadBackendEnv() {
    std::map<std::string, std::string> values;
    const char* source = std::getenv("JH_SOURCE_DIR");
    fs::path file = fs::path(source ? source : fs::current_path().string()) / "build/testbackend/env";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Every engine log line of the whole run, and every session token seen, for the final check.
struct RunLog {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::set<std::string> tokens;
    void AddToken(const std::optional<std::string>& token) {
        std::lock_guard lock(mutex);
        if (token && !token->empty()) tokens.insert(*token);
    }
};
RunLog& WholeRun() {
    static RunLog log;
    return log;
}

class TokenLeakCheck : public ::testing::Environment {
public:
    void SetUp() override {
        sink_ = engine::Log::AddSink([](engine::LogLevel, std::string_view message) {
            std::lock_guard lock(WholeRun().mutex);
            WholeRun().lines.emplace_back(message);
        });
    }
    void TearDown() override {
        engine::Log::RemoveSink(sink_);
        std::lock_guard lock(WholeRun().mutex);
        for (const auto& token : WholeRun().tokens) {
            for (const auto& line : WholeRun().lines) {
                if (line.find(token) != std::string::npos) ADD_FAILURE() << "A log line carries a session token: " << line;
            }
        }
    }

private:
    int sink_ = 0;
};
const auto* const gTokenLeakCheck = ::testing::AddGlobalTestEnvironment(new TokenLeakCheck);

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct HttpReply {
    long status = 0;
    std::string body;
};

HttpReply Http(const std::string& method, const std::string& url, const std::string& body = {}) {
    HttpReply reply;
    CURL* h = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (!body.empty()) curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
    if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return reply;
}

template <class T>
platform::graphql::OperationResult<T> First(const Manager::ResultObservable<T>& observable) {
    auto promise = std::make_shared<std::promise<platform::graphql::OperationResult<T>>>();
    auto done = std::make_shared<std::once_flag>();
    auto future = promise->get_future();
    auto subscription = observable.Subscribe(
        [promise, done](const platform::graphql::OperationResult<T>& result) {
            std::call_once(*done, [&] { promise->set_value(result); });
        },
        [promise, done](std::exception_ptr error) { std::call_once(*done, [&] { promise->set_exception(error); }); });
    auto result = future.get();
    subscription.Dispose();
    return result;
}

template <class T>
std::string ErrorOf(const Manager::ResultObservable<T>& observable) {
    try {
        First(observable);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

DateTimeOffset At(int minute) { return DateTimeOffset::FromParts(2026, 12, 1, 10, minute, 0, 0, 60); }

class GatewayIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_ = ReadBackendEnv();
        if (!env_.count("JH_TEST_BACKEND_URL")) GTEST_SKIP() << "build/testbackend/env is missing";
        dir_ = fs::temp_directory_path() / ("jh-gateway-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        OpenStores();
        runId_ = dir_.filename().string();
        Admin("DELETE", "/faults");
    }
    void TearDown() override {
        if (env_.count("JH_TEST_BACKEND_URL")) Admin("DELETE", "/faults");
        manager_.reset();
        preferences_.reset();
        protected_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    void OpenStores() {
        preferences_ = std::make_unique<engine::PreferenceStore>(dir_ / "preferences.sqlite");
        protected_ = std::make_unique<engine::ProtectedStorage>(dir_ / "protected.json");
    }

    Manager::Environment Environment() {
        Manager::Environment environment;
        environment.preferences = preferences_.get();
        environment.protectedStorage = protected_.get();
        environment.applicationId = env_["JH_TEST_BACKEND_APP_ID"];
        environment.createAccount = [this](const std::string& userId, bool) {
            std::lock_guard lock(accountsMutex_);
            accounts_.push_back(userId);
        };
        return environment;
    }

    std::shared_ptr<Manager> Make(std::optional<std::string> endpoint = std::nullopt) {
        manager_ = Manager::Create(endpoint ? endpoint : env_["JH_TEST_BACKEND_URL"], Environment());
        // Marks this test's requests in the backend's shared request log.
        manager_->SetHttpClientHeader(kRunHeader, runId_ + "-" + std::to_string(++gateways_));
        return manager_;
    }

    Manager::UserPtr Login() {
        auto user = manager_->GetCurrentLoginAnonymously().get();
        WholeRun().AddToken(user->sessionToken);
        return user;
    }

    nlohmann::json Admin(const std::string& method, const std::string& route, const nlohmann::json& body = nullptr) {
        auto reply = Http(method, env_["JH_TEST_BACKEND_ADMIN_URL"] + route, body.is_null() ? "" : body.dump());
        return nlohmann::json::parse(reply.body, nullptr, false);
    }
    void Fault(const std::string& operation, const std::string& fault, nlohmann::json extra = nlohmann::json::object()) {
        extra["operation"] = operation;
        extra["fault"] = fault;
        Admin("POST", "/faults", extra);
    }

    // The logged GraphQL requests, each with its operation name (from the JSON body, or
    // "createFile" for uploads).
    std::vector<nlohmann::json> Requests(const std::string& operation = {}, bool latestGatewayOnly = false) {
        std::vector<nlohmann::json> found;
        nlohmann::json log = Admin("GET", "/requests");
        for (auto& request : log["requests"]) {
            if (request["url"] != "/graphql") continue;
            const std::string mark = request["headers"].value("x-jh-test-run", "");
            if (mark.rfind(runId_ + "-", 0) != 0) continue;
            if (latestGatewayOnly && mark != runId_ + "-" + std::to_string(gateways_)) continue;
            std::string name = "createFile";
            if (request.contains("bodyText") && request["bodyText"].is_string()) {
                auto body = nlohmann::json::parse(request["bodyText"].get<std::string>(), nullptr, false);
                name = body.is_object() && body.value("operationName", nlohmann::json()).is_string()
                           ? body["operationName"].get<std::string>() : "";
                request["json"] = body;
            }
            request["operation"] = name;
            if (operation.empty() || name == operation) found.push_back(request);
        }
        return found;
    }

    static constexpr const char* kRunHeader = "X-Jh-Test-Run";
    std::map<std::string, std::string> env_;
    fs::path dir_;
    std::string runId_;
    int gateways_ = 0;
    std::unique_ptr<engine::PreferenceStore> preferences_;
    std::unique_ptr<engine::ProtectedStorage> protected_;
    std::shared_ptr<Manager> manager_;
    std::mutex accountsMutex_;
    std::vector<std::string> accounts_;
    engine::testing::LogCapture log_;
};

TEST_F(GatewayIntegrationTest, ThreeConcurrentCallersShareOneLogin) {
    Make();
    auto a = std::async(std::launch::async, [&] { return manager_->GetCurrentLoginAnonymously().get(); });
    auto b = std::async(std::launch::async, [&] { return manager_->GetCurrentLoginAnonymously().get(); });
    auto c = std::async(std::launch::async, [&] { return manager_->GetCurrentLoginAnonymously().get(); });
    auto userA = a.get(), userB = b.get(), userC = c.get();
    WholeRun().AddToken(userA->sessionToken);
    EXPECT_EQ(userA, userB);
    EXPECT_EQ(userA, userC);
    ASSERT_TRUE(userA->sessionToken && !userA->sessionToken->empty());
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);
    EXPECT_EQ(accounts_, std::vector<std::string>{*userA->userId});

    // Logged in: a fresh login finishes at once and sends nothing.
    EXPECT_EQ(manager_->GetCurrentLoginAnonymously().get(), userA);
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);
    EXPECT_EQ(log_.Count("Already logged in."), 1);
}

TEST_F(GatewayIntegrationTest, SessionHeaderOnlyAfterLogin) {
    Make();
    First(manager_->GetGameSessionByLocalId("no-such-session"));
    auto user = Login();
    First(manager_->GetGameSessionByLocalId("no-such-session"));
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::string appId = env_["JH_TEST_BACKEND_APP_ID"];
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i]["headers"].value("x-parse-application-id", ""), appId) << i;
        EXPECT_FALSE(requests[i]["headers"].contains("x-parse-session-token")) << i;
    }
    EXPECT_EQ(requests[2]["headers"].value("x-parse-application-id", ""), appId);
    EXPECT_EQ(requests[2]["headers"].value("x-parse-session-token", ""), *user->sessionToken);
}

TEST_F(GatewayIntegrationTest, StoredUserSurvivesRestartWithTokenOnlyInProtectedStorage) {
    Make();
    auto user = Login();
    const std::string stored = preferences_->GetString(Manager::currentUserStorageKey);
    EXPECT_EQ(stored.find("sessionToken"), std::string::npos);
    EXPECT_EQ(stored.find(*user->sessionToken), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(stored)["userId"], *user->userId);
    EXPECT_EQ(protected_->Get(Manager::sessionTokenEntryName), user->sessionToken);

    // A new process: fresh stores over the same files, a fresh gateway.
    manager_.reset();
    OpenStores();
    log_.Clear();
    Make();
    auto restored = manager_->currentUser();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->userId, user->userId);
    EXPECT_EQ(restored->sessionToken, user->sessionToken);
    auto lines = log_.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].message, "Loaded currentUser data from storage: " + stored + ".");
    EXPECT_EQ(lines[1].message, "Saved currentUser data to storage: " + stored + ".");
    EXPECT_EQ(lines[2].message, "Initialized ParseGraphQLManager");
    // The restored session works and no new login is made.
    auto best = First(manager_->GetUserBestScoreAndSessionsCount("NoSuchGame"));
    EXPECT_FALSE(best.HasErrors());
    EXPECT_TRUE(Requests("LogInAnonymously", true).empty());
}

TEST_F(GatewayIntegrationTest, OldRecordTokenMovesToProtectedStorage) {
    Make();
    auto user = Login();
    manager_.reset();
    nlohmann::ordered_json old = user->ToJson(true);
    preferences_->SetString(Manager::currentUserStorageKey, old.dump());
    protected_->Delete(Manager::sessionTokenEntryName);
    Make();
    EXPECT_EQ(manager_->currentUser()->sessionToken, user->sessionToken);
    EXPECT_EQ(protected_->Get(Manager::sessionTokenEntryName), user->sessionToken);
    EXPECT_FALSE(nlohmann::json::parse(preferences_->GetString(Manager::currentUserStorageKey)).contains("sessionToken"));
    bool hasHeader = false;
    for (const auto& [name, value] : manager_->headers()) hasHeader |= name == Manager::parseSessionTokenHeaderKey && value == *user->sessionToken;
    EXPECT_TRUE(hasHeader);
}

TEST_F(GatewayIntegrationTest, FirstLaunchAndUnusableStoredRecords) {
    Make();
    EXPECT_FALSE(manager_->currentUser());
    auto lines = log_.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].message, "Loaded currentUser data from storage: .");
    EXPECT_EQ(lines[1].message, "Removed currentUser data from storage.");

    // A record whose token is found nowhere, and an unreadable one: both dropped, the key deleted,
    // and the next call logs in again.
    for (const char* text : {R"({"userId":"ghost","username":"g"})", "{not json"}) {
        manager_.reset();
        preferences_->SetString(Manager::currentUserStorageKey, text);
        Make();
        EXPECT_FALSE(manager_->currentUser()) << text;
        EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey)) << text;
    }
    auto user = Login();
    EXPECT_NE(user->userId, "ghost");
    EXPECT_EQ(Requests("LogInAnonymously", true).size(), 1u);
}

TEST_F(GatewayIntegrationTest, RejectedSessionClearsTheUserAndNextCallLogsInAgain) {
    Make();
    auto user = Login();
    // Log the user out behind the gateway's back, with a second gateway over copied stores.
    auto other = Manager::Create(env_["JH_TEST_BACKEND_URL"], Environment());
    other->LogOut().get();
    Make();
    ASSERT_FALSE(manager_->currentUser());  // the shared stores were cleared by the logout
    preferences_->SetString(Manager::currentUserStorageKey, user->ToStoredJson());
    protected_->Put(Manager::sessionTokenEntryName, *user->sessionToken);
    Make();
    ASSERT_TRUE(manager_->currentUser());
    auto refused = First(manager_->GetGameSessionByLocalId("x"));
    EXPECT_TRUE(refused.HasErrors());
    EXPECT_FALSE(manager_->currentUser());
    EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey));
    EXPECT_FALSE(protected_->Get(Manager::sessionTokenEntryName));
    auto again = Login();
    EXPECT_NE(again->sessionToken, user->sessionToken);
    auto best = First(manager_->GetUserBestScoreAndSessionsCount("Any"));
    EXPECT_FALSE(best.HasErrors());
}

TEST_F(GatewayIntegrationTest, SessionsAreCreatedWithInputsInOrder) {
    Make();
    auto user = Login();
    auto single = First(manager_->CreateSession("local-1", "HopScotch", At(0), At(2), true, 0.5f));
    ASSERT_FALSE(single.HasErrors());
    ASSERT_TRUE(single.Data);
    auto battle = First(manager_->CreateBattleSession("local-2", "HopScotch", At(3), At(5), false, 3.0f, 5.0f));
    ASSERT_FALSE(battle.HasErrors());

    auto creates = Requests("CreateGameSession");
    ASSERT_EQ(creates.size(), 2u);
    auto keys = [](const nlohmann::ordered_json& input) {
        std::vector<std::string> names;
        for (auto it = input.begin(); it != input.end(); ++it) names.push_back(it.key());
        return names;
    };
    // Member order is checked on the raw text, since parsing sorts keys.
    auto rawInput = [](const nlohmann::json& request) {
        return nlohmann::ordered_json::parse(request["bodyText"].get<std::string>())["variables"]["input"];
    };
    auto one = rawInput(creates[0]);
    // Exactly the set fields, written by the input formatter in the input type's field order.
    EXPECT_EQ(keys(one), (std::vector<std::string>{"localId", "gameId", "startAt", "endAt", "score", "createdBy", "hasVideo"}));
    EXPECT_EQ(one["createdBy"], nlohmann::ordered_json({{"link", *user->userId}}));
    EXPECT_EQ(one["score"], 0.5);
    EXPECT_EQ(one["hasVideo"], true);
    auto two = rawInput(creates[1]);
    EXPECT_EQ(keys(two), (std::vector<std::string>{"localId", "gameId", "startAt", "endAt", "createdBy", "battleLeftScore",
                                                   "battleRightScore", "hasVideo"}));
    EXPECT_EQ(two["battleLeftScore"], 3.0);
    EXPECT_EQ(two["battleRightScore"], 5.0);

    auto best = First(manager_->GetUserBestScoreAndSessionsCount("HopScotch"));
    ASSERT_FALSE(best.HasErrors());
    ASSERT_TRUE(best.Data && best.Data->Sessions());
    EXPECT_EQ(best.Data->Sessions()->Count(), 2);
    ASSERT_TRUE(best.Data->Best() && best.Data->Best()->Edges());
    ASSERT_FALSE(best.Data->Best()->Edges()->empty());
    EXPECT_EQ(best.Data->Best()->Edges()->front()->Node()->Score(), 0.5);

    // The video flag is cleared on the stored session.
    const auto& objectId = single.Data->CreateGameSession()->GameSession()->ObjectId();
    auto cleared = First(manager_->DeleteGameSessionVideo(objectId));
    ASSERT_FALSE(cleared.HasErrors());
    EXPECT_EQ(cleared.Data->UpdateGameSession()->GameSession()->HasVideo(), false);
}

TEST_F(GatewayIntegrationTest, QueriesLogInOnlyWhereNeededAndSendTheirVariables) {
    Make();
    First(manager_->GetGameSessionByLocalId("x"));
    First(manager_->DeleteGameSessionVideo("no-such-object"));
    First(manager_->GetUserBestScoreAndSessionsCount("someone", "HopScotch"));
    EXPECT_TRUE(Requests("LogInAnonymously").empty());

    auto byIds = First(manager_->GetUserGameSessionsByGameIds("someone-else", {"HopScotch", "JumpRope"}, 7));
    EXPECT_FALSE(byIds.HasErrors());
    auto user = manager_->currentUser();
    WholeRun().AddToken(user->sessionToken);
    ASSERT_EQ(Requests("LogInAnonymously").size(), 1u);
    auto sent = Requests("GetUserGameSessionsByGameIds");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["json"]["variables"]["userId"], "someone-else");
    EXPECT_EQ(sent[0]["json"]["variables"]["gameIds"], nlohmann::json::array({"HopScotch", "JumpRope"}));
    EXPECT_EQ(sent[0]["json"]["variables"]["limit"], 7);

    EXPECT_FALSE(First(manager_->GetUserBestAndRecentSessions("HopScotch")).HasErrors());
    EXPECT_EQ(Requests("GetUserBestAndRecentSessions").back()["json"]["variables"]["userId"], *user->userId);
    EXPECT_FALSE(First(manager_->GetBestGameSessions("HopScotch", At(0), At(59), 3)).HasErrors());
    EXPECT_EQ(Requests("GetBestGameSessions").at(0)["json"]["variables"]["limit"], 3);
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);
}

TEST_F(GatewayIntegrationTest, OfflineLoginFailsWithCurrentUserNotExistAndSendsNothing) {
    Make("http://127.0.0.1:9/graphql");
    EXPECT_EQ(ErrorOf(manager_->CreateSession("l", "g", At(0), At(1), false, 1.0f)), "Current user not exist");
    EXPECT_EQ(ErrorOf(manager_->CreateBattleSession("l", "g", At(0), At(1), false, 1.0f, 2.0f)), "Current user not exist");
    EXPECT_FALSE(manager_->currentUser());
    EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(GatewayIntegrationTest, LoginFaultsFailTheLoginAndLeaveNothingBehind) {
    Make();
    for (const char* fault : {"http500", "errors", "malformedBody", "wrongTypename"}) {
        Fault("LogInAnonymously", fault, {{"times", 1}, {"message", "login refused"}});
        EXPECT_EQ(ErrorOf(manager_->CreateSession("l", "g", At(0), At(1), false, 1.0f)), "Current user not exist") << fault;
        EXPECT_FALSE(manager_->currentUser()) << fault;
        EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey)) << fault;
    }
    EXPECT_TRUE(Requests("CreateGameSession").empty());
    EXPECT_TRUE(accounts_.empty());
    // A failed login is not sticky.
    EXPECT_TRUE(Login());
}

TEST_F(GatewayIntegrationTest, SessionSaveFaultsArriveInsideTheResult) {
    Make();
    Login();
    for (const char* fault : {"http500", "errors", "errorsWithData", "malformedBody"}) {
        Fault("CreateGameSession", fault, {{"times", 1}, {"message", "save refused"}});
        platform::graphql::OperationResult<Codegen::ICreateGameSessionResult> result;
        ASSERT_NO_THROW(result = First(manager_->CreateSession("l", "g", At(0), At(1), false, 1.0f))) << fault;
        EXPECT_TRUE(result.HasErrors()) << fault;
    }
}

TEST_F(GatewayIntegrationTest, SessionSaveNeverWaitsForTheLogin) {
    Make();
    Fault("LogInAnonymously", "slow", {{"times", 1}, {"delayMs", 1500}});
    auto save = manager_->CreateSession("slow-1", "HopScotch", At(0), At(1), false, 2.0f);
    // The call only built the observable; the login is still running.
    EXPECT_FALSE(manager_->currentUser());
    auto result = First(save);
    EXPECT_FALSE(result.HasErrors());
    WholeRun().AddToken(manager_->currentUser()->sessionToken);
    EXPECT_EQ(Requests("CreateGameSession").size(), 1u);
}

TEST_F(GatewayIntegrationTest, OneInstanceUntilReinitalize) {
    const std::string url = env_["JH_TEST_BACKEND_URL"];
    Manager::SetEnvironment(Environment());
    Manager::Reinitalize(url);
    auto first = Manager::instance();
    Manager::Initialize("http://127.0.0.1:9/graphql");
    EXPECT_EQ(Manager::instance(), first);
    EXPECT_EQ(first->endpoint(), url);
    Manager::Reinitalize(url);
    EXPECT_NE(Manager::instance(), first);
    EXPECT_THROW(Manager::Reinitalize("not a url"), std::invalid_argument);
    Manager::SetEnvironment({});
}

TEST_F(GatewayIntegrationTest, UploadsMultipartAndFetchesByUrl) {
    Make();
    fs::path local = dir_ / "clip.mp4";
    std::string content(70 * 1024, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 % 251);
    std::ofstream(local, std::ios::binary) << content;

    auto response = manager_->UploadFile(local, "Sessions_" + local.filename().string(), engine::CancellationToken());
    ASSERT_TRUE(response.createFile && response.createFile->fileInfo);
    EXPECT_EQ(response.createFile->fileInfo->name, "Sessions_clip.mp4");
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);  // logged in first

    auto uploads = Requests("createFile");
    ASSERT_EQ(uploads.size(), 1u);
    const auto& parts = uploads[0]["parts"];
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]["name"], "operations");
    EXPECT_EQ(parts[0]["text"].get<std::string>().size(), 148u);
    EXPECT_EQ(parts[0]["text"], GraphQLCreateFileRequest::Operations);
    EXPECT_EQ(parts[1]["name"], "map");
    EXPECT_EQ(parts[1]["text"], "{ \"0\": [\"variables.file\"] }");
    EXPECT_EQ(parts[1]["text"].get<std::string>().size(), 27u);
    EXPECT_EQ(parts[2]["name"], "0");
    EXPECT_EQ(parts[2]["filename"], "Sessions_clip.mp4");
    EXPECT_EQ(parts[2]["headers"].value("content-type", ""), "video/mp4");
    EXPECT_EQ(parts[2]["size"], content.size());
    EXPECT_TRUE(uploads[0]["headers"].contains("x-parse-session-token"));
    EXPECT_TRUE(uploads[0]["headers"].contains("x-parse-application-id"));

    auto fetched = Http("GET", response.createFile->fileInfo->url);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, content);
    EXPECT_TRUE(fs::exists(local));
    EXPECT_EQ(log_.Count("Uploaded file: " + response.createFile->fileInfo->url), 1);

    // Without a remote name the file's own name is used.
    auto plain = manager_->UploadFile(local, std::nullopt, engine::CancellationToken());
    EXPECT_EQ(plain.createFile->fileInfo->name, "clip.mp4");
}

TEST_F(GatewayIntegrationTest, UploadFailuresReachTheCaller) {
    Make();
    Login();
    fs::path local = dir_ / "thumb.png";
    std::ofstream(local, std::ios::binary) << std::string(2048, 'x');

    Fault("createFile", "errorsWithData", {{"times", 1}, {"message", "second"}});
    // A refused name plus the switched-on error: two GraphQL errors, logged in order.
    try {
        manager_->UploadFile(local, "..", engine::CancellationToken());
        ADD_FAILURE() << "the upload succeeded";
    } catch (const std::exception& error) {
        auto errors = log_.Messages(engine::LogLevel::Error);
        std::vector<std::string> graphQLErrors;
        for (const auto& line : errors) {
            if (line.rfind("Got GraphQLError: ", 0) == 0) graphQLErrors.push_back(line);
        }
        ASSERT_EQ(graphQLErrors.size(), 2u);
        EXPECT_EQ(graphQLErrors[1], "Got GraphQLError: second");
        EXPECT_EQ(graphQLErrors[0], "Got GraphQLError: " + std::string(error.what()));
    }
    Admin("DELETE", "/faults");

    for (const char* fault : {"http500", "errors", "malformedBody"}) {
        Fault("createFile", fault, {{"times", 1}, {"message", "upload refused"}});
        EXPECT_ANY_THROW(manager_->UploadFile(local, "t.png", engine::CancellationToken())) << fault;
        EXPECT_TRUE(fs::exists(local)) << fault;
    }
    EXPECT_ANY_THROW(manager_->UploadFile(dir_ / "missing.png", std::nullopt, engine::CancellationToken()));

    engine::CancellationSource cancelled;
    cancelled.Cancel();
    EXPECT_THROW(manager_->UploadFile(local, "c.png", cancelled.Token()), engine::OperationCanceledException);
    EXPECT_TRUE(fs::exists(local));
}

TEST_F(GatewayIntegrationTest, LogOutClearsEverything) {
    Make();
    auto log0 = manager_->LogOut().get();
    EXPECT_FALSE(log0);
    EXPECT_EQ(log_.Count("Not logged in."), 1);
    auto user = Login();
    auto result = manager_->LogOut().get();
    EXPECT_TRUE(result);
    EXPECT_FALSE(manager_->currentUser());
    EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey));
    EXPECT_FALSE(protected_->Get(Manager::sessionTokenEntryName));
    for (const auto& [name, value] : manager_->headers()) EXPECT_NE(name, Manager::parseSessionTokenHeaderKey);
    EXPECT_EQ(Requests("LogOut").size(), 1u);
}

TEST_F(GatewayIntegrationTest, UpdateCurrentUserLocalAndRemoteFirst) {
    Make();
    EXPECT_FALSE(manager_->UpdateCurrentUser([](Manager::UserPtr user) { return user; }, false).get());
    Login();
    EXPECT_FALSE(manager_->UpdateCurrentUser([](Manager::UserPtr) { return Manager::UserPtr(); }, false).get());
    EXPECT_TRUE(Requests("UpdateUser").empty());

    EXPECT_TRUE(manager_->UpdateCurrentUser([](Manager::UserPtr user) {
        user->screenNameForGlimmerbat = "Hopper";
        return user;
    }, false).get());
    EXPECT_EQ(manager_->currentUser()->screenNameForGlimmerbat, "Hopper");
    EXPECT_EQ(nlohmann::json::parse(preferences_->GetString(Manager::currentUserStorageKey))["screenNameForGlimmerbat"], "Hopper");

    Fault("UpdateUser", "errors", {{"times", 1}});
    EXPECT_ANY_THROW(manager_->UpdateCurrentUser([](Manager::UserPtr user) {
        user->contactEmail = "a@b.c";
        return user;
    }, true).get());
    EXPECT_FALSE(manager_->currentUser()->contactEmail);
    EXPECT_TRUE(manager_->UpdateCurrentUser([](Manager::UserPtr user) {
        user->contactEmail = "a@b.c";
        return user;
    }, true).get());
    EXPECT_EQ(manager_->currentUser()->contactEmail, "a@b.c");
    EXPECT_EQ(Requests("UpdateUser").size(), 3u);
}

TEST(GatewayErrorRuleTest, LogsEachErrorAndThrowsTheFirst) {
    engine::testing::LogCapture log;
    EXPECT_NO_THROW(Manager::ThrowGraphQLErrorsIfNeeded(std::nullopt));
    EXPECT_NO_THROW(Manager::ThrowGraphQLErrorsIfNeeded(std::vector<std::string>{}));
    try {
        Manager::ThrowGraphQLErrorsIfNeeded(std::vector<std::string>{"first", "second"});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first");
    }
    EXPECT_EQ(log.Messages(engine::LogLevel::Error),
              (std::vector<std::string>{"Got GraphQLError: first", "Got GraphQLError: second"}));
}

TEST(GatewayUploadRequestTest, OperationsTextAndContentTypes) {
    EXPECT_EQ(std::string(GraphQLCreateFileRequest::Operations).size(), 148u);
    EXPECT_EQ(std::string(GraphQLCreateFileRequest::Map).size(), 27u);
    EXPECT_EQ(GraphQLCreateFileRequest::ContentTypeFor("a.MP4"), "video/mp4");
    EXPECT_EQ(GraphQLCreateFileRequest::ContentTypeFor("t.jpg"), "image/jpeg");
    EXPECT_EQ(GraphQLCreateFileRequest::ContentTypeFor("noext"), "application/octet-stream");
    GraphQLCreateFileRequest missing;
    EXPECT_THROW(missing.Send({}, engine::CancellationToken()), platform::graphql::ArgumentException);
}

}  // namespace
