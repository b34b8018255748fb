// The deletion of a session's video against the test backend that testbackend/start runs
// (build/testbackend/env, or the file JH_TEST_BACKEND_ENV names), through the real gateway.
#include "gameruntime/views/SessionVideoViewModel.h"

#include "backend/gateway/ParseGraphQLManager.h"
#include "backend/gateway/testing/TestBackend.h"
#include "backend/operations/generated/GetGameSessionByLocalId_GameSessions_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetGameSessionByLocalId_GameSessions_GameSessionConnection.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/ProtectedStorage.h"
#include "engine/testing/TestEngine.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace Fizzmoor::Common::testing {
namespace {

namespace fs = std::filesystem;
using Manager = ParseGraphQLManager;
using QueryResult = SessionVideoViewModel::SessionQueryResult;

// Each test gets its own folder, stores and session id, and talks to the backend through the
// process-wide gateway. SetUp connects that gateway and TearDown disconnects it, so no test
// inherits the environment of the one before.
class SessionVideoBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = TestBackend::Locate();
        JH_SKIP_UNLESS_TEST_BACKEND(backend);
        // The process id and the test name keep parallel runs and neighbouring tests out of each
        // other's folder. The path is set only once a backend is located, and TearDown relies on
        // it being empty otherwise.
        dir = fs::temp_directory_path() / ("jh-video-backend-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        SessionFileManager::SetAppFolders(dir / "data", dir / "cache");
        preferences = std::make_unique<engine::PreferenceStore>(dir / "preferences.sqlite");
        protectedStorage = std::make_unique<engine::ProtectedStorage>(dir / "protected.json");
        // The gateway gets plain pointers; the fixture keeps ownership of both stores, so they
        // have to outlive the connection.
        backend.ConnectGateway(preferences.get(), protectedStorage.get());
        // The process id and a clock reading make the id new for each test, so sessions that
        // earlier runs left on the backend don't match the queries here.
        localId = "vid" + std::to_string(getpid()) + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    void TearDown() override {
        if (backend.found()) backend.ClearFaults();
        // This runs while the stores still exist, because the fixture's members are destroyed only
        // after TearDown.
        Manager::SetEnvironment({});
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs engine frames until the task completes, since its continuations need frames to make
    // progress. The limit is 60 s of real time, not a number of frames, because a real server
    // answers; past it the exception fails the test instead of hanging it.
    template <class T>
    T Await(engine::Task<T> task) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!task.IsCompleted()) {
            if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("the task did not finish in 60 s");
            test.RunFrames(1);
            std::this_thread::yield();
        }
        return task.Result();
    }

    // Turns an observable into a task that ends with its first result or its error. The handlers
    // hold copies of `source`, and the subscription stays in the coroutine until the result is
    // there, then is disposed of.
    template <class T>
    static engine::Task<platform::graphql::OperationResult<T>> First(Manager::ResultObservable<T> observable) {
        engine::CompletionSource<platform::graphql::OperationResult<T>> source;
        auto subscription = observable.Subscribe(
            [source](const platform::graphql::OperationResult<T>& result) mutable { source.SetResult(result); },
            [source](std::exception_ptr error) mutable { source.SetException(error); });
        auto result = co_await source.GetTask();
        subscription.Dispose();
        co_return result;
    }

    // The backend's video flag of the session; none when it has no such session.
    std::optional<bool> HasVideo() {
        const QueryResult reply = Await(First(Manager::instance()->GetGameSessionByLocalId(localId)));
        if (!reply.Data || !reply.Data->GameSessions() || !reply.Data->GameSessions()->Edges() ||
            reply.Data->GameSessions()->Edges()->empty()) {
            return std::nullopt;
        }
        // A session whose flag is unset counts as false, so an empty optional is left to mean that
        // the session wasn't found.
        return reply.Data->GameSessions()->Edges()->front()->Node()->HasVideo().value_or(false);
    }

    // Deletes through a model with the gateway's own hooks and waits for the local and remote parts.
    void DeleteThroughTheModel() {
        auto model = SessionVideoViewModel::Create(localId);
        // The handler runs inside the publish, so the task must be there on the next line without
        // a frame in between.
        model->onConfirmDeleteVideo.Publish(EmptyMessage{});
        ASSERT_TRUE(model->videoDeleteTask.has_value());
        Await(*model->videoDeleteTask);
    }

    // Declared first and so destroyed last: the engine outlives the stores and the backend handle.
    engine::testing::TestEngine test;
    TestBackend backend;
    fs::path dir;
    std::unique_ptr<engine::PreferenceStore> preferences;
    std::unique_ptr<engine::ProtectedStorage> protectedStorage;
    std::string localId;
};

// The session is created with a video and the flag is read back as true first, so the false at the
// end can only come from the deletion.
TEST_F(SessionVideoBackendTest, AConfirmedDeletionClearsTheBackendsVideoFlag) {
    const auto at = platform::graphql::DateTimeOffset::FromParts(2026, 12, 27, 10, 0, 0, 0, 0);
    auto created = Await(First(Manager::instance()->CreateSession(localId, "QuickDemo", at, at, true, 12.0f)));
    ASSERT_FALSE(created.HasErrors()) << created.Errors->front().Message;
    ASSERT_EQ(HasVideo(), std::optional<bool>(true));
    DeleteThroughTheModel();
    // The clearing is started, not awaited: wait for the backend to show it.
    std::optional<bool> flag = HasVideo();
    // Each query runs frames of its own, which also lets the started clearing go on. The loop
    // stops after 100 queries or at the first answer other than true; a vanished session ends it
    // too, and then fails the check below.
    for (int i = 0; i < 100 && flag == std::optional<bool>(true); ++i) flag = HasVideo();
    EXPECT_EQ(flag, std::optional<bool>(false));
    EXPECT_EQ(test.log().Messages(engine::LogLevel::Error).size(), 0u);
}

// No session is created here, so the first case meets a backend that doesn't know the id. The
// other cases replace the reply to the session query with a fault. Whatever comes back, the local
// video must go and exactly one matching error must be logged.
TEST_F(SessionVideoBackendTest, AnUnknownSessionOrAFailingBackendIsOnlyLogged) {
    struct Case {
        const char* name;
        nlohmann::json fault;  // null: none
        std::string logged;
    };
    // The texts are fragments of the logged line. Two of the failures look alike but take
    // different paths: null `data` reaches the model as a missing session, while a null
    // `gameSessions` is already an error in the client.
    const Case cases[] = {
        {"no such session", nullptr, "Error in calling DeleteRemoteVideoAsync for session "},
        {"a null answer", {{"fault", "reply"}, {"body", {{"data", nullptr}}}}, "Session Info for "},
        // The client refuses a null where its schema has none: an error, not the null message.
        {"a null connection", {{"fault", "reply"}, {"body", {{"data", {{"gameSessions", nullptr}}}}}},
         "Error in calling DeleteRemoteVideoAsync for session "},
        {"GraphQL errors", {{"fault", "errors"}, {"message", "backend on fire"}}, "backend on fire"},
        {"a server error", {{"fault", "http500"}}, "Error in calling DeleteRemoteVideoAsync for session "},
    };
    for (const Case& c : cases) {
        test.log().Clear();
        // The faults live on the backend, so one left from the previous case would also answer
        // this one.
        backend.ClearFaults();
        if (!c.fault.is_null()) {
            nlohmann::json fault = c.fault;
            // Limits the fault to the session query; other operations keep their normal replies.
            fault["operation"] = "GetGameSessionByLocalId";
            backend.Admin("POST", "/faults", fault);
        }
        const fs::path video = SessionFileManager::GetLocalSessionVideoPath(localId, SceneRecorder::Quality::P720,
                                                                            SessionFileManager::Location::Cache);
        // The previous case deleted this file, so it is written anew; otherwise the check that it
        // is gone would prove nothing.
        fs::create_directories(video.parent_path());
        std::ofstream(video) << "video";
        DeleteThroughTheModel();
        EXPECT_FALSE(fs::exists(video)) << c.name << ": the local files go regardless";
        EXPECT_EQ(test.log().Count(engine::LogLevel::Error, c.logged), 1) << c.name;
    }
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
