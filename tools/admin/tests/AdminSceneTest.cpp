// The admin scene, headless, against the test backend (testbackend/start): sessions that the test
// makes show in the tables, a selection drills down, pasted ids find a session both ways, a row's
// video is found and saved into the working folder, and a table lands on the clipboard as TSV.
#include "backend/gateway/ParseGraphQLManager.h"
#include "backend/gateway/testing/TestBackend.h"
#include "backend/operations/generated/CreateGameSession_CreateGameSession_CreateGameSessionPayload.h"
#include "backend/operations/generated/CreateGameSession_CreateGameSession_GameSession_GameSession.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Clipboard.h"
#include "engine/testing/TestEngine.h"
#include "foundation/config/GlobalConfig.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "tools/admin/AdminScene.h"
#include "tools/admin/AdminUISceneManager.h"
#include "tools/admin/PasswordProtectView.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStaffPassword = "staff test password";
using Manager = ParseGraphQLManager;
using testing::TestBackend;

class AdminSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = TestBackend::Locate();
        JH_SKIP_UNLESS_TEST_BACKEND(backend);
        dir = fs::temp_directory_path() / ("jh-admin-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        previousFolder = fs::current_path();
        fs::current_path(dir / "work");
        SessionFileManager::SetAppFolders(dir / "data", dir / "cache");
        preferences = std::make_unique<engine::PreferenceStore>(dir / "preferences.sqlite");
        protectedStorage = std::make_unique<engine::ProtectedStorage>(dir / "protected.json");
        Manager::SetEnvironment(backend.GatewayEnvironment(preferences.get(), protectedStorage.get()));
        // The production configuration the tool switches to: the test backend.
        auto config = std::make_unique<GlobalConfig>();
        config->parseGraphQLEndpoint = backend.url;
        config->parseEndpoint = backend.serverUrl;
        config->parseApplicationId = backend.appId;
        config->staffPasswordSalt = "adm-";
        config->staffPasswordDigest = PasswordProtectView::Digest("adm-", kStaffPassword);
        savedConfig = std::move(GlobalConfig::cache()["ProductionGlobalConfig"]);
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(config);
        backend.ClearFaults();
        run = "adm" + std::to_string(getpid()) + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
    }
    void TearDown() override {
        if (!backend.found()) return;
        backend.ClearFaults();
        test.reset();
        Manager::SetEnvironment({});
        Manager::Reinitalize("http://127.0.0.1:9/graphql");
        GlobalConfig::cache().erase("ProductionGlobalConfig");
        if (savedConfig) GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(savedConfig);
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        fs::current_path(previousFolder);
        fs::remove_all(dir);
    }

    // Frames until `done`; the backend answers on workers in real time (60 s at most).
    bool Until(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            test->RunFrames(1);
            std::this_thread::yield();
        }
        return true;
    }
    template <class T>
    T Await(engine::Task<T> task) {
        EXPECT_TRUE(Until([&] { return task.IsCompleted(); }));
        return task.Result();
    }
    template <class T>
    platform::graphql::OperationResult<T> First(const Manager::ResultObservable<T>& observable) {
        engine::CompletionSource<platform::graphql::OperationResult<T>> source;
        auto subscription = observable.Subscribe(
            [source](const platform::graphql::OperationResult<T>& result) mutable { source.SetResult(result); },
            [source](std::exception_ptr error) mutable { source.SetException(error); });
        auto result = Await(source.GetTask());
        subscription.Dispose();
        return result;
    }

    void Open() {
        test = std::make_unique<engine::testing::TestEngine>();
        test->LoadScene(&AdminScene::Build);
        test->RunFrames(2);
        ASSERT_EQ(engine::FindObjectOfType<AdminUISceneManager>(), nullptr) << "locked: the tool has not started";
        PasswordProtectView* lock = engine::FindObjectOfType<PasswordProtectView>();
        ASSERT_NE(lock, nullptr);
        lock->OnSubmitPassword(kStaffPassword);
        ASSERT_TRUE(Until([&] {
            manager = engine::FindObjectOfType<AdminUISceneManager>();
            return manager && manager->view && manager->TopView() == manager->view.get();
        }));
        test->RunFrames(20);
        view = manager->view.get();
        model = view->model().get();
    }
    std::string TopLine() const {
        const std::string& text = model->messagePanelText.Value();
        return text.substr(0, text.find("\n\n"));
    }
    // Runs until the panel's newest line is `line`.
    bool UntilLine(const std::string& line) {
        return Until([&] { return TopLine() == line; });
    }

    // A recorded session of this test's user, created now, with a video file on the backend.
    std::string MakeSession(const std::string& localId, float score, bool withFile) {
        auto gateway = Manager::instance();
        const auto now = std::chrono::system_clock::now();
        const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
        const auto start = Manager::FromUnixSeconds(seconds - 120);
        const auto end = Manager::FromUnixSeconds(seconds - 60);
        auto created = First(gateway->CreateSession(localId, "RezOzovida", start, end, true, score));
        EXPECT_FALSE(created.HasErrors());
        if (withFile) {
            const fs::path file = dir / ("Sessions_" + localId + "_720p.mp4");
            std::ofstream(file, std::ios::binary) << std::string(70000, 'v') << localId;
            Await(gateway->UploadFile(file, std::nullopt, engine::CancellationToken()));
        }
        return created.Data->CreateGameSession()->GameSession()->ObjectId();
    }

    TestBackend backend;
    fs::path dir, previousFolder;
    std::string run;
    std::unique_ptr<engine::PreferenceStore> preferences;
    std::unique_ptr<engine::ProtectedStorage> protectedStorage;
    std::unique_ptr<GlobalConfig> savedConfig;
    std::unique_ptr<engine::testing::TestEngine> test;
    AdminUISceneManager* manager = nullptr;
    AdminUIView* view = nullptr;
    AdminUIViewModel* model = nullptr;
};

TEST_F(AdminSceneTest, OpensOnProductionAndChecksEachPrecondition) {
    Open();
    EXPECT_EQ(model->messagePanelText.Value(), "Using Production environment.\n\n");
    EXPECT_EQ(model->inputGameId.Value(), std::nullopt);
    EXPECT_EQ(model->inputDateRange.Value(), DateRange::Last7Days);
    EXPECT_EQ(model->inputRecordLimit.Value(), 15);
    ASSERT_TRUE(view->gameIdDropdown);
    EXPECT_EQ(view->gameIdDropdown->options().front().text, "<All Games>");
    EXPECT_EQ(view->gameIdDropdown->options().size(), GameIdMethods::AllValues().size() + 1);
    EXPECT_EQ(view->dateRangeDropdown->options().at(2).text, "Last 30 Days");
    EXPECT_FALSE(view->importPopup->gameObject().activeSelf());

    auto check = [&](void (AdminUIView::*tap)(), std::optional<GameId> game, const std::string& userId, const std::string& line) {
        manager->SetInputGameId(game);
        manager->SetInputUserId(userId);
        AdminUIView* screen = manager->view.get();
        (screen->*tap)();
        test->RunFrames(2);
        EXPECT_EQ(TopLine(), line);
    };
    check(&AdminUIView::OnTapGetBestGameSessionsButton, std::nullopt, "", "Please select the game to query.");
    check(&AdminUIView::OnTapGetRandomGameSessionsButton, std::nullopt, "u", "Please select the game to query.");
    check(&AdminUIView::OnTapGetUserSessionsButton, std::nullopt, "  \t", "Please input User ID.");
    check(&AdminUIView::OnTapGetUserRecordingStatsButton, std::nullopt, " ", "Please input User ID");
    check(&AdminUIView::OnTapGetFailedToSetupRecordingsButton, GameId::EggDrop, "", "Setup recordings are not supported");
    // The statistics check comes after the clearing: its table is the one shown.
    EXPECT_EQ(view->activeTable.get(), view->userRecordingStatsTableView.get());
    // The record limit from the option's first number; an unknown game option changes nothing.
    view->OnChangeRecordLimitDropdown(1);
    EXPECT_EQ(model->inputRecordLimit.Value(), 50);
    view->OnChangeDateRangeDropdown(1);
    EXPECT_EQ(model->inputDateRange.Value(), DateRange::Last14Days);
    view->OnChangeGameIdDropdown(0);
    EXPECT_EQ(model->inputGameId.Value(), std::nullopt);
    // The back key never closes the screen.
    EXPECT_FALSE(view->OnBackPressed());
}

TEST_F(AdminSceneTest, TablesDrillDownSearchVideosAndCopies) {
    Open();
    ASSERT_TRUE(Await(Manager::instance()->GetCurrentLoginAnonymously()));
    const std::string me = *Manager::instance()->currentUser()->userId;
    const std::string first = MakeSession(run + "a", 9.0e6f, true);
    const std::string second = MakeSession(run + "b", 8.0e6f, false);

    // Best sessions of the game (every session of the week: other runs leave theirs).
    manager->SetInputGameId(GameId::RezOzovida);
    EXPECT_EQ(view->gameIdDropdown->value(), 1 + static_cast<int>(std::find(GameIdMethods::AllValues().begin(),
                                                                             GameIdMethods::AllValues().end(), GameId::RezOzovida) -
                                                                   GameIdMethods::AllValues().begin()));
    model->inputRecordLimit = 1000;
    view->OnTapGetBestGameSessionsButton();
    ASSERT_TRUE(Until([&] { return TopLine().rfind("Fetched ", 0) == 0; }));
    int mine = -1;
    for (size_t i = 0; i < model->topSessionsTableSource.size(); ++i) {
        if (model->topSessionsTableSource[i]->objectId == first) mine = static_cast<int>(i);
    }
    ASSERT_GE(mine, 0);
    const auto& top = *model->topSessionsTableSource[mine];
    EXPECT_EQ(top.localId, run + "a");
    EXPECT_EQ(top.createdBy, me);
    EXPECT_EQ(top.gameId, "RezOzovida");
    EXPECT_EQ(top.score, 9.0e6);
    EXPECT_EQ(top.durationInSeconds(), 60.0);
    EXPECT_EQ(view->activeTable.get(), view->topSessionsTableView.get());
    EXPECT_TRUE(view->videoSingleView->gameObject().activeSelf());
    EXPECT_EQ(view->topSessionsTableView->table->elements().size(), model->topSessionsTableSource.size());

    // Drill-down: the row's player and game, then that player's sessions of every game.
    model->onSelectTopSessionsTableRow.Publish(mine);
    EXPECT_EQ(model->inputUserId.Value(), me);
    EXPECT_EQ(view->inputUserId->text(), me);
    ASSERT_TRUE(Until([&] { return TopLine() == "Fetched 2 rows." && model->recentSessionsTableSource.size() == 2; }));
    std::set<std::string> recent;
    for (const auto& row : model->recentSessionsTableSource) recent.insert(*row->objectId);
    EXPECT_EQ(recent, (std::set<std::string>{first, second}));
    // Back returns to the table shown before.
    view->OnTapBackButton();
    EXPECT_EQ(view->activeTable.get(), view->topSessionsTableView.get());
    view->OnTapBackButton();
    EXPECT_EQ(view->activeTable.get(), view->recentSessionsTableView.get());

    // Ids pasted in session mode: an object id and a local id of the same session find it twice.
    view->OnTapSearchSessionsByIds();
    EXPECT_TRUE(view->importPopup->gameObject().activeSelf());
    view->importPopup->inputField->SetText(first + "\r\n\"" + run + "a\"");
    view->importPopup->OnTapImportButton();
    EXPECT_FALSE(view->importPopup->gameObject().activeSelf());
    EXPECT_EQ(TopLine(), "Searching sessions ...");
    ASSERT_TRUE(Until([&] { return TopLine() == "Fetched 2 rows."; })) << model->messagePanelText.Value() << test->unobservedFailures();
    ASSERT_EQ(model->recentSessionsTableSource.size(), 2u);
    EXPECT_EQ(model->recentSessionsTableSource[0]->objectId, first);
    EXPECT_EQ(model->recentSessionsTableSource[1]->objectId, first);

    // A row's video: its address from the backend, shown in the single view.
    model->recentSessionsTableSource[1]->DownloadVideo();
    ASSERT_TRUE(Until([&] { return !view->videoSingleView->shownModels().empty(); }));
    const auto shown = view->videoSingleView->shownModels().front();
    EXPECT_EQ(shown->videoUrl, backend.serverUrl + "/files/" + backend.appId + "/Sessions_" + run +
                                   "a_720p.mp4");
    EXPECT_EQ(view->recentSessionsTableView->table->selectedRow(), view->recentSessionsTableView->DatasetIndexToSortedTableIndex(1));

    // Saved into the working folder under the session's 720p file name.
    model->onTapDownloadVideo.Publish(shown);
    const fs::path saved = fs::current_path() / (run + "a_720p.mp4");
    ASSERT_TRUE(UntilLine("Downloaded video to " + saved.string()));
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string(70000, 'v') + run + "a");
    // The share button copies the address.
    model->onTapShareVideo.Publish(shown);
    EXPECT_EQ(engine::Clipboard::Text(), shown->videoUrl);
    EXPECT_EQ(TopLine(), "Copied video URL: " + shown->videoUrl);
    // A video whose file is missing on the backend fails the save with the panel line.
    model->onTapDownloadVideo.Publish(SessionVideoViewModel::Create(backend.serverUrl + "/files/" +
                                                                        backend.appId + "/Sessions_" + run + "x_720p.mp4",
                                                                    run + "x"));
    EXPECT_TRUE(UntilLine("Unable to download video."));
    EXPECT_FALSE(fs::exists(fs::current_path() / (run + "x_720p.mp4")));

    // The shown table as TSV on the clipboard, in displayed order.
    view->OnTapCopyTable();
    EXPECT_EQ(TopLine(), "Copied 2 rows.");
    const std::string tsv = engine::Clipboard::Text();
    EXPECT_EQ(tsv.substr(0, tsv.find('\n') + 1), "Date Time\tGame ID\tUser ID\tScore\tDuration\n");
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 3);
    EXPECT_NE(tsv.find("\tRezOzovida\t" + me + "\t9000000\t60\n"), std::string::npos);

    // Most engaged users of the game: this user with two recordings; a selection asks for the
    // user's statistics, whose total comes from the rows.
    model->inputRecordLimit = 1000;
    view->OnTapGetEngagedUsersButton();
    ASSERT_TRUE(Until([&] { return TopLine().rfind("Fetched ", 0) == 0 && !model->engagedUsersTableSource.empty(); }));
    EXPECT_NE(model->messagePanelText.Value().find("Querying most engaged users of RezOzovida in Last 7 Days ...\n\n"),
              std::string::npos);
    mine = -1;
    for (size_t i = 0; i < model->engagedUsersTableSource.size(); ++i) {
        if (model->engagedUsersTableSource[i]->userId == me) mine = static_cast<int>(i);
    }
    ASSERT_GE(mine, 0);
    EXPECT_EQ(model->engagedUsersTableSource[mine]->numberOfRecordings, 2);
    EXPECT_TRUE(view->videoGridView->gameObject().activeSelf());
    model->onSelectEngagedUsersTableRow.Publish(mine);
    ASSERT_TRUE(Until([&] { return TopLine() == "Fetched 1 rows."; }));
    ASSERT_EQ(model->userRecordingStatsTableSource.size(), 1u);
    EXPECT_EQ(model->userRecordingStatsTableSource[0]->totalRecordings, 2);
    EXPECT_EQ(model->userRecordingStatsTableSource[0]->percentageOfRecordings(), 100.0);

    // Sample videos of that row (all time without Alt): both recordings, in the grid.
    model->userRecordingStatsTableSource[0]->DownloadVideo();
    ASSERT_TRUE(Until([&] { return view->videoGridView->shownModels().size() == 2; }));
    EXPECT_NE(model->messagePanelText.Value().find("Downloading random videos of user " + me + " (All Time) ..."), std::string::npos);

    // A backend error on the best sessions: no list, an empty count, the table left empty.
    backend.Admin("POST", "/faults", {{"operation", "GetBestGameSessions"}, {"fault", "errors"}, {"times", 1}});
    view->OnTapGetBestGameSessionsButton();
    ASSERT_TRUE(UntilLine("Fetched  rows."));
    EXPECT_TRUE(model->topSessionsTableSource.empty());
    for (const auto& line : test->log().Lines()) {
        // The test's video files are no real videos, and one is missing: the players say so.
        const bool expected = line.message.find("VideoDecoder") != std::string::npos ||
                              line.message.find("SessionVideoView") != std::string::npos ||
                              line.message.find("HTTP error 404") != std::string::npos;
        if (line.level == engine::LogLevel::Error && !expected) ADD_FAILURE() << line.message;
    }
    EXPECT_EQ(test->unobservedFailures(), 0);
}

}  // namespace
}  // namespace Fizzmoor::Common
