// The whole upload road against the backend that testbackend/start starts (build/testbackend/env,
// or the file JH_TEST_BACKEND_ENV names): Upload folder, scan, Cache copy, upload queue, the
// gateway's multipart upload, the backend's file store, and the deletion of the Upload file.
#include "backend/gateway/ParseGraphQLManager.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/ProtectedStorage.h"
#include "engine/testing/Requirements.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "media/sessionfiles/PartyFileManager.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/upload/UploadManager.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/devicestatus/FakeDeviceStatus.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
using Location = SessionFileManager::Location;
using Quality = SceneRecorder::Quality;
using Utils::Upload::UploadManager;

struct Backend {
    bool found = false;
    std::string url, appId, adminUrl, serverUrl;
};

// The settings are read once, on the first call, and shared by the tests of this process; a change
// to the file or the variables after that is not seen.
const Backend& TheBackend() {
    static const Backend backend = [] {
        Backend b;
        const char* named = std::getenv("JH_TEST_BACKEND_ENV");
        const char* source = std::getenv("JH_SOURCE_DIR");
        const fs::path file =
            named ? fs::path(named) : fs::path(source ? source : fs::current_path().string()) / "build/testbackend/env";
        std::ifstream in(file);
        std::map<std::string, std::string> values;
        std::string line;
        while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        // Has to come before the lookups below: operator[] inserts a missing key with an empty
        // value, and after that the count would be 1 even without a settings file.
        b.found = values.count("JH_TEST_BACKEND_URL") > 0;
        b.url = values["JH_TEST_BACKEND_URL"];
        b.appId = values["JH_TEST_BACKEND_APP_ID"];
        b.adminUrl = values["JH_TEST_BACKEND_ADMIN_URL"];
        b.serverUrl = values["JH_TEST_BACKEND_SERVER_URL"];
        return b;
    }();
    return backend;
}

// libcurl may call this several times for one reply, so it appends. It must return the number of
// bytes it was given; any other number makes libcurl abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A status of 0 means that no complete HTTP answer arrived.
struct Reply {
    long status = 0;
    std::string body;
};

// Blocks until the transfer ends and runs no frames meanwhile, so the app under test stands still
// on this thread. It goes around the gateway, which makes its answers independent of the code
// being tested.
Reply Http(const std::string& method, const std::string& url, const std::string& body = {}) {
    Reply reply;
    CURL* h = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // libcurl doesn't copy this text, so body has to live until the transfer is over, as it does
    // here. The custom request above keeps the method given, where this option alone would make it
    // a POST.
    if (!body.empty()) curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
    // An error status such as 500 still counts as a successful transfer for libcurl here, so it
    // reaches status; a refused connection leaves the 0.
    if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    // The handle refers to the header list without copying it, so the list is freed only after the
    // transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return reply;
}

// A null body sends none. Parsing without exceptions turns an empty or broken reply into a
// discarded value, which is not an object, so callers can test for it instead of catching.
nlohmann::json Admin(const std::string& method, const std::string& route, const nlohmann::json& body = nullptr) {
    Reply reply = Http(method, TheBackend().adminUrl + route, body.is_null() ? "" : body.dump());
    return nlohmann::json::parse(reply.body, nullptr, false);
}

// The upload requests the backend received for remote file `name`.
int UploadsOf(const std::string& name) {
    int count = 0;
    const nlohmann::json log = Admin("GET", "/requests");
    // An unreadable log gives -1, which can't be mistaken for "no uploads yet" and equals none of
    // the counts the tests expect.
    if (!log.is_object() || !log.contains("requests")) return -1;
    for (const auto& request : log["requests"]) {
        // Counts what arrived, not what succeeded: an attempt the backend answers with an injected
        // fault is in the log too. The tests rely on this to follow failed attempts.
        if (request.value("url", "") != "/graphql" || !request.contains("parts")) continue;
        for (const auto& part : request["parts"]) count += part.value("filename", "") == name ? 1 : 0;
    }
    return count;
}

// A fresh app: its own folders, stores, gateway and upload queue over the test backend.
class App {
public:
    // The order matters: the folders and the config are set first, then the stores, then the
    // gateway over them, and last the upload queue and file managers. These are process-wide, so
    // each App replaces what the previous test left in them.
    explicit App(const fs::path& root) : root_(root) {
        // The two gateway stores put their files directly in this folder, so it must exist before
        // they are opened.
        fs::create_directories(root_);
        setenv("JH_DATA_DIR", (root_ / "prefs-data").c_str(), 1);
        setenv("JH_CACHE_DIR", (root_ / "prefs-cache").c_str(), 1);
        // Sets the session folders explicitly, apart from the two variables above. The destructor
        // takes this setting back.
        SessionFileManager::SetAppFolders(root_ / "data", root_ / "cache");
        auto production = std::make_unique<GlobalConfig>();
        production->parseEndpoint = TheBackend().serverUrl;
        production->parseApplicationId = TheBackend().appId;
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(production);
        GlobalConfig::enableSessionSaving = true;
        PlayerPrefsStore::SetSaveSession(true);
        platform::IDeviceStatus::SetCurrent(device);
        platform::IProductAnalyticsService::SetCurrent(std::make_shared<platform::RecordingProductAnalytics>());
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        preferences_ = std::make_unique<engine::PreferenceStore>(root_ / "gateway-preferences.sqlite");
        protected_ = std::make_unique<engine::ProtectedStorage>(root_ / "gateway-protected.json");
        ParseGraphQLManager::Environment environment;
        // Plain pointers to stores this App owns; they stay valid as long as the App lives.
        environment.preferences = preferences_.get();
        environment.protectedStorage = protected_.get();
        environment.applicationId = TheBackend().appId;
        environment.requestTimeout = std::chrono::milliseconds(30000);
        environment.uploadTimeout = std::chrono::milliseconds(60000);
        ParseGraphQLManager::SetEnvironment(environment);
        ParseGraphQLManager::Reinitalize(TheBackend().url);
        UploadManager::Reinitalize();
        SessionFileManager::Reinitalize(TheBackend().serverUrl);
        PartyFileManager::instance();
        test.RunFrames(1);
    }
    // The body runs before the members are destroyed, so the upload queue is reset while the
    // engine and the stores still exist. The rest takes process-wide settings back, so the next
    // test doesn't inherit this one's device, folders or config.
    ~App() {
        UploadManager::Reinitalize();
        platform::IDeviceStatus::SetCurrent(nullptr);
        AnalyticsManager::ResetState();
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        GlobalConfig::cache().erase("ProductionGlobalConfig");
    }

    // There are two clocks: dt is the game time each frame advances, while seconds limits the real
    // time spent. With dt = 0.25, a minute of game time takes 240 frames. The condition is asked
    // once more at the end, so one met by the last frame still counts, and it must bear repeated
    // calls.
    bool RunUntil(const std::function<bool()>& done, double dt = engine::testing::TestEngine::kFrame, int seconds = 60) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            test.RunFrames(1, dt);
            std::this_thread::yield();
        }
        return done();
    }
    // Runs frames until the task completes, because waiting on this thread without them would hold
    // up work that needs frames. It uses EXPECT since the ASSERT macros work only in functions
    // returning void.
    template <class T>
    T Await(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
        return task.Result();
    }

    // Declared before the stores, so it is destroyed after them.
    engine::testing::TestEngine test;
    std::shared_ptr<platform::FakeDeviceStatus> device = std::make_shared<platform::FakeDeviceStatus>();

private:
    fs::path root_;
    std::unique_ptr<engine::PreferenceStore> preferences_;
    std::unique_ptr<engine::ProtectedStorage> protected_;
};

class SessionUploadIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TheBackend().found) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_BACKEND", "build/testbackend/env is missing (testbackend/start)");
        // The process id and the test's name keep runs side by side out of each other's folders.
        // The local id below is built from the same two, so files of other tests in the backend's
        // store aren't mistaken for this one's.
        root = fs::temp_directory_path() /
               ("jh-upload-road-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder of the same name may remain from a run that was cut
        // short.
        fs::remove_all(root);
        localId = "road" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Faults live in the backend, not in this process, so a run that ended before TearDown may
        // have left some that would hit this test's uploads.
        Admin("DELETE", "/faults");
        // Keeps the request log small: the tests read it often. The backend's tests run one at a time.
        Admin("DELETE", "/requests");
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped the test, hence the check before
        // talking to the backend.
        if (TheBackend().found) Admin("DELETE", "/faults");
        fs::remove_all(root);
    }

    // A recording's two files in the Upload folder, as the game leaves them.
    std::string WriteSession() {
        // Needs a living App, since the paths below depend on its folders. The values repeat every
        // 251 bytes, which no power of two is a multiple of, so a dropped block of such a size
        // shows in the comparison. For an id of 20 characters they begin 20, 151, 31.
        content.assign(96 * 1024, '\0');
        for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + localId.size()) % 251);
        // The unnamed stream is destroyed at the end of the statement, so the file is closed and
        // complete before any scan can see it.
        std::ofstream(SessionFileManager::GetLocalSessionVideoPath(localId, Quality::P720, Location::Upload), std::ios::binary)
            << content;
        // The thumbnail is the first 70 KiB of the same bytes and not a real picture; these tests
        // move it without decoding it.
        std::ofstream(SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, Quality::P720, Location::Upload),
                      std::ios::binary)
            << content.substr(0, 70 * 1024);
        return SessionFileManager::GetLocalSessionVideoPath(localId, Quality::P720, Location::Upload);
    }
    // Spells out the name the app is expected to give the file in the backend. UploadsOf and the
    // direct downloads both depend on it.
    std::string RemoteName() const { return "Sessions_" + localId + "_720p.mp4"; }
    std::string RemoteUrl() const { return TheBackend().serverUrl + "/files/" + TheBackend().appId + "/" + RemoteName(); }

    fs::path root;
    std::string localId;
    std::string content;
};

TEST_F(SessionUploadIntegrationTest, ASavedSessionIsUploadedCopiedToCacheAndLeavesTheUploadFolder) {
    App app(root);
    const std::string upload = WriteSession();
    // The backend's record is created before the upload, and the lookup by local id further down
    // has to find it.
    auto session = ParseGraphQLManager::instance()->CreateSession(
        localId, "RezOzovida", platform::graphql::DateTimeOffset::FromParts(2026, 12, 27, 5, 0, 0, 0, 0),
        platform::graphql::DateTimeOffset::FromParts(2026, 12, 27, 5, 1, 0, 0, 0), true, 12.0f);
    bool saved = false;
    // An error leaves saved false, so a refused creation shows up as the wait below running out of
    // time.
    auto subscription = session.Subscribe([&](const auto&) { saved = true; }, [](std::exception_ptr) {});
    ASSERT_TRUE(app.RunUntil([&] { return saved; }));

    // The end of the scan is not the end of the upload, which goes on in the queue. That is why
    // the test then waits for the files to vanish from the Upload folder.
    app.Await(SessionFileManager::instance().ScanUploadDirectoryAndUpload());
    ASSERT_TRUE(app.RunUntil([&] { return !fs::exists(upload); })) << "the Upload file goes once uploaded";
    EXPECT_TRUE(fs::exists(SessionFileManager::GetLocalSessionVideoPath(localId, Quality::P720, Location::Cache)));
    // The thumbnail is waited for on its own, because the video's deletion says nothing about when
    // the thumbnail follows.
    ASSERT_TRUE(app.RunUntil([&] {
        return !fs::exists(SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, Quality::P720, Location::Upload));
    }));
    const Reply fetched = Http("GET", RemoteUrl());
    EXPECT_EQ(fetched.status, 200);
    // Comparing inside EXPECT_TRUE keeps 96 KiB of binary data out of the message when the bytes
    // differ.
    EXPECT_TRUE(fetched.body == content);
    EXPECT_EQ(UploadsOf(RemoteName()), 1);
    EXPECT_EQ(SessionFileManager::instance().GetRemoteSessionVideoPath(localId, Quality::P720), RemoteUrl());

    // The backend holds the session of that local id.
    auto found = ParseGraphQLManager::instance()->GetGameSessionByLocalId(localId);
    // Stays empty until an answer arrives, which tells "not yet" from the three outcomes: a
    // record, an answer without data, and an error.
    std::string held;
    auto read = found.Subscribe([&](const auto& result) { held = result.Data ? "found" : "empty"; },
                                [&](std::exception_ptr) { held = "error"; });
    ASSERT_TRUE(app.RunUntil([&] { return !held.empty(); }));
    EXPECT_EQ(held, "found");

    // A later lookup serves the Cache copy; a remote-only download comes from the backend.
    fs::remove(SessionFileManager::GetLocalSessionVideoPath(localId, Quality::P720, Location::Cache));
    // The Upload file went after the upload and the Cache copy has just been removed, so the bytes
    // can come only from the backend.
    std::optional<std::string> downloaded = app.Await(SessionFileManager::instance().GetSessionVideo(localId, Quality::P720));
    ASSERT_TRUE(downloaded);
    std::ifstream in(*downloaded, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == content);
}

// Follows four attempts: the refused one never reaches the backend (failures 1, uploads 0), the
// 500 makes it 2 and 1, the malformed answer 3 and 2, and the fourth succeeds with 3 uploads.
TEST_F(SessionUploadIntegrationTest, FailedPassesAreRetriedUntilTheBackendTakesTheFile) {
    App app(root);
    const std::string upload = WriteSession();
    // Without the thumbnail, the video is the one file to send, so it alone can use up the
    // single-use faults below.
    fs::remove(SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, Quality::P720, Location::Upload));
    // First the backend is down, then it answers 500, then garbage; then it works. One attempt
    // per pass: the first on the scan, the others 60 s of game time apart.
    const auto failures = [&] { return app.test.log().Count(engine::LogLevel::Error, "Failed to upload video "); };
    // Port 1 on this machine stands for a backend that is down: with nothing listening there, the
    // connection is refused.
    ParseGraphQLManager::Reinitalize("http://127.0.0.1:1/graphql");
    app.Await(SessionFileManager::instance().ScanUploadDirectoryAndUpload());
    ASSERT_TRUE(app.RunUntil([&] { return failures() >= 1; }));
    ParseGraphQLManager::Reinitalize(TheBackend().url);
    // No frame runs between the return to the real address and this call, so the next attempt
    // can't slip through before the fault is in place.
    Admin("POST", "/faults", {{"operation", "createFile"}, {"fault", "http500"}, {"times", 1}});
    // The larger step brings the next pass, 60 s of game time away, within 240 frames. The wait
    // ends when the request is in the log, which can be before the app has read the answer.
    ASSERT_TRUE(app.RunUntil([&] { return UploadsOf(RemoteName()) == 1; }, 0.25, 180));
    Admin("POST", "/faults", {{"operation", "createFile"}, {"fault", "malformedBody"}, {"times", 1}});
    ASSERT_TRUE(app.RunUntil([&] { return UploadsOf(RemoteName()) == 2; }, 0.25, 180));
    // The backend logs a request before the app learns that it failed, so the third failure is
    // awaited separately; only then does the check of the Upload file say something about failed
    // attempts.
    ASSERT_TRUE(app.RunUntil([&] { return failures() >= 3; }));
    EXPECT_TRUE(fs::exists(upload)) << "nothing is lost while the upload fails";
    ASSERT_TRUE(app.RunUntil([&] { return !fs::exists(upload); }, 0.25, 180)) << "the next pass resumes the upload";
    const Reply fetched = Http("GET", RemoteUrl());
    EXPECT_TRUE(fetched.body == content);
    // Two faulty answers and the successful one. The attempt against the closed port is missing
    // because the backend never saw it.
    EXPECT_EQ(UploadsOf(RemoteName()), 3);
}

// The app is killed (SIGKILL) while its upload is in flight; the next run still finds the file in
// Upload and uploads it once; later passes do not send it again.
TEST_F(SessionUploadIntegrationTest, AKillDuringTheUploadLosesNothingAndTheRestartUploadsItOnce) {
    fs::create_directories(root);
    // The backend holds every upload of this file for 20 s before it answers.
    Admin("POST", "/faults", {{"operation", "createFile"}, {"fault", "slow"}, {"delayMs", 20000}});
    // Forks before this process builds an App: a fork carries over only the calling thread, so an
    // engine or queue with threads of its own would be broken in the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            App app(root);
            WriteSession();
            fs::remove(SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, Quality::P720, Location::Upload));
            SessionFileManager::instance().ScanUploadDirectoryAndUpload().Forget("child scan");
            // The condition is never true, so the child keeps running frames until it is killed.
            // If that doesn't happen within 60 s, it leaves with code 3 through _exit, which skips
            // GoogleTest's teardown and so leaves the shared folder to the parent.
            app.RunUntil([] { return false; }, engine::testing::TestEngine::kFrame, 60);
        }
        ::_exit(3);
    }
    // Wait until the upload request has reached the backend, then kill the app.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The child runs its own frames, so the parent merely sleeps and asks the backend. The 20 s
    // delay keeps the upload unanswered long enough for a poll every 50 ms to catch it in flight.
    while (UploadsOf(RemoteName()) == 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(UploadsOf(RemoteName()), 1) << "the child's upload never reached the backend";
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Proves that the child died by the signal; one that had ended by itself with code 3 would
    // make the rest of the test meaningless.
    ASSERT_TRUE(WIFSIGNALED(status));
    // This fault was set without a number of times, so it is removed before the restart, whose
    // upload would otherwise be held up as well.
    Admin("DELETE", "/faults");

    // The same root gives the restarted app the folders the killed one used. It must come before
    // the path below, which depends on them.
    App app(root);
    const std::string upload = SessionFileManager::GetLocalSessionVideoPath(localId, Quality::P720, Location::Upload);
    ASSERT_TRUE(fs::exists(upload)) << "the killed run lost the file";
    {
        std::ifstream in(upload, std::ios::binary);
        // Only the length is compared: WriteSession filled content in the child's memory, and the
        // parent's copy is still empty.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}).size() == 96u * 1024u);
    }
    app.Await(SessionFileManager::instance().ScanUploadDirectoryAndUpload());
    ASSERT_TRUE(app.RunUntil([&] { return !fs::exists(upload); }));
    EXPECT_EQ(UploadsOf(RemoteName()), 2) << "the killed attempt and the restart's one";
    // Later passes and scans send nothing more.
    app.Await(SessionFileManager::instance().ScanUploadDirectoryAndUpload());
    // 500 frames of 0.25 s make 125 s of game time, enough for two passes at 60 s apart, so an
    // upload sent again would appear in the count.
    app.test.RunFrames(500, 0.25);
    EXPECT_EQ(UploadsOf(RemoteName()), 2);
    const Reply fetched = Http("GET", RemoteUrl());
    // The length alone is checked here too, for the same reason: the expected bytes were made in
    // the child.
    EXPECT_EQ(fetched.body.size(), 96u * 1024u);
}

}  // namespace
}  // namespace Fizzmoor::Common
