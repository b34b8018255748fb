// Runs the gateway against a backend that testbackend/start starts (build/testbackend/env, or the
// file JH_TEST_BACKEND_ENV names): our test backend, or with JH_TEST_BACKEND=parse Parse Server.
#include "backend/gateway/GetSessionVideoUrlGQL.h"
#include "backend/gateway/GetUserRandomSessionsGQL.h"
#include "backend/gateway/GraphQLCreateFileRequest.h"
#include "backend/gateway/ParseGraphQLManager.h"
#include "backend/operations/generated/CreateGameSession_CreateGameSession_CreateGameSessionPayload.h"
#include "backend/operations/generated/CreateGameSession_CreateGameSession_GameSession_GameSession.h"
#include "backend/operations/generated/DeleteGameSessionVideo_UpdateGameSession_GameSession_GameSession.h"
#include "backend/operations/generated/DeleteGameSessionVideo_UpdateGameSession_UpdateGameSessionPayload.h"
#include "backend/operations/generated/AdminGetGameSessionByLocalIds_GameSessions_Edges_Node_GameSession.h"
#include "backend/operations/generated/AdminGetGameSessionBySessionIds_GameSessions_Edges_Node_CreatedBy_User.h"
#include "backend/operations/generated/AdminGetGameSessionBySessionIds_GameSessions_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_GameSessionConnection.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Sessions_GameSessionConnection.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/Requirements.h"
#include "engine/testing/TestEngine.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using Manager = ParseGraphQLManager;
using platform::graphql::DateTimeOffset;
using GraphQLCodeGen::GetSessionVideoUrlGQL;
using GraphQLCodeGen::GetUserRandomSessionsGQL;

namespace {

// Splits each line at its first '=', so a value may itself contain '='. Lines without one are
// skipped, a repeated key keeps its last value, and nothing is trimmed or unquoted. A file that
// cannot be opened gives an empty map, since the first getline already fails; TheBackend then
// reports the backend as not found.
std::map<std::string, std::string> ReadBackendEnv() {
    std::map<std::string, std::string> values;
    const char* named = std::getenv("JH_TEST_BACKEND_ENV");
    const char* source = std::getenv("JH_SOURCE_DIR");
    // A named file wins outright. Otherwise the path is built under the source folder, or under
    // the working folder when that variable is unset.
    fs::path file = named ? fs::path(named) : fs::path(source ? source : fs::current_path().string()) / "build/testbackend/env";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// The backend the suite runs against, and the known ways in which Parse Server on PostgreSQL
// answers differently from our test backend. The tests assert each difference where it shows.
struct Backend {
    bool selectedExplicitly = false;  // JH_TEST_BACKEND named it: a missing one is a failure
    // Set from the presence of the URL key in the env file, not from its value or from a
    // connection attempt.
    bool found = false;
    std::string url, appId, adminUrl, serverUrl;
    // PostgreSQL sorts absent values first in descending orders (our backend: last).
    bool absentScoresFirstWhenDescending = false;
    // Parse's GraphQL upload of files of 1 KB or less was seen to fail now and then; uploads there
    // are at least this large.
    size_t smallestUpload = 1;
};

// Built once, on the first call, and shared by the whole run; changes to the environment variables
// after that have no effect. Reading goes through a lambda so that the static can be const.
const Backend& TheBackend() {
    static const Backend backend = [] {
        Backend b;
        const char* selected = std::getenv("JH_TEST_BACKEND");
        // Exactly "parse" picks the Parse keys. Any other value reads the keys of the test
        // backend, yet still counts as an explicit selection, so a missing entry then fails the
        // tests instead of skipping them.
        const std::string prefix = selected && std::string(selected) == "parse" ? "JH_PARSE_BACKEND_" : "JH_TEST_BACKEND_";
        b.selectedExplicitly = selected != nullptr;
        auto env = ReadBackendEnv();
        // Must come before the reads below: operator[] inserts an empty entry for a missing key,
        // so a count taken after them would find the URL in an empty file too.
        b.found = env.count(prefix + "URL") > 0;
        b.url = env[prefix + "URL"];
        b.appId = env[prefix + "APP_ID"];
        b.adminUrl = env[prefix + "ADMIN_URL"];
        b.serverUrl = env[prefix + "SERVER_URL"];
        if (prefix == "JH_PARSE_BACKEND_") {
            b.absentScoresFirstWhenDescending = true;
            // 65536 bytes. WriteFile raises smaller sizes to this, so the 2048 bytes that a test
            // asks for thumb.png become 65536 here and stay 2048 with the test backend.
            b.smallestUpload = 64 * 1024;
        }
        return b;
    }();
    return backend;
}

// Every engine log line of the whole run, and every session token seen, for the final check.
struct RunLog {
    // Guards both containers below. The log sink, AddToken and the final check take it, and it is
    // not recursive, so nothing may log through the sink while holding it.
    std::mutex mutex;
    std::vector<std::string> lines;
    std::set<std::string> tokens;
    void AddToken(const std::optional<std::string>& token) {
        std::lock_guard lock(mutex);
        // An empty token is kept out because an empty string is found in any text: a single one
        // would make the final check report every log line.
        if (token && !token->empty()) tokens.insert(*token);
    }
};
// A function-local static, so it exists by the time the first sink call or token arrives, whatever
// the order in which globals are set up.
RunLog& WholeRun() {
    static RunLog log;
    return log;
}

// Collects during the run and compares at its end. A check at the moment of logging would miss a
// token that is logged before the gateway's user subscription has recorded it; comparing complete
// sets makes the order irrelevant. Google Test calls SetUp before the first test and TearDown
// after the last.
class TokenLeakCheck : public ::testing::Environment {
public:
    void SetUp() override {
        sink_ = engine::Log::AddSink([](engine::LogLevel, std::string_view message) {
            std::lock_guard lock(WholeRun().mutex);
            WholeRun().lines.emplace_back(message);
        });
    }
    void TearDown() override {
        // The sink is removed before the lock is taken, because it locks the same mutex.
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
// Runs during static initialization, so the environment is registered before the tests start.
// Google Test takes ownership of the object and deletes it; the constant exists just to hold the
// registration's result.
const auto* const gTokenLeakCheck = ::testing::AddGlobalTestEnvironment(new TokenLeakCheck);

// The write callback for libcurl. It has to return the number of bytes it was given, since any
// other number makes curl abort the transfer. Appending by length keeps zero bytes, which the
// comparison of a downloaded file depends on.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A status of 0 means that the transfer failed and no HTTP status was read; the body may then be
// empty or partial.
struct HttpReply {
    long status = 0;
    std::string body;
};

// A blocking request outside the gateway, used for the admin routes and for fetching an uploaded
// file. It sends no application id or session token, and it runs no engine frames while it waits.
HttpReply Http(const std::string& method, const std::string& url, const std::string& body = {}) {
    HttpReply reply;
    CURL* h = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Sets just the method word. Without a body the request is otherwise built like a GET, which
    // suits the DELETE calls; with POSTFIELDS below it carries a body.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // curl keeps this pointer without copying the text, so the body must stay alive until the
    // transfer is done. It does, as the caller's argument outlives this call.
    if (!body.empty()) curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
    // curl counts an HTTP error such as 500 as a completed transfer, so its status is reported
    // here like any other. A refused connection leaves the status at 0.
    if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    // The header list may be freed only after the transfer, because the handle refers to it and
    // does not copy it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return reply;
}

// Moments within a single hour, told apart by the minute, so At(0) to At(59) spans all the
// sessions that the tests build with it.
DateTimeOffset At(int minute) { return DateTimeOffset::FromParts(2026, 12, 1, 10, minute, 0, 0, 60); }

// Gives each test its own directory, stores and run id, and drives the engine's frames on the
// test's thread. A test calls Make first, then starts calls on manager_ and waits for them with
// Await or First, and reads what was sent through Requests. The backend is shared with other tests
// and runs, which is why requests are filtered by run id and rows by user id.
class GatewayIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Backend& backend = TheBackend();
        if (!backend.found) {
            // FAIL returns from SetUp at once. TearDown still runs after that, so it has to cope
            // with an empty dir_ and without an admin address.
            if (backend.selectedExplicitly) FAIL() << "the selected backend is not in the backend env file";
            JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_BACKEND", "build/testbackend/env is missing (testbackend/start)");
        }
        // Process id plus test name, for example "jh-gateway-4711-LogOutClearsEverything". The
        // last part of this path also serves as the run id, so the directory and the request marks
        // share one name.
        dir_ = fs::temp_directory_path() / ("jh-gateway-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an earlier run that broke off may have left a directory of
        // this name with a stored user in it.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        OpenStores();
        runId_ = dir_.filename().string();
        // Faults and canned results live in the backend process, so they survive a test run that
        // ended early and would change the replies here.
        Admin("DELETE", "/faults");
        Admin("DELETE", "/cloud-results");
    }
    void TearDown() override {
        if (TheBackend().found) {
            Admin("DELETE", "/faults");
            Admin("DELETE", "/cloud-results");
        }
        // The gateway goes first because its environment holds plain pointers to the two stores.
        // The stores go next, before the directory with their files is removed.
        manager_.reset();
        preferences_.reset();
        protected_.reset();
        // The path is empty when SetUp stopped before choosing a directory.
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Opens fresh store objects over the same files, which is how tests imitate a new process.
    // Assigning destroys the previous stores, so a gateway that points to them must be released
    // with manager_.reset() beforehand.
    void OpenStores() {
        preferences_ = std::make_unique<engine::PreferenceStore>(dir_ / "preferences.sqlite");
        protected_ = std::make_unique<engine::ProtectedStorage>(dir_ / "protected.json");
    }

    // Takes a snapshot: the timeouts are copied when it is called, so a changed requestTimeout_
    // affects only gateways made afterwards. The store pointers stay owned by the fixture, and the
    // callback captures this, so a gateway with this environment must not outlive the test.
    Manager::Environment Environment() {
        Manager::Environment environment;
        environment.preferences = preferences_.get();
        environment.protectedStorage = protected_.get();
        environment.applicationId = TheBackend().appId;
        environment.createAccount = [this](const std::string& userId, bool) {
            EXPECT_TRUE(engine::MainThread::IsCurrent());
            // The list is locked although the callback is expected on the main thread; the
            // expectation above reports a violation without stopping the test, and the lock keeps
            // the list intact in that case.
            std::lock_guard lock(accountsMutex_);
            accounts_.push_back(userId);
        };
        environment.requestTimeout = requestTimeout_;
        environment.uploadTimeout = requestTimeout_;
        return environment;
    }

    // Creates a gateway over the current stores and makes it manager_, replacing the previous one.
    // Without an argument it talks to the selected backend; tests pass an unreachable address to
    // act offline. Calling it again over unchanged stores is how tests restart the gateway with
    // its stored user.
    std::shared_ptr<Manager> Make(std::optional<std::string> endpoint = std::nullopt) {
        manager_ = Manager::Create(endpoint ? endpoint : TheBackend().url, Environment());
        // Every token the gateway ever holds, for the whole run's log check.
        manager_->SubscribeCurrentUser([](const Manager::UserPtr& user) {
            // The subscription also delivers the current value at once, which is null before a
            // login and after a logout. A user restored from the stores is therefore recorded too.
            if (!user) return;
            WholeRun().AddToken(user->sessionToken);
            // Users are assigned on the main thread (logins and logouts switch back to it).
            EXPECT_TRUE(engine::MainThread::IsCurrent());
        });
        // Marks this test's requests in the backend's shared request log.
        manager_->SetHttpClientHeader(kRunHeader, runId_ + "-" + std::to_string(++gateways_));
        return manager_;
    }

    // Runs frames until the task has finished and hands back its result (or rethrows). The
    // time limit only keeps a broken backend from hanging the run.
    template <class T>
    T Await(const engine::Task<T>& task) {
        // steady_clock is unaffected by changes to the system time. The exception thrown past the
        // limit is an ordinary std::runtime_error, so the ErrorOf helpers would return its text as
        // though the task itself had failed with it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!task.IsCompleted()) {
            if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("the task did not finish in 60 s");
            // The gateway switches back to the main thread to finish some tasks, and in these
            // tests that is this thread. Blocking on the task instead of running frames would
            // leave such a task waiting forever.
            engine_.RunFrames(1);
            std::this_thread::yield();
        }
        return task.Result();
    }

    // The first value of an observable (or its error), running frames meanwhile.
    template <class T>
    platform::graphql::OperationResult<T> First(const Manager::ResultObservable<T>& observable) {
        // Turns the observable into a task so that Await can wait for it. Both callbacks hold
        // copies of the source that complete the same task. An error inside the result, the
        // HasErrors case, is returned as a value; an error of the observable itself is rethrown by
        // Await.
        engine::CompletionSource<platform::graphql::OperationResult<T>> source;
        auto subscription = observable.Subscribe(
            [source](const platform::graphql::OperationResult<T>& result) mutable { source.SetResult(result); },
            [source](std::exception_ptr error) mutable { source.SetException(error); });
        auto task = source.GetTask();
        auto result = Await(task);
        subscription.Dispose();
        return result;
    }

    template <class T>
    std::string ErrorOf(const Manager::ResultObservable<T>& observable) {
        // Gives the text of the exception, or an empty string when a result arrives. A result that
        // carries errors inside it also gives an empty string here, so save and query failures of
        // that kind are tested with HasErrors instead.
        try {
            First(observable);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }

    template <class T>
    std::string ErrorOf(const engine::Task<T>& task) {
        // The same for a task. An exception without text would look like success, and a type not
        // derived from std::exception passes through.
        try {
            Await(task);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }

    // Hands back the existing user when one is logged in and sends a login request otherwise. It
    // needs a gateway from Make.
    Manager::UserPtr Login() { return Await(manager_->GetCurrentLoginAnonymously()); }

    // The log without the protected storage's one line on where it keeps the secrets.
    std::vector<engine::testing::LogLine> GatewayLines() const {
        // Tests compare the first entries by index, so a line that comes from opening a store
        // rather than from the gateway would shift them.
        auto lines = log_.Lines();
        std::erase_if(lines, [](const auto& line) { return line.message.rfind("ProtectedStorage: ", 0) == 0; });
        return lines;
    }

    // A null body is sent as no body at all. The parser runs with exceptions off, so a reply that
    // is empty or not JSON gives a discarded value and does not throw, which the DELETE calls rely
    // on when they ignore the reply.
    nlohmann::json Admin(const std::string& method, const std::string& route, const nlohmann::json& body = nullptr) {
        auto reply = Http(method, TheBackend().adminUrl + route, body.is_null() ? "" : body.dump());
        return nlohmann::json::parse(reply.body, nullptr, false);
    }
    // Merges the operation and the fault into the extra members, such as "times" or "delayMs", and
    // posts the result. Since extra is taken by value, a caller can reuse one object, as the
    // timeout test does. A fault without "times" is removed with a DELETE of /faults before the
    // next one is set.
    void Fault(const std::string& operation, const std::string& fault, nlohmann::json extra = nlohmann::json::object()) {
        extra["operation"] = operation;
        extra["fault"] = fault;
        Admin("POST", "/faults", extra);
    }

    // The logged GraphQL requests, each with its operation name (from the JSON body, or
    // "createFile" for uploads).
    std::vector<nlohmann::json> Requests(const std::string& operation = {}, bool latestGatewayOnly = false) {
        // Returns this test's requests in the order of the backend's log. By default the gateways
        // of all Make calls count, so a login before a restart is included; latestGatewayOnly
        // narrows it to the last gateway made.
        std::vector<nlohmann::json> found;
        nlohmann::json log = Admin("GET", "/requests");
        for (auto& request : log["requests"]) {
            if (request["url"] != "/graphql") continue;
            // The header is sent as X-Jh-Test-Run but looked up in lower case, the form in which
            // the log lists header names. Requests without it, such as those of a gateway created
            // without Make, give an empty mark and are dropped.
            const std::string mark = request["headers"].value("x-jh-test-run", "");
            // The trailing dash matters when one test name begins with another: the run id of a
            // test "Foo" plus "-" is no prefix of a mark such as "...-FooBar-1".
            if (mark.rfind(runId_ + "-", 0) != 0) continue;
            if (latestGatewayOnly && mark != runId_ + "-" + std::to_string(gateways_)) continue;
            std::string name = "createFile";
            // A multipart upload has no text body in the log, so it keeps the name set above. A
            // JSON body without a usable operation name gets an empty name and is found only by a
            // call without a filter.
            if (request.contains("bodyText") && request["bodyText"].is_string()) {
                auto body = nlohmann::json::parse(request["bodyText"].get<std::string>(), nullptr, false);
                name = body.is_object() && body.value("operationName", nlohmann::json()).is_string()
                           ? body["operationName"].get<std::string>() : "";
                // The parsed body is added for the tests to read. Parsing sorts the members, so a
                // check of their order has to use bodyText.
                request["json"] = body;
            }
            request["operation"] = name;
            if (operation.empty() || name == operation) found.push_back(request);
        }
        return found;
    }

    // A file of `size` bytes (at least the backend's smallest reliable upload) of varied content.
    fs::path WriteFile(const std::string& name, size_t size) {
        // Tests that compare sizes must therefore read the file back and not rely on the size they
        // asked for.
        size = std::max(size, TheBackend().smallestUpload);
        std::string content(size, '\0');
        // The values repeat after 251 bytes, and within one such stretch no value occurs twice,
        // because 31 and 251 share no factor. For example, i = 0, 1, 9 give 0, 31 and 279 % 251 =
        // 28. Zero and line-feed bytes occur as well, so an upload that treated the content as
        // text would be noticed.
        for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 % 251);
        fs::path path = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk when the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Staff look-ups: sessions of a fresh user in a window of their own; rows of other users (the
    // database is shared by every run) are told apart by the user id.
    static constexpr Fizzmoor::Common::GameId kGame = Fizzmoor::Common::GameId::RezOzovida;
    // Far from the times that At gives, so the staff queries' window does not touch the sessions
    // of the other tests.
    static DateTimeOffset Day(int day, int minute) { return DateTimeOffset::FromParts(2031, 3, day, 10, minute, 0, 0, 0); }
    // Counts from the Unix epoch in UTC ticks, so the offset of the given time does not change the
    // result. A part of a second is dropped by the integer division.
    static int64_t Seconds(const DateTimeOffset& at) {
        return (at.UtcTicks() - Manager::FromUnixSeconds(0).UtcTicks()) / DateTimeOffset::TicksPerSecond;
    }
    // Two recorded sessions on two days and one without a video, of the fresh user.
    void MakeSessions() {
        // Needs a gateway from Make. The login comes first so that user_ is set before the tests
        // compare rows with its id.
        user_ = Login();
        first_ = Create(runId_ + "-a", Day(3, 0), Day(3, 1), true, 40.0f);
        second_ = Create(runId_ + "-b", Day(4, 0), Day(4, 2), true, 70.0f);
        // Lies inside the same window and belongs to the same user and game, so a count of 2
        // recordings, not 3, shows that sessions without a video are left out.
        Create(runId_ + "-c", Day(4, 5), Day(4, 6), false, 10.0f);
    }
    // Returns the id that the backend assigned, which differs from the local id passed in.
    // Look-ups by session id need the former, look-ups by local id the latter.
    std::string Create(const std::string& localId, DateTimeOffset start, DateTimeOffset end, bool video, float score) {
        auto created = First(manager_->CreateSession(localId, "RezOzovida", start, end, video, score));
        EXPECT_FALSE(created.HasErrors());
        return created.Data->CreateGameSession()->GameSession()->ObjectId();
    }
    // Takes the newest request of that name, so it can be called again after each call to the
    // gateway. With no such request it records a failure and returns null instead of reading from
    // an empty list.
    nlohmann::json SentVariables(const std::string& operation) {
        auto sent = Requests(operation);
        EXPECT_FALSE(sent.empty()) << operation;
        return sent.empty() ? nlohmann::json() : sent.back()["json"]["variables"];
    }
    // The window runs from day 2 to day 5, which is 3 * 86400 = 259200 seconds, and holds the
    // three sessions of MakeSessions on days 3 and 4 with room on both sides.
    const int64_t since_ = Seconds(Day(2, 0));
    const int64_t until_ = Seconds(Day(5, 0));
    Manager::UserPtr user_;
    std::string first_, second_;
    static constexpr const char* kRunHeader = "X-Jh-Test-Run";
    // Declared before the stores and the gateway, so it is destroyed after them.
    engine::testing::TestEngine engine_;
    fs::path dir_;
    std::string runId_;
    // Incremented by Make. Its value ends the run mark, so the second gateway of a test sends its
    // run id followed by "-2".
    int gateways_ = 0;
    // Read by Environment, hence it must be changed before the Make call that should use it.
    std::chrono::milliseconds requestTimeout_{30000};
    std::unique_ptr<engine::PreferenceStore> preferences_;
    std::unique_ptr<engine::ProtectedStorage> protected_;
    std::shared_ptr<Manager> manager_;
    std::mutex accountsMutex_;
    // The user ids for which the gateway asked to create an account, in order; a failed login must
    // add none.
    std::vector<std::string> accounts_;
    // Captures from the fixture's construction on, so it also holds the lines written while SetUp
    // opens the stores.
    engine::testing::LogCapture log_;
};

TEST_F(GatewayIntegrationTest, ThreeConcurrentCallersShareOneLogin) {
    Make();
    // Three callers on three threads take the shared login at once.
    auto take = [&] { return std::async(std::launch::async, [&] { return manager_->GetCurrentLoginAnonymously(); }); };
    // Each future yields the task that the call returned, not the user. The login can finish only
    // while frames run, so the waiting is done by Await on this thread and not in the workers.
    auto a = take(), b = take(), c = take();
    auto taskA = a.get(), taskB = b.get(), taskC = c.get();
    auto userA = Await(taskA), userB = Await(taskB), userC = Await(taskC);
    // Compares pointers: the callers get the same user object, not equal copies from separate
    // logins.
    EXPECT_EQ(userA, userB);
    EXPECT_EQ(userA, userC);
    ASSERT_TRUE(userA->sessionToken && !userA->sessionToken->empty());
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);
    // One entry even though three callers waited, so the account step belongs to the shared login
    // and not to each caller.
    EXPECT_EQ(accounts_, std::vector<std::string>{*userA->userId});

    // Logged in: a fresh login finishes at once and sends nothing.
    EXPECT_EQ(Await(manager_->GetCurrentLoginAnonymously()), userA);
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);
    EXPECT_EQ(log_.Count("Already logged in."), 1);
}

TEST_F(GatewayIntegrationTest, SessionHeaderOnlyAfterLogin) {
    Make();
    // This look-up does not log in by itself, which makes it usable both before and after the
    // login. The expected log is therefore three requests: look-up, login, look-up.
    First(manager_->GetGameSessionByLocalId("no-such-session"));
    auto user = Login();
    First(manager_->GetGameSessionByLocalId("no-such-session"));
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::string appId = TheBackend().appId;
    // Index 1 is the login request itself, which cannot carry a token yet.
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
    // Looks for the member name as well as the token's value, so a token stored under another name
    // would also be found.
    EXPECT_EQ(stored.find("sessionToken"), std::string::npos);
    EXPECT_EQ(stored.find(*user->sessionToken), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(stored)["userId"], *user->userId);
    EXPECT_EQ(protected_->Get(Manager::sessionTokenEntryName), user->sessionToken);

    // A new process: fresh stores over the same files, a fresh gateway.
    manager_.reset();
    // The gateway was released just before, since this destroys the stores it pointed to.
    OpenStores();
    // Without this the lines of the first gateway would come first and the indexes below would be
    // off.
    log_.Clear();
    Make();
    auto restored = manager_->currentUser();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->userId, user->userId);
    EXPECT_EQ(restored->sessionToken, user->sessionToken);
    auto lines = GatewayLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].message, "Loaded currentUser data from storage: " + stored + ".");
    EXPECT_EQ(lines[1].message, "Saved currentUser data to storage: " + stored + ".");
    EXPECT_EQ(lines[2].message, "Initialized ParseGraphQLManager");
    // The restored session works and no new login is made.
    auto best = First(manager_->GetUserBestScoreAndSessionsCount("NoSuchGame"));
    EXPECT_FALSE(best.HasErrors());
    // Restricted to the new gateway, because the first one did send a login that belongs to this
    // test.
    EXPECT_TRUE(Requests("LogInAnonymously", true).empty());
}

TEST_F(GatewayIntegrationTest, OldRecordTokenMovesToProtectedStorage) {
    Make();
    auto user = Login();
    manager_.reset();
    // Passing true writes the token into the record, the form that this test expects the gateway
    // to convert.
    nlohmann::ordered_json old = user->ToJson(true);
    preferences_->SetString(Manager::currentUserStorageKey, old.dump());
    // Leaves the record as the sole place that holds the token, so finding it in protected storage
    // later proves that it was moved there.
    protected_->Delete(Manager::sessionTokenEntryName);
    Make();
    EXPECT_EQ(manager_->currentUser()->sessionToken, user->sessionToken);
    EXPECT_EQ(protected_->Get(Manager::sessionTokenEntryName), user->sessionToken);
    EXPECT_FALSE(nlohmann::json::parse(preferences_->GetString(Manager::currentUserStorageKey)).contains("sessionToken"));
    bool hasHeader = false;
    // The restored token must also be sent: a gateway that had it just in the user object would
    // make its next request without a session.
    for (const auto& [name, value] : manager_->headers()) hasHeader |= name == Manager::parseSessionTokenHeaderKey && value == *user->sessionToken;
    EXPECT_TRUE(hasHeader);
}

TEST_F(GatewayIntegrationTest, FirstLaunchAndUnusableStoredRecords) {
    Make();
    EXPECT_FALSE(manager_->currentUser());
    auto lines = GatewayLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].message, "Loaded currentUser data from storage: .");
    EXPECT_EQ(lines[1].message, "Removed currentUser data from storage.");

    // A record whose token is found nowhere, and an unreadable one: both dropped, the key deleted,
    // and the next call logs in again.
    for (const char* text : {R"({"userId":"ghost","username":"g"})", "{not json"}) {
        // The old gateway is released before the record is replaced, so it cannot write its own
        // state over the text under test.
        manager_.reset();
        preferences_->SetString(Manager::currentUserStorageKey, text);
        Make();
        EXPECT_FALSE(manager_->currentUser()) << text;
        EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey)) << text;
    }
    auto user = Login();
    EXPECT_NE(user->userId, "ghost");
    // The gateway of the last loop round is still in use, so this counts the login that follows
    // the unreadable record.
    EXPECT_EQ(Requests("LogInAnonymously", true).size(), 1u);
}

// A damaged protected.json is set aside once and replaced: a stored record that carries its own
// token keeps its user; one whose token was in the damaged file logs in once more, and from then
// on every start keeps that account.
TEST_F(GatewayIntegrationTest, ADamagedProtectedFileIsReplacedAndTheNextStartKeepsTheAccount) {
    // The test goes through three kinds of damage. After each one the gateway and the stores are
    // opened anew, because the file is read when a store is opened.
    Make();
    auto user = Login();
    auto aside = [this] {
        int count = 0;
        // Adds 1 for each file whose name starts with the prefix; find returns 0 for a match at
        // the start alone.
        for (const auto& entry : fs::directory_iterator(dir_)) count += entry.path().filename().string().find("protected.json.corrupt-") == 0;
        return count;
    };
    // An old record with the token inside, over garbage: the user stays current.
    manager_.reset();
    // The token inside the record is what lets this user survive: the protected file is about to
    // become unreadable.
    preferences_->SetString(Manager::currentUserStorageKey, user->ToJson(true).dump());
    std::ofstream(dir_ / "protected.json") << "\x01garbage";
    OpenStores();
    Make();
    ASSERT_TRUE(manager_->currentUser());
    EXPECT_EQ(manager_->currentUser()->userId, user->userId);
    EXPECT_EQ(protected_->Get(Manager::sessionTokenEntryName), user->sessionToken);
    EXPECT_EQ(aside(), 1);

    // A record without its token over garbage of other kinds: one new login, then kept.
    for (const char* garbage : {"[]", "null"}) {
        // Both texts are valid JSON but no object, so this covers a file that parses and still
        // cannot be used. The trace names the text in any failure below.
        SCOPED_TRACE(garbage);
        manager_.reset();
        std::ofstream(dir_ / "protected.json", std::ios::trunc) << garbage;
        OpenStores();
        Make();
        EXPECT_FALSE(manager_->currentUser()) << "its token was in the damaged file";
        auto fresh = Login();
        // The first start shows that the new token reached the replaced file. The second shows
        // that restoring it left the file usable.
        for (int start = 0; start < 2; ++start) {
            manager_.reset();
            OpenStores();
            Make();
            ASSERT_TRUE(manager_->currentUser());
            EXPECT_EQ(manager_->currentUser()->userId, fresh->userId);
        }
    }
    // One for the garbage text, one for "[]" and one for "null". The restarts in between add none,
    // as they find a sound file.
    EXPECT_EQ(aside(), 3) << "each damaged file set aside once";
    EXPECT_EQ(Requests("LogInAnonymously").size(), 3u) << "the first login and one per token-less damage";
}

// A 400 reply is read with the same nesting limit as any other: a refused-session reply nested
// too deep is not read (the user stays), one within the limit is.
TEST_F(GatewayIntegrationTest, ARefusedSessionReplyIsReadWithTheNestingLimit) {
    Make();
    auto user = Login();
    // Builds arrays nested to the given depth: the innermost is made first and the loop wraps it
    // depth - 1 times. With the surrounding object, refusal(300) is 301 levels deep and
    // refusal(100) is 101.
    auto refusal = [](int depth) {
        nlohmann::json nested = nlohmann::json::array();
        for (int i = 1; i < depth; ++i) nested = nlohmann::json::array({nested});
        return nlohmann::json{{"code", 209}, {"error", "Invalid session token"}, {"detail", nested}};
    };
    Fault("GetGameSessionByLocalId", "reply", {{"status", 400}, {"body", refusal(300)}});
    // Both replies give a result with errors. What tells them apart is the user: it is dropped
    // only when the body could be read and showed the refused session.
    EXPECT_TRUE(First(manager_->GetGameSessionByLocalId("x")).HasErrors());
    ASSERT_TRUE(manager_->currentUser()) << "a reply nested past the limit is not read";
    EXPECT_EQ(manager_->currentUser()->sessionToken, user->sessionToken);

    // The first fault was set without "times", so it has to be removed before the shallower reply
    // can take its place.
    Admin("DELETE", "/faults");
    Fault("GetGameSessionByLocalId", "reply", {{"status", 400}, {"body", refusal(100)}});
    EXPECT_TRUE(First(manager_->GetGameSessionByLocalId("x")).HasErrors());
    EXPECT_FALSE(manager_->currentUser());
}

TEST_F(GatewayIntegrationTest, RejectedSessionClearsTheUserAndNextCallLogsInAgain) {
    Make();
    auto user = Login();
    // Log the user out behind the gateway's back, with a second gateway over copied stores.
    auto other = Manager::Create(TheBackend().url, Environment());
    Await(other->LogOut());
    Make();
    ASSERT_FALSE(manager_->currentUser());  // the shared stores were cleared by the logout
    // Puts back what the logout removed. The next gateway then starts with a session that looks
    // valid locally and is refused by the backend.
    preferences_->SetString(Manager::currentUserStorageKey, user->ToStoredJson());
    protected_->Put(Manager::sessionTokenEntryName, *user->sessionToken);
    Make();
    ASSERT_TRUE(manager_->currentUser());
    // The first request with the ended session. Its refusal must clear the memory, the record and
    // the token; a token left behind would be sent again and refused again.
    auto refused = First(manager_->GetGameSessionByLocalId("x"));
    EXPECT_TRUE(refused.HasErrors());
    EXPECT_FALSE(manager_->currentUser());
    EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey));
    EXPECT_FALSE(protected_->Get(Manager::sessionTokenEntryName));
    auto again = Login();
    // A new token proves that a login took place instead of the old session being restored.
    EXPECT_NE(again->sessionToken, user->sessionToken);
    auto best = First(manager_->GetUserBestScoreAndSessionsCount("Any"));
    EXPECT_FALSE(best.HasErrors());
}

// The login uses empty stores, so the user is new and owns just the two sessions created here. The
// counts below depend on that.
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
    // Lists the member names in the order in which the parsed document holds them, which is the
    // order of the text only for ordered_json.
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
    // The creator is sent as a link to the existing user's id, and the value comes from the login,
    // not from a parameter of CreateSession.
    EXPECT_EQ(one["createdBy"], nlohmann::ordered_json({{"link", *user->userId}}));
    // 0.5 and the battle scores are exact in binary, so float to JSON number and back can be
    // compared without a tolerance.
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
    // Counts the plain and the battle session; the battle session has no single score but is still
    // a session of this game.
    EXPECT_EQ(best.Data->Sessions()->Count(), 2);
    ASSERT_TRUE(best.Data->Best() && best.Data->Best()->Edges());
    ASSERT_FALSE(best.Data->Best()->Edges()->empty());
    // The best of one scored and one unscored (battle) session, in score_DESC order.
    if (TheBackend().absentScoresFirstWhenDescending) {
        EXPECT_EQ(best.Data->Best()->Edges()->front()->Node()->Score(), std::nullopt);
    } else {
        EXPECT_EQ(best.Data->Best()->Edges()->front()->Node()->Score(), 0.5);
    }

    // The video flag is cleared on the stored session.
    const auto& objectId = single.Data->CreateGameSession()->GameSession()->ObjectId();
    // Uses the id from the first create reply. The reply of the update is checked, so this shows
    // the value that the backend now reports.
    auto cleared = First(manager_->DeleteGameSessionVideo(objectId));
    ASSERT_FALSE(cleared.HasErrors());
    EXPECT_EQ(cleared.Data->UpdateGameSession()->GameSession()->HasVideo(), false);
}

TEST_F(GatewayIntegrationTest, QueriesLogInOnlyWhereNeededAndSendTheirVariables) {
    Make();
    // These three calls get what they need from their parameters, including the user id in the
    // third, so they must leave the login count at zero.
    First(manager_->GetGameSessionByLocalId("x"));
    First(manager_->DeleteGameSessionVideo("no-such-object"));
    First(manager_->GetUserBestScoreAndSessionsCount("someone", "HopScotch"));
    EXPECT_TRUE(Requests("LogInAnonymously").empty());

    // This one logs in even though a user id is given. The id sent must still be the parameter and
    // not that of the new user.
    auto byIds = First(manager_->GetUserGameSessionsByGameIds("someone-else", {"HopScotch", "JumpRope"}, 7));
    EXPECT_FALSE(byIds.HasErrors());
    auto user = manager_->currentUser();
    ASSERT_EQ(Requests("LogInAnonymously").size(), 1u);
    auto sent = Requests("GetUserGameSessionsByGameIds");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["json"]["variables"]["userId"], "someone-else");
    EXPECT_EQ(sent[0]["json"]["variables"]["gameIds"], nlohmann::json::array({"HopScotch", "JumpRope"}));
    EXPECT_EQ(sent[0]["json"]["variables"]["limit"], 7);

    EXPECT_FALSE(First(manager_->GetUserBestAndRecentSessions("HopScotch")).HasErrors());
    // No user id is passed in this overload, so the gateway has to fill in that of the current
    // user.
    EXPECT_EQ(Requests("GetUserBestAndRecentSessions").back()["json"]["variables"]["userId"], *user->userId);
    EXPECT_FALSE(First(manager_->GetBestGameSessions("HopScotch", At(0), At(59), 3)).HasErrors());
    EXPECT_EQ(Requests("GetBestGameSessions").at(0)["json"]["variables"]["limit"], 3);
    // Still the login caused by the look-up by game ids; the later calls found the user in place.
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);
}

TEST_F(GatewayIntegrationTest, OfflineLoginFailsWithCurrentUserNotExistAndSendsNothing) {
    // Loopback port 9 is expected to refuse connections, so a request fails at once instead of
    // waiting for a timeout.
    Make("http://127.0.0.1:9/graphql");
    EXPECT_EQ(ErrorOf(manager_->CreateSession("l", "g", At(0), At(1), false, 1.0f)), "Current user not exist");
    EXPECT_EQ(ErrorOf(manager_->CreateBattleSession("l", "g", At(0), At(1), false, 1.0f, 2.0f)), "Current user not exist");
    EXPECT_FALSE(manager_->currentUser());
    EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey));
    // The request log is read through the admin address, which is reachable even though the
    // gateway's endpoint is not.
    EXPECT_TRUE(Requests().empty());
}

// Each fault applies to one login and the loop reuses the same gateway, so every round also shows
// that the failure before it left the gateway able to try again.
TEST_F(GatewayIntegrationTest, LoginFaultsFailTheLoginAndLeaveNothingBehind) {
    Make();
    for (const char* fault : {"http500", "errors", "malformedBody", "wrongTypename"}) {
        Fault("LogInAnonymously", fault, {{"times", 1}, {"message", "login refused"}});
        // Callers of a save see this fixed text whatever made the login fail; the cause is not
        // passed on to them here.
        EXPECT_EQ(ErrorOf(manager_->CreateSession("l", "g", At(0), At(1), false, 1.0f)), "Current user not exist") << fault;
        EXPECT_FALSE(manager_->currentUser()) << fault;
        EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey)) << fault;
    }
    // A save must not go out without a user, since its input names the creator.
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
        // Declared outside the macro because the assignment happens inside it and the value is
        // needed afterwards.
        platform::graphql::OperationResult<Codegen::ICreateGameSessionResult> result;
        ASSERT_NO_THROW(result = First(manager_->CreateSession("l", "g", At(0), At(1), false, 1.0f))) << fault;
        // With "errorsWithData" the reply holds data next to the errors, and it still has to count
        // as failed.
        EXPECT_TRUE(result.HasErrors()) << fault;
    }
}

TEST_F(GatewayIntegrationTest, SessionSaveNeverWaitsForTheLogin) {
    Make();
    // 1500 ms is far below the request limit of 30000 ms, so the login is late but succeeds.
    Fault("LogInAnonymously", "slow", {{"times", 1}, {"delayMs", 1500}});
    auto save = manager_->CreateSession("slow-1", "HopScotch", At(0), At(1), false, 2.0f);
    // The call only built the observable; the login is still running.
    EXPECT_FALSE(manager_->currentUser());
    auto result = First(save);
    EXPECT_FALSE(result.HasErrors());
    // One request although the save was begun before the login had finished: the gateway neither
    // dropped nor repeated it.
    EXPECT_EQ(Requests("CreateGameSession").size(), 1u);
}

TEST_F(GatewayIntegrationTest, HeadersHoldOneValuePerKeyInBothClients) {
    Make("http://127.0.0.1:9/graphql");
    // Returns the values as a list, so a header that was added twice shows up as two entries; a
    // look-up for a single value would hide it.
    auto values = [](const std::vector<std::pair<std::string, std::string>>& headers, const std::string& key) {
        std::vector<std::string> found;
        for (const auto& [name, value] : headers) {
            if (name == key) found.push_back(value);
        }
        return found;
    };
    manager_->SetHttpClientHeader("X-Test", "one");
    manager_->SetHttpClientHeader("X-Test", "two");
    EXPECT_EQ(values(manager_->headers(), "X-Test"), std::vector<std::string>{"two"});
    // The gateway's own header list and that of its GraphQL client are separate, and a change must
    // reach both, or requests of the two kinds would differ.
    EXPECT_EQ(values(manager_->client()->DefaultRequestHeaders(), "X-Test"), std::vector<std::string>{"two"});
    // Passing no value removes the header; it is not sent with an empty one.
    manager_->SetHttpClientHeader("X-Test", std::nullopt);
    EXPECT_TRUE(values(manager_->headers(), "X-Test").empty());
    EXPECT_TRUE(values(manager_->client()->DefaultRequestHeaders(), "X-Test").empty());
    EXPECT_EQ(values(manager_->client()->DefaultRequestHeaders(), Manager::parseAppIdHeaderKey),
              std::vector<std::string>{TheBackend().appId});
}

TEST_F(GatewayIntegrationTest, OneInstanceUntilReinitalize) {
    const std::string url = TheBackend().url;
    // The static functions take no environment of their own, so it must be in place before
    // Reinitalize builds the instance.
    Manager::SetEnvironment(Environment());
    Manager::Reinitalize(url);
    auto first = Manager::instance();
    // An instance exists, so this call changes nothing; the unreachable address would otherwise
    // show up in the endpoint check below.
    Manager::Initialize("http://127.0.0.1:9/graphql");
    EXPECT_EQ(Manager::instance(), first);
    EXPECT_EQ(first->endpoint(), url);
    Manager::Reinitalize(url);
    EXPECT_NE(Manager::instance(), first);
    EXPECT_THROW(Manager::Reinitalize("not a url"), std::invalid_argument);
    // The static environment outlives this test, while the stores that its pointers refer to do
    // not.
    Manager::SetEnvironment({});
}

TEST_F(GatewayIntegrationTest, UploadsMultipartAndFetchesByUrl) {
    Make();
    // 71680 bytes, more than the 65536 that WriteFile may enforce, so the size is the same with
    // both backends.
    fs::path local = WriteFile("clip.mp4", 70 * 1024);
    std::string content;
    {
        std::ifstream in(local, std::ios::binary);
        // Read back from disk to have the exact bytes for the comparisons; the block closes the
        // stream before the upload opens the file.
        content.assign(std::istreambuf_iterator<char>(in), {});
    }

    auto response = Await(manager_->UploadFile(local, "Sessions_" + local.filename().string(), engine::CancellationToken()));
    ASSERT_TRUE(response.createFile && response.createFile->fileInfo);
    EXPECT_EQ(response.createFile->fileInfo->name, "Sessions_clip.mp4");
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);  // logged in first

    auto uploads = Requests("createFile");
    ASSERT_EQ(uploads.size(), 1u);
    const auto& parts = uploads[0]["parts"];
    // The order counts: the GraphQL multipart convention expects the operations first, then the
    // map, then the files that the map refers to. Part "0" is the key used in the map.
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
    // Uploads do not go through the typed client, so both headers are checked on this path as
    // well.
    EXPECT_EQ(uploads[0]["headers"].value("x-parse-session-token", ""), *manager_->currentUser()->sessionToken);
    EXPECT_EQ(uploads[0]["headers"].value("x-parse-application-id", ""), TheBackend().appId);

    // The session file store reaches an uploaded file at root + "/files/" + app id + "/" + name.
    const std::string url = TheBackend().serverUrl + "/files/" + TheBackend().appId + "/Sessions_clip.mp4";
    EXPECT_EQ(response.createFile->fileInfo->url, url);
    auto fetched = Http("GET", url);
    EXPECT_EQ(fetched.status, 200);
    // Written as a plain truth test because EXPECT_EQ would print both binary contents on a
    // mismatch.
    EXPECT_TRUE(fetched.body == content);
    // Uploading must leave the local file in place; deleting it is not part of this call.
    EXPECT_TRUE(fs::exists(local));
    EXPECT_EQ(log_.Count("Uploading file: " + local.string()), 1);
    EXPECT_EQ(log_.Count("Uploaded file: " + url), 1);

    // Without a remote name the file's own name is used.
    auto plain = Await(manager_->UploadFile(local, std::nullopt, engine::CancellationToken()));
    EXPECT_EQ(plain.createFile->fileInfo->name, "clip.mp4");
}

TEST_F(GatewayIntegrationTest, UploadFailuresReachTheCaller) {
    Make();
    Login();
    fs::path local = WriteFile("thumb.png", 2048);

    Fault("createFile", "errorsWithData", {{"times", 1}, {"message", "second"}});
    // A refused name plus the switched-on error: two GraphQL errors, logged in order.
    std::string failure = ErrorOf(manager_->UploadFile(local, "..", engine::CancellationToken()));
    ASSERT_FALSE(failure.empty());
    std::vector<std::string> graphQLErrors;
    for (const auto& line : log_.Messages(engine::LogLevel::Error)) {
        if (line.rfind("Got GraphQLError: ", 0) == 0) graphQLErrors.push_back(line);
    }
    ASSERT_EQ(graphQLErrors.size(), 2u);
    EXPECT_EQ(graphQLErrors[1], "Got GraphQLError: second");
    // The task fails with the first error of the list, while both are logged. The text is compared
    // with the log because it comes from the backend and is not fixed here.
    EXPECT_EQ(graphQLErrors[0], "Got GraphQLError: " + failure);
    // Clears the fault in case the refused upload did not use it up; the loop below sets its own.
    Admin("DELETE", "/faults");

    // HTTP errors, GraphQL errors, unreadable bodies and replies without file information.
    const std::vector<std::pair<std::string, nlohmann::json>> faults = {
        {"http500", {}},
        {"errors", {}},
        {"malformedBody", {}},
        {"reply", {{"body", {{"data", {{"createFile", {{"fileInfo", nullptr}}}}}}}}},
        {"reply", {{"body", {{"data", {{"createFile", {{"fileInfo", {{"name", 7}, {"url", "u"}}}}}}}}}}},
        {"reply", {{"body", {{"data", nullptr}, {"errors", nullptr}}}}},
        {"reply", {{"status", 404}, {"body", {{"data", nullptr}}}}},
    };
    for (const auto& [fault, extra] : faults) {
        // An empty {} in the table is a null JSON value; assigning a member by key turns it into
        // an object. The copy is needed because the table is const.
        nlohmann::json entry = extra;
        entry["times"] = 1;
        entry["message"] = "upload refused";
        Fault("createFile", fault, entry);
        // Whatever the cause, the failure must arrive through the task. The reply entries include
        // a file name of the wrong type and a 404 whose body parses well.
        EXPECT_FALSE(ErrorOf(manager_->UploadFile(local, "t.png", engine::CancellationToken())).empty()) << entry.dump();
        EXPECT_TRUE(fs::exists(local)) << fault;
    }
    // The missing file is a local failure: its task fails like the others and the call itself does
    // not crash.
    EXPECT_FALSE(ErrorOf(manager_->UploadFile(dir_ / "missing.png", std::nullopt, engine::CancellationToken())).empty());

    engine::CancellationSource cancelled;
    // Cancelled before the upload starts, so the outcome does not depend on timing. It is told
    // apart from a failure by its exception type.
    cancelled.Cancel();
    auto task = manager_->UploadFile(local, "c.png", cancelled.Token());
    EXPECT_THROW(Await(task), engine::OperationCanceledException);
    EXPECT_TRUE(fs::exists(local));
    // The file was closed in every case: it can be replaced and removed.
    EXPECT_TRUE(fs::remove(local));
}

TEST_F(GatewayIntegrationTest, LogOutClearsEverything) {
    Make();
    auto log0 = Await(manager_->LogOut());
    // A logout without a user is not an error: the task finishes with false and sends nothing,
    // which the count of one request at the end confirms.
    EXPECT_FALSE(log0);
    EXPECT_EQ(log_.Count("Not logged in."), 1);
    auto user = Login();
    auto result = Await(manager_->LogOut());
    EXPECT_TRUE(result);
    EXPECT_FALSE(manager_->currentUser());
    EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey));
    EXPECT_FALSE(protected_->Get(Manager::sessionTokenEntryName));
    // A token left in the headers would go out with the next request even though the user is gone.
    for (const auto& [name, value] : manager_->headers()) EXPECT_NE(name, Manager::parseSessionTokenHeaderKey);
    EXPECT_EQ(Requests("LogOut").size(), 1u);
}

TEST_F(GatewayIntegrationTest, UpdateCurrentUserLocalAndRemoteFirst) {
    Make();
    // Without a user there is nothing to change, so the update reports false. A callback that
    // returns null, as in the next call, cancels the update in the same way.
    EXPECT_FALSE(Await(manager_->UpdateCurrentUser([](Manager::UserPtr user) { return user; }, false)));
    Login();
    EXPECT_FALSE(Await(manager_->UpdateCurrentUser([](Manager::UserPtr) { return Manager::UserPtr(); }, false)));
    EXPECT_TRUE(Requests("UpdateUser").empty());

    EXPECT_TRUE(Await(manager_->UpdateCurrentUser([](Manager::UserPtr user) {
        user->screenNameForGlimmerbat = "Hopper";
        return user;
    }, false)));
    EXPECT_EQ(manager_->currentUser()->screenNameForGlimmerbat, "Hopper");
    // The change has to be in the stored record too, or it would be lost at the next start.
    EXPECT_EQ(nlohmann::json::parse(preferences_->GetString(Manager::currentUserStorageKey))["screenNameForGlimmerbat"], "Hopper");

    Fault("UpdateUser", "errors", {{"times", 1}});
    // With true the backend must accept the change first. The failure is thrown, and the check
    // after it would fail if the callback had worked on the live user and not on a copy.
    EXPECT_ANY_THROW(Await(manager_->UpdateCurrentUser([](Manager::UserPtr user) {
        user->contactEmail = "a@b.c";
        return user;
    }, true)));
    EXPECT_FALSE(manager_->currentUser()->contactEmail);
    EXPECT_TRUE(Await(manager_->UpdateCurrentUser([](Manager::UserPtr user) {
        user->contactEmail = "a@b.c";
        return user;
    }, true)));
    EXPECT_EQ(manager_->currentUser()->contactEmail, "a@b.c");
    // The local update, the refused one and its repetition. The local update therefore sends its
    // change as well, and the two that were cancelled at the start add nothing.
    EXPECT_EQ(Requests("UpdateUser").size(), 3u);
}

TEST_F(GatewayIntegrationTest, CloudFunctionsThroughPlainRequests) {
    Make();
    // Without login: only the application id; the document, operation name and parameters as built.
    nlohmann::ordered_json params = {{"localId", "local_abc"}};
    // The last argument says whether a login is needed. With false the request goes out without a
    // user, as the missing token and the empty login list show below.
    auto url = Await(manager_->SendMutationAsync<GetSessionVideoUrlGQL::Response>(
        GetSessionVideoUrlGQL::Request(GetSessionVideoUrlGQL::Variables{params}), engine::CancellationToken(), false));
    EXPECT_FALSE(url.Errors);
    ASSERT_TRUE(url.Data && url.Data->callCloudCode);
    EXPECT_EQ(url.Data->callCloudCode->result,
              nlohmann::json({{"downloadUrl", TheBackend().serverUrl + "/files/" + TheBackend().appId + "/Sessions_local_abc_720p.mp4"}}));
    auto sent = Requests("GetSessionVideoUrl");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["json"]["query"], GetSessionVideoUrlGQL::GetSessionVideoUrlDocument);
    // The parameters travel as one object in a single variable, so the document stays the same for
    // any set of parameters.
    EXPECT_EQ(sent[0]["json"]["variables"], nlohmann::json({{"inputParams", params}}));
    EXPECT_FALSE(sent[0]["headers"].contains("x-parse-session-token"));
    EXPECT_TRUE(Requests("LogInAnonymously").empty());

    // With login: one login first, then the request with both headers.
    Admin("POST", "/cloud-results", {{"name", "GetUserRandomSessions"},
                                     {"result", {{{"userId", "u"}, {"sessionId", "s"}, {"localId", "l"}, {"downloadUrl", "d"}}}}});
    // The canned result set above ignores these values; they are here to check what is sent.
    nlohmann::ordered_json randomParams = {{"userId", "u"}, {"since", 0}, {"until", 100}, {"limit", 5}};
    auto random = Await(manager_->SendMutationAsync<GetUserRandomSessionsGQL::Response>(
        GetUserRandomSessionsGQL::Request(GetUserRandomSessionsGQL::Variables{randomParams}), engine::CancellationToken(), true));
    ASSERT_TRUE(random.Data && random.Data->callCloudCode);
    ASSERT_TRUE(random.Data->callCloudCode->result.is_array());
    EXPECT_EQ(random.Data->callCloudCode->result[0]["sessionId"], "s");
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);
    auto randomSent = Requests("getUserRandomSessions");
    ASSERT_EQ(randomSent.size(), 1u);
    EXPECT_EQ(randomSent[0]["headers"].value("x-parse-session-token", ""), *manager_->currentUser()->sessionToken);
    EXPECT_EQ(randomSent[0]["json"]["variables"]["inputParams"], randomParams);

    // A function's failure arrives as a GraphQL error; the error rule logs it and fails with it.
    Admin("POST", "/cloud-results", {{"name", "GetSessionVideoUrl"}, {"error", "no such session"}});
    auto refused = Await(manager_->SendMutationAsync<GetSessionVideoUrlGQL::Response>(
        GetSessionVideoUrlGQL::Request(GetSessionVideoUrlGQL::Variables{params}), engine::CancellationToken(), false));
    // The send itself succeeds with errors inside the response. Turning them into an exception is
    // a separate step, left to the caller.
    ASSERT_TRUE(refused.Errors && !refused.Errors->empty());
    EXPECT_EQ(refused.Errors->front().Message, "no such session");
    EXPECT_THROW(Manager::ThrowGraphQLErrorsIfNeeded(refused.Errors), std::runtime_error);
    EXPECT_EQ(log_.Count(engine::LogLevel::Error, "Got GraphQLError: no such session"), 1);

    // A login that is needed and fails fails the send with the login's own error; nothing is sent.
    Make("http://127.0.0.1:9/graphql");
    auto offline = manager_->SendMutationAsync<GetSessionVideoUrlGQL::Response>(
        GetSessionVideoUrlGQL::Request(GetSessionVideoUrlGQL::Variables{params}), engine::CancellationToken(), true);
    std::string error = ErrorOf(offline);
    EXPECT_FALSE(error.empty());
    // CreateSession replaces a login failure with this fixed text; a plain send must let the real
    // cause through.
    EXPECT_NE(error, "Current user not exist");
}

TEST_F(GatewayIntegrationTest, ImpersonateChangesOnlyTheIdInMemory) {
    Make();
    int notifications = 0;
    // Counts deliveries without looking at the user, so a repeated delivery of the same user would
    // be counted as well.
    manager_->SubscribeCurrentUser([&](const Manager::UserPtr&) { ++notifications; });
    Await(manager_->Impersonate("someone-else"));  // logs in first
    auto user = manager_->currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, "someone-else");
    EXPECT_EQ(notifications, 2);  // the first value and the login, not the impersonation
    // The stored record keeps the real id, so a restart ends the impersonation.
    EXPECT_NE(nlohmann::json::parse(preferences_->GetString(Manager::currentUserStorageKey))["userId"], "someone-else");
    First(manager_->GetUserBestScoreAndSessionsCount("HopScotch"));
    auto sent = Requests("GetUserBestScoreAndSessionsCount");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["json"]["variables"]["userId"], "someone-else");
    // The session stays that of the real user: the foreign id appears in the variables while the
    // backend still sees the original login.
    EXPECT_EQ(sent[0]["headers"].value("x-parse-session-token", ""), *user->sessionToken);
}

TEST_F(GatewayIntegrationTest, TimeoutsFailLikeTransportErrors) {
    // Only the switched-slow requests run under the short limit.
    const auto shortLimit = std::chrono::milliseconds(500);
    // The delay is ten times the short limit, so a slow machine does not turn a timeout into a
    // success.
    const nlohmann::json slow = {{"times", 1}, {"delayMs", 5000}};
    requestTimeout_ = shortLimit;
    Make();
    Fault("LogInAnonymously", "slow", slow);
    EXPECT_EQ(ErrorOf(manager_->CreateSession("t", "g", At(0), At(1), false, 1.0f)), "Current user not exist");
    EXPECT_FALSE(manager_->currentUser());
    EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey));

    // The login runs under the long limit, because on a busy machine even a healthy login might
    // exceed 500 ms.
    requestTimeout_ = std::chrono::milliseconds(30000);
    Make();
    auto user = Login();
    requestTimeout_ = shortLimit;
    Make();  // restores the user: nothing more to log in
    Fault("CreateGameSession", "slow", slow);
    // A timed-out save comes back as a result with errors, while the upload below fails its task;
    // the two paths report the same cause differently.
    EXPECT_TRUE(First(manager_->CreateSession("t", "g", At(0), At(1), false, 1.0f)).HasErrors());
    fs::path local = WriteFile("late.mp4", 4096);
    Fault("createFile", "slow", slow);
    EXPECT_EQ(ErrorOf(manager_->UploadFile(local, std::nullopt, engine::CancellationToken())), "The request timed out.");
    // A slow reply logs nobody out.
    ASSERT_TRUE(manager_->currentUser());
    EXPECT_EQ(manager_->currentUser()->sessionToken, user->sessionToken);
}

TEST_F(GatewayIntegrationTest, BadRepliesNeverCorruptTheStoredUser) {
    Make();
    // Logins whose replies lack the viewer or carry wrong types fail and store nothing.
    const std::vector<nlohmann::json> logins = {
        {{"data", {{"logInWith", nullptr}}}},
        {{"data", {{"logInWith", {{"viewer", nullptr}}}}}},
        {{"data", {{"logInWith", {{"__typename", "LogInWithPayload"}, {"viewer", {{"__typename", "Viewer"}, {"sessionToken", 7}}}}}}}},
        {{"data", nullptr}},
        nlohmann::json::array(),
    };
    // The loop keeps one gateway, so leftovers of one broken reply would show in the next round.
    // The token is checked in protected storage too, since it is kept apart from the record.
    for (const auto& body : logins) {
        Fault("LogInAnonymously", "reply", {{"times", 1}, {"body", body}});
        EXPECT_EQ(ErrorOf(manager_->CreateSession("l", "g", At(0), At(1), false, 1.0f)), "Current user not exist") << body.dump();
        EXPECT_FALSE(manager_->currentUser()) << body.dump();
        EXPECT_FALSE(preferences_->HasKey(Manager::currentUserStorageKey)) << body.dump();
        EXPECT_FALSE(protected_->Get(Manager::sessionTokenEntryName)) << body.dump();
    }
    // Creating the account must follow a complete login; none of the broken ones may trigger it.
    EXPECT_TRUE(accounts_.empty());

    auto user = Login();
    const std::string stored = preferences_->GetString(Manager::currentUserStorageKey);
    // Queries and a logout whose replies are broken fail inside the result or the task; the user,
    // its record and its token stay as they were.
    const std::vector<nlohmann::json> queries = {
        {{"data", {{"best", {{"__typename", "GameSessionConnection"}, {"edges", {nullptr}}}}}}},
        {{"data", {{"best", 3}}}},
        {{"errors", nullptr}},
    };
    for (const auto& body : queries) {
        // One fault per query, so each body is used exactly once and the next round starts with a
        // normal backend.
        Fault("GetUserBestScoreAndSessionsCount", "reply", {{"times", 1}, {"body", body}});
        EXPECT_TRUE(First(manager_->GetUserBestScoreAndSessionsCount("HopScotch")).HasErrors()) << body.dump();
    }
    Fault("LogOut", "reply", {{"times", 1}, {"body", {{"data", nullptr}}}});
    // A logout counts only when its reply confirms it. If the gateway cleared the user here, the
    // session would stay open at the backend with no token left to end it.
    EXPECT_FALSE(ErrorOf(manager_->LogOut()).empty());
    Fault("LogOut", "http500", {{"times", 1}});
    EXPECT_FALSE(ErrorOf(manager_->LogOut()).empty());
    // The same object as before, not a reloaded copy, so nothing replaced the user in between.
    EXPECT_EQ(manager_->currentUser(), user);
    EXPECT_EQ(preferences_->GetString(Manager::currentUserStorageKey), stored);
    EXPECT_EQ(protected_->Get(Manager::sessionTokenEntryName), user->sessionToken);
}

TEST_F(GatewayIntegrationTest, StaffEngagementAndRecordingStatsSendTheirVariablesAndMapTheRows) {
    Make();
    MakeSessions();
    const std::string me = *user_->userId;

    // The limit of 1000 leaves room for the rows of other runs in the shared database, so that
    // this test's row is not cut off.
    auto engaged = Await(manager_->GetEngagedUsers(std::nullopt, since_, until_, 1000));
    // No game: gameId is sent as null; times as 32-bit integers.
    auto variables = SentVariables("GetEngagedUsers");
    EXPECT_TRUE(variables.contains("gameId") && variables["gameId"].is_null());
    EXPECT_EQ(variables["since"], since_);
    EXPECT_EQ(variables["until"], until_);
    EXPECT_EQ(variables["limit"], 1000);
    ASSERT_TRUE(engaged && engaged->GetEngagedUsers());
    int mine = 0;
    for (const auto& row : *engaged->GetEngagedUsers()) {
        // Rows of other users are skipped and not treated as errors; the counter afterwards makes
        // sure that the wanted row was there.
        if (row->UserId() != me) continue;
        ++mine;
        EXPECT_EQ(row->GameId(), "RezOzovida");
        // Sessions a and b; session c has no video. They fall on two different days, hence also 2
        // recorded days.
        EXPECT_EQ(row->NumberOfRecordings(), 2);
        EXPECT_EQ(row->NumberOfRecordedDays(), 2);
    }
    // One row per user and game: both recordings are of the same game, so they must be combined.
    EXPECT_EQ(mine, 1);

    auto least = Await(manager_->GetLeastEngagedUsers(kGame, since_, until_, 1000));
    EXPECT_EQ(SentVariables("GetLeastEngagedUsers")["gameId"], "RezOzovida");
    ASSERT_TRUE(least && least->GetLeastEngagedUsers());
    EXPECT_TRUE(std::any_of(least->GetLeastEngagedUsers()->begin(), least->GetLeastEngagedUsers()->end(),
                            [&](const auto& row) { return row->UserId() == me && row->NumberOfRecordings() == 2; }));

    // A since beyond 32 bits goes out as its low 32 bits (here a window that holds nothing).
    const int64_t wide = (int64_t{1} << 32) + 5;
    Await(manager_->GetEngagedUsers(kGame, wide, (int64_t{1} << 32) + 0x80000000LL, 3));
    EXPECT_EQ(SentVariables("GetEngagedUsers")["since"], 5);
    EXPECT_EQ(SentVariables("GetEngagedUsers")["until"], std::numeric_limits<int32_t>::min());

    auto stats = Await(manager_->GetUserRecordingStats(std::vector<std::string>{me}, {}, since_, until_, true));
    variables = SentVariables("GetUserRecordingStats");
    EXPECT_EQ(variables["userIds"], nlohmann::json::array({me}));
    // An empty list of games is sent as an empty array, while a user list that is not given is
    // sent as null, as the second call below shows.
    EXPECT_EQ(variables["gameIds"], nlohmann::json::array());
    EXPECT_EQ(variables["includeGlobalGameStats"], true);
    // The user filter leaves just this user, so the exact size can be checked here, unlike in the
    // unfiltered lists above.
    ASSERT_EQ(stats.result.size(), 1u);
    EXPECT_EQ(stats.result[0].userId, me);
    EXPECT_EQ(stats.result[0].gameId, "RezOzovida");
    EXPECT_EQ(stats.result[0].numberOfRecordings, 2);
    EXPECT_EQ(stats.result[0].numberOfRecordedDays, 2);
    // The user was made by this test's login: created within the last day, at offset zero.
    const auto created = stats.result[0].userCreatedAt;
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_EQ(created.OffsetMinutes(), 0);
    // One day, 86400 seconds, in either direction, so a small difference between the clocks of
    // backend and test does no harm.
    EXPECT_LE(std::llabs(Seconds(created) - now), 86400);

    // No user list and a game list: null, then the names in order.
    Await(manager_->GetUserRecordingStats(std::nullopt, {kGame, Fizzmoor::Common::GameId::EggDrop}, since_, until_, false));
    variables = SentVariables("GetUserRecordingStats");
    EXPECT_TRUE(variables.contains("userIds") && variables["userIds"].is_null());
    EXPECT_EQ(variables["gameIds"], nlohmann::json::array({"RezOzovida", "EggDrop"}));
    EXPECT_EQ(variables["includeGlobalGameStats"], false);
}

TEST_F(GatewayIntegrationTest, StaffSessionLookUpsMapTheirNodes) {
    Make();
    MakeSessions();
    const std::string me = *user_->userId;

    auto random = Await(manager_->GetRandomGameSessions(kGame, since_, until_, 1000));
    EXPECT_EQ(SentVariables("GetRandomGameSessions")["gameId"], "RezOzovida");
    ASSERT_TRUE(random && random->GetRandomGameSessions());
    std::map<std::string, std::shared_ptr<const Codegen::IGetRandomGameSessions_GetRandomGameSessions>> byLocalId;
    // Keyed by local id because the rows come in random order. The run id inside the local ids
    // keeps rows of other runs from being mistaken for this one's.
    for (const auto& row : *random->GetRandomGameSessions()) byLocalId[row->LocalId()] = row;
    ASSERT_TRUE(byLocalId.count(runId_ + "-b"));
    const auto& b = *byLocalId[runId_ + "-b"];
    EXPECT_EQ(b.ObjectId(), second_);
    EXPECT_EQ(b.GameId(), "RezOzovida");
    EXPECT_EQ(b.CreatedBy(), me);
    // Times in these rows are whole seconds since 1970, whereas the nodes of the look-ups by id
    // further down carry DateTimeOffset values.
    EXPECT_EQ(b.StartAt(), Seconds(Day(4, 0)));
    EXPECT_EQ(b.EndAt(), Seconds(Day(4, 2)));
    EXPECT_EQ(b.Score(), 70);

    // By object ids and by local ids: the same session through either door.
    auto byObject = Await(manager_->AdminGetSessionsBySessionIds({first_, "no-such-object"}));
    // An id that matches nothing is simply absent from the answer; it gives neither an error nor
    // an empty slot.
    ASSERT_EQ(byObject.size(), 1u);
    ASSERT_TRUE(byObject[0]->Node());
    EXPECT_EQ(byObject[0]->Node()->ObjectId(), first_);
    EXPECT_EQ(byObject[0]->Node()->LocalId(), runId_ + "-a");
    ASSERT_TRUE(byObject[0]->Node()->CreatedBy());
    EXPECT_EQ(byObject[0]->Node()->CreatedBy()->ObjectId(), me);
    EXPECT_EQ(byObject[0]->Node()->Score(), 40.0);
    EXPECT_EQ(byObject[0]->Node()->StartAt(), Day(3, 0));
    EXPECT_EQ(SentVariables("AdminGetGameSessionBySessionIds")["sessionIds"], nlohmann::json::array({first_, "no-such-object"}));
    auto byLocal = Await(manager_->AdminGetSessionsByLocalIds({runId_ + "-b", runId_ + "-a"}));
    std::set<std::string> objects;
    // Collected into a set because the request names b before a and the order of the answer is not
    // part of the check.
    for (const auto& edge : byLocal) objects.insert(edge->Node()->ObjectId());
    EXPECT_EQ(objects, (std::set<std::string>{first_, second_}));

    // Edges keep the reply's order; a JSON null edge is a broken reply (the builder refuses it)
    // and fails the call.
    auto edge = [](const std::string& id) {
        // Builds a complete edge whose ids derive from the argument, so edge("one") has the object
        // id "one" and the creator "u-one". The optional numbers and times are null, which the
        // typed reader has to accept.
        return nlohmann::json{{"__typename", "GameSessionEdge"},
                              {"node", {{"__typename", "GameSession"}, {"id", "g-" + id}, {"objectId", id}, {"localId", "l-" + id},
                                        {"createdBy", {{"__typename", "User"}, {"objectId", "u-" + id}, {"id", "VXNlcjp1LQ"}}}, {"gameId", "RezOzovida"}, {"startAt", nullptr},
                                        {"endAt", nullptr}, {"score", nullptr}, {"battleLeftScore", nullptr},
                                        {"battleRightScore", nullptr}, {"hasVideo", true}, {"duration", nullptr}}}};
    };
    auto connection = [](nlohmann::json edges) {
        // The edges are handed over as one JSON value, so a list of objects and nulls can be
        // passed at the call.
        return nlohmann::json{{"data", {{"gameSessions", {{"__typename", "GameSessionConnection"}, {"edges", std::move(edges)}}}}}};
    };
    // "two" comes before "one", so sorting by id would be noticed. The braces make an array here,
    // because their elements are objects and not pairs of a name and a value.
    Fault("AdminGetGameSessionByLocalIds", "reply", {{"times", 1}, {"body", connection({edge("two"), edge("one")})}});
    auto ordered = Await(manager_->AdminGetSessionsByLocalIds({"x"}));
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0]->Node()->ObjectId(), "two");
    EXPECT_EQ(ordered[1]->Node()->ObjectId(), "one");
    EXPECT_EQ(ordered[1]->Node()->CreatedBy()->ObjectId(), "u-one");
    Fault("AdminGetGameSessionByLocalIds", "reply", {{"times", 1}, {"body", connection({edge("one"), nullptr, edge("two")})}});
    // The null edge lies between two good ones, so a reader that skipped it or stopped there would
    // return a list and not fail.
    EXPECT_FALSE(ErrorOf(manager_->AdminGetSessionsByLocalIds({"x"})).empty());
    // Missing data gives an empty list, not a failure.
    Fault("AdminGetGameSessionBySessionIds", "reply", {{"times", 1}, {"body", {{"data", nullptr}}}});
    EXPECT_TRUE(Await(manager_->AdminGetSessionsBySessionIds({"x"})).empty());
    // None of the look-ups logged in.
    EXPECT_EQ(Requests("LogInAnonymously").size(), 1u);
}

TEST_F(GatewayIntegrationTest, StaffCannedRowsMissingDataAndErrors) {
    Make();
    // A user created at Unix time 0 is 1970-01-01 00:00 +00:00.
    Admin("POST", "/cloud-results",
          {{"name", "getUserRecordingStats"},
           {"result", {{{"userId", "u1"}, {"gameId", nullptr}, {"userCreatedAt", 0}, {"numberOfRecordings", 3},
                        {"numberOfRecordedDays", 1}}}}});
    // The canned result is returned whatever the parameters are, so the small window 0 to 10 does
    // not matter for the row.
    auto stats = Await(manager_->GetUserRecordingStats(std::vector<std::string>{"u1"}, {}, 0, 10, true));
    ASSERT_EQ(stats.result.size(), 1u);
    EXPECT_EQ(stats.result[0].userCreatedAt, DateTimeOffset::FromParts(1970, 1, 1, 0, 0, 0, 0, 0));
    // A null game in the row becomes an absent value, not an empty name.
    EXPECT_EQ(stats.result[0].gameId, std::nullopt);
    EXPECT_EQ(stats.result[0].numberOfRecordings, 3);

    Admin("POST", "/cloud-results",
          {{"name", "getFailedToSetupRecordings"},
           {"result", {{{"userId", "u2"}, {"localId", "f1"}, {"gameId", "RezOzovida"}, {"gameName", "Rez"}, {"startAt", 100},
                        {"duration", 59.9}, {"endCause", "FailedToSetup"}, {"appVersion", "1.0"}, {"downloadUrl", "http://v/f1.mp4"}}}}});
    auto failed = Await(manager_->GetFailedToSetupRecordings(std::nullopt, 0, 10, 5));
    EXPECT_TRUE(SentVariables("GetFailedToSetupRecordings")["gameId"].is_null());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]->UserId(), "u2");
    EXPECT_EQ(failed[0]->LocalId(), "f1");
    EXPECT_EQ(failed[0]->StartAt(), 100);
    // 59.9 has no exact binary form, so the comparison allows for rounding in the last places.
    EXPECT_DOUBLE_EQ(failed[0]->Duration(), 59.9);
    EXPECT_EQ(failed[0]->DownloadUrl(), "http://v/f1.mp4");

    // Missing lists give empty results; missing data fails the queries that demand it.
    Fault("GetFailedToSetupRecordings", "reply", {{"times", 1}, {"body", {{"data", nullptr}}}});
    // This call treats missing data as an empty list, unlike the two calls below that fail with
    // the text in noResult.
    EXPECT_TRUE(Await(manager_->GetFailedToSetupRecordings(std::nullopt, 0, 10, 5)).empty());
    Fault("GetUserRecordingStats", "reply", {{"times", 1}, {"body", {{"data", {{"getUserRecordingStats", nullptr}}}}}});
    // Here the data object is present and just the list in it is null. The next call drops the
    // data object itself, and that must fail.
    EXPECT_TRUE(Await(manager_->GetUserRecordingStats(std::nullopt, {}, 0, 10, true)).result.empty());
    Fault("GetUserRecordingStats", "reply", {{"times", 1}, {"body", {{"data", nullptr}}}});
    const std::string noResult = "Value cannot be null. (Parameter 'result')";
    EXPECT_EQ(ErrorOf(manager_->GetUserRecordingStats(std::nullopt, {}, 0, 10, true)), noResult);
    Fault("GetEngagedUsers", "reply", {{"times", 1}, {"body", {{"data", nullptr}}}});
    EXPECT_EQ(ErrorOf(manager_->GetEngagedUsers(std::nullopt, 0, 10, 5)), noResult);
    // Backend errors and transport failures fail the task.
    Fault("GetRandomGameSessions", "errors", {{"times", 1}, {"message", "staff only"}});
    // Searches for the backend's text within the message and does not compare the whole, so added
    // context would be allowed.
    EXPECT_NE(ErrorOf(manager_->GetRandomGameSessions(kGame, 0, 10, 5)).find("staff only"), std::string::npos);
    Fault("GetLeastEngagedUsers", "http500", {{"times", 1}});
    EXPECT_FALSE(ErrorOf(manager_->GetLeastEngagedUsers(std::nullopt, 0, 10, 5)).empty());
    // The staff queries run without a user; none of the calls in this test may start a login.
    EXPECT_TRUE(Requests("LogInAnonymously").empty());
}

TEST_F(GatewayIntegrationTest, StaffCloudFunctionsForVideoAddressesAndRandomSessions) {
    Make();
    auto url = Await(manager_->GetSessionVideoUrl("local_abc"));
    EXPECT_EQ(url.downloadUrl, TheBackend().serverUrl + "/files/" + TheBackend().appId + "/Sessions_local_abc_720p.mp4");
    EXPECT_EQ(SentVariables("GetSessionVideoUrl"), nlohmann::json({{"inputParams", {{"localId", "local_abc"}}}}));
    EXPECT_TRUE(Requests("LogInAnonymously").empty());

    // Results that are no object, and function errors, fail; a missing member keeps its default.
    for (const nlohmann::json& result : {nlohmann::json("text"), nlohmann::json(nullptr), nlohmann::json::array()}) {
        Admin("POST", "/cloud-results", {{"name", "GetSessionVideoUrl"}, {"result", result}});
        // The dump names the result under test, since the three rounds share this line.
        EXPECT_FALSE(ErrorOf(manager_->GetSessionVideoUrl("x")).empty()) << result.dump();
    }
    Admin("POST", "/cloud-results", {{"name", "GetSessionVideoUrl"}, {"result", nlohmann::json::object()}});
    // An object without the address is accepted, and the caller gets an empty string that it has
    // to check for.
    EXPECT_EQ(Await(manager_->GetSessionVideoUrl("x")).downloadUrl, "");
    Admin("POST", "/cloud-results", {{"name", "GetSessionVideoUrl"}, {"error", "no such session"}});
    EXPECT_EQ(ErrorOf(manager_->GetSessionVideoUrl("x")), "no such session");
    // Exactly one line for the one failing function call; the unusable results before it are not
    // GraphQL errors.
    EXPECT_EQ(log_.Count(engine::LogLevel::Error, "Got GraphQLError: no such session"), 1);
    Admin("DELETE", "/cloud-results");

    // The user's recorded sessions, newest first; parameters in order, the game only when given.
    MakeSessions();
    const std::string me = *user_->userId;
    auto random = Await(manager_->GetUserRandomSessions(me, std::nullopt, since_, until_, 10));
    // Parsed from the raw body into the ordered type; SentVariables would return the names sorted
    // and hide their order.
    auto params = nlohmann::ordered_json::parse(Requests("getUserRandomSessions").back()["bodyText"].get<std::string>())["variables"]["inputParams"];
    std::vector<std::string> keys;
    for (auto it = params.begin(); it != params.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"userId", "since", "until", "limit"}));
    EXPECT_EQ(params["since"], since_);
    // Session c is inside the window but has no video, so two rows remain.
    ASSERT_EQ(random.result.size(), 2u);
    EXPECT_EQ(random.result[0].userId, me);
    // b starts on day 4 and a on day 3, so b comes first.
    EXPECT_EQ(random.result[0].sessionId, second_);
    EXPECT_EQ(random.result[0].localId, runId_ + "-b");
    EXPECT_EQ(random.result[0].downloadUrl,
              TheBackend().serverUrl + "/files/" + TheBackend().appId + "/Sessions_" + runId_ + "-b_720p.mp4");
    EXPECT_EQ(random.result[1].sessionId, first_);
    Await(manager_->GetUserRandomSessions(me, kGame, since_, until_, 1));
    // Given a game, the parameters gain a gameId with the enum's name; the earlier list of keys
    // showed that it is left out otherwise, not sent as null.
    EXPECT_EQ(SentVariables("getUserRandomSessions")["inputParams"]["gameId"], "RezOzovida");

    // Empty and null results give empty responses; an element that is no row fails.
    struct Case {
        nlohmann::json result;
        bool fails;
    };
    // A result that is no array counts as having no rows, even the number 7. Once there is an
    // array, its elements are checked strictly: a number as user id or a bare string makes the
    // call fail.
    const std::vector<Case> cases = {
        {nlohmann::json::array(), false},
        {nullptr, false},
        {7, false},
        {nlohmann::json::array({{{"userId", 5}}}), true},
        {nlohmann::json::array({"row"}), true},
    };
    for (const auto& c : cases) {
        Admin("POST", "/cloud-results", {{"name", "GetUserRandomSessions"}, {"result", c.result}});
        // The task is created outside the branches, since the failing and the succeeding cases
        // start from the same call.
        auto task = manager_->GetUserRandomSessions("u", std::nullopt, 0, 1, 1);
        if (c.fails) {
            EXPECT_FALSE(ErrorOf(task).empty()) << c.result.dump();
        } else {
            EXPECT_TRUE(Await(task).result.empty()) << c.result.dump();
        }
    }
    // The nested braces make an array with one object that has the single member localId. Members
    // that are missing keep their defaults, in contrast to members of a wrong type in the cases
    // above.
    Admin("POST", "/cloud-results", {{"name", "GetUserRandomSessions"}, {"result", {{{"localId", "only"}}}}});
    auto partial = Await(manager_->GetUserRandomSessions("u", std::nullopt, 0, 1, 1));
    ASSERT_EQ(partial.result.size(), 1u);
    EXPECT_EQ(partial.result[0].localId, "only");
    EXPECT_EQ(partial.result[0].downloadUrl, "");
}

TEST(GatewayErrorRuleTest, LogsEachErrorAndThrowsTheFirst) {
    engine::testing::LogCapture log;
    // An absent list and an empty list both mean success. This test and those below use no
    // fixture, so they run without a backend.
    EXPECT_NO_THROW(Manager::ThrowGraphQLErrorsIfNeeded(std::nullopt));
    EXPECT_NO_THROW(Manager::ThrowGraphQLErrorsIfNeeded(std::vector<GraphQLError>{}));
    try {
        Manager::ThrowGraphQLErrorsIfNeeded(std::vector<GraphQLError>{{"first"}, {"second"}});
        // Reached only when nothing was thrown; without it a rule that stayed silent would pass.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first");
    }
    // The second error is logged although the first one is thrown, so logging has to finish before
    // the throw.
    EXPECT_EQ(log.Messages(engine::LogLevel::Error),
              (std::vector<std::string>{"Got GraphQLError: first", "Got GraphQLError: second"}));
}

TEST(GatewayUploadRequestTest, OperationsTextAndContentTypes) {
    // The lengths guard the literal texts against stray changes in spacing; the upload test
    // compares the same two numbers with what the backend received.
    EXPECT_EQ(std::string(GraphQLCreateFileRequest::Operations).size(), 148u);
    EXPECT_EQ(std::string(GraphQLCreateFileRequest::Map).size(), 27u);
    // The upper-case ending shows that the match ignores case. A name without an ending falls back
    // to the general binary type below.
    EXPECT_EQ(GraphQLCreateFileRequest::ContentTypeFor("a.MP4"), "video/mp4");
    EXPECT_EQ(GraphQLCreateFileRequest::ContentTypeFor("t.jpg"), "image/jpeg");
    EXPECT_EQ(GraphQLCreateFileRequest::ContentTypeFor("noext"), "application/octet-stream");
    GraphQLCreateFileRequest missing;
    // Neither file nor name is set. The second attempt has the file but still no name and must be
    // refused too, so both are required before a message is built.
    EXPECT_THROW(missing.ToHttpRequestMessage({}), platform::graphql::ArgumentException);
    std::istringstream stream("bytes");
    missing.file = &stream;
    EXPECT_THROW(missing.ToHttpRequestMessage({}), platform::graphql::ArgumentException);

    GraphQLCreateFileRequest request;
    request.file = &stream;
    request.filename = "Sessions_a.jpg";
    auto message = request.ToHttpRequestMessage({"http://h/graphql"});
    EXPECT_EQ(message.url, "http://h/graphql");
    ASSERT_EQ(message.parts.size(), 3u);
    EXPECT_EQ(message.parts[0].name, "operations");
    EXPECT_EQ(message.parts[1].name, "map");
    EXPECT_EQ(message.parts[2].name, "0");
    // The part refers to the caller's stream and does not hold a copy of its bytes, so the stream
    // has to stay alive until the message has been sent.
    EXPECT_EQ(message.parts[2].stream, &stream);
    EXPECT_EQ(message.parts[2].filename, "Sessions_a.jpg");
}

TEST(GatewayPlainRequestTest, DocumentsAndRequestBodies) {
    struct Case {
        GraphQLRequest request;
        size_t length;
        const char* firstLine;
        const char* operationName;
    };
    const std::vector<Case> cases = {
        {GetSessionVideoUrlGQL::getGetSessionVideoUrlGQL(), 201,
         "        mutation GetSessionVideoUrl($inputParams: Object) {", "GetSessionVideoUrl"},
        {GetUserRandomSessionsGQL::getGetUserRandomSessionsGQL(), 231,
         "        mutation getUserRandomSessions($inputParams: Object) {", "getUserRandomSessions"},
        {GraphQLCodeGen::CreateFileGQL::getCreateFileGQL(), 198, "        mutation createFile($file: Upload!) {", "createFile"},
    };
    for (const auto& c : cases) {
        const std::string& text = c.request.Query;
        // The exact length catches any change in the document, including spaces that the checks of
        // its first and last line would not notice.
        EXPECT_EQ(text.size(), c.length) << c.operationName;
        EXPECT_EQ(text.substr(0, 1), "\n") << c.operationName;
        // The text starts with a line break, so the first visible line begins at index 1. With the
        // next break at index p it is p - 1 characters long, which is the count passed to substr.
        EXPECT_EQ(text.substr(1, text.find('\n', 1) - 1), c.firstLine);
        // Nine characters: one line break and eight spaces.
        EXPECT_EQ(text.substr(text.size() - 9), "\n        ") << c.operationName;
        auto body = nlohmann::ordered_json::parse(c.request.ToJsonBody());
        std::vector<std::string> keys;
        for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"query", "operationName", "variables"}));
        EXPECT_EQ(body["operationName"], c.operationName);
        // A request without variables still has the member, with the value null, so the body has
        // the same three members in any case.
        EXPECT_TRUE(body["variables"].is_null());
    }
    // Members that are none are left out of the variables; a JSON document goes in unchanged.
    EXPECT_EQ(GetSessionVideoUrlGQL::Request(GetSessionVideoUrlGQL::Variables{}).Variables, nlohmann::ordered_json::object());
    nlohmann::ordered_json params = {{"userId", "u"}, {"gameId", nullptr}};
    // Compared as text, so the order of the members counts as well. The null gameId inside the
    // parameters stays, because leaving out applies to the variables themselves and not to the
    // content of a document.
    EXPECT_EQ(GetUserRandomSessionsGQL::Request(GetUserRandomSessionsGQL::Variables{params}).ToJsonBody(),
              nlohmann::ordered_json({{"query", GetUserRandomSessionsGQL::GetUserRandomSessionsDocument},
                                      {"operationName", "getUserRandomSessions"},
                                      {"variables", {{"inputParams", params}}}}).dump());
}

TEST(GatewayPlainRequestTest, RepliesAreReadByMemberName) {
    using Response = GraphQLResponse<GraphQLCodeGen::CreateFileGQL::Response>;
    // The body is a plain pointer that owns nothing, so texts built at run time must outlive the
    // list of cases. For unreadable bodies the last two members are not looked at.
    struct Case {
        const char* body;
        bool readable;
        bool hasFileInfo;
        size_t errors;
    };
    std::vector<Case> cases = {
        {R"({"data":{"createFile":{"fileInfo":{"name":"n","url":"u"}}}})", true, true, 0},
        {R"({"data":{"createFile":{"fileInfo":{"name":"n","url":"u","size":3}},"extra":1}})", true, true, 0},
        {R"({"data":{"createFile":{"fileInfo":null}}})", true, false, 0},
        {R"({"data":{"createFile":{}}})", true, false, 0},
        {R"({"data":null,"errors":[{"message":"a"},{"message":"b"}]})", true, false, 2},
        {R"({"errors":[]})", true, false, 0},
        {R"({"data":{"createFile":{"fileInfo":{"name":1,"url":"u"}}}})", false, false, 0},
        {R"({"data":{"createFile":[]}})", false, false, 0},
        {R"({"data":[]})", false, false, 0},
        {R"({"errors":{"message":"a"}})", false, false, 0},
        {R"({"errors":[{"code":1}]})", false, false, 0},
        {R"([1])", false, false, 0},
        {R"({"data":{"trunc)", false, false, 0},
    };
    // Nesting is bounded as for the typed client's replies.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::string shallow = std::string(200, '[') + std::string(200, ']');
    // Put in a member that the reader has no use for, so it is the nesting of the whole reply that
    // is judged, not that of the members it reads. The arrays sit inside one object: 301 levels
    // here, 201 in the shallow reply.
    const std::string deepReply = R"({"data":{"createFile":{"fileInfo":null}},"extensions":)" + deep + "}";
    const std::string shallowReply = R"({"data":{"createFile":{"fileInfo":null}},"extensions":)" + shallow + "}";
    cases.push_back({deepReply.c_str(), false, false, 0});
    cases.push_back({shallowReply.c_str(), true, false, 0});
    for (const auto& c : cases) {
        if (!c.readable) {
            // Truncated text, wrong types and excess nesting are reported with the same exception
            // type, so a caller needs one handler for them.
            EXPECT_THROW(Response::Read(c.body), std::runtime_error) << c.body;
            continue;
        }
        Response response = Response::Read(c.body);
        // Each level may be absent by itself, so they are tested from the outside in; the cases
        // with a null or empty createFile content stop at the last step.
        bool hasFileInfo = response.Data && response.Data->createFile && response.Data->createFile->fileInfo;
        EXPECT_EQ(hasFileInfo, c.hasFileInfo) << c.body;
        // An absent error list and an empty one both count as 0 here.
        EXPECT_EQ(response.Errors ? response.Errors->size() : 0u, c.errors) << c.body;
    }
    auto cloud = GraphQLResponse<GetUserRandomSessionsGQL::Response>::Read(R"({"data":{"callCloudCode":{"result":null}}})");
    ASSERT_TRUE(cloud.Data && cloud.Data->callCloudCode);
    // A null result is kept as a JSON null inside a callCloudCode that is present, so a function
    // that returned nothing can be told from a reply without the function's member.
    EXPECT_TRUE(cloud.Data->callCloudCode->result.is_null());
}

}  // namespace
