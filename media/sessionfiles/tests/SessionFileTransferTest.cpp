// The session file stores' downloads, upload scans and reactions to upload-task changes, over a
// loopback file server and a scripted upload task.
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "media/recording/PendingRecordingMoves.h"
#include "media/sessionfiles/PartyFileManager.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/upload/UploadManager.h"
#include "media/upload/tests/ScriptedUploadTask.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/devicestatus/FakeDeviceStatus.h"

#include <httplib.h>
#include "media/testing/BackendFileServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
using Location = SessionFileManager::Location;
using Quality = SceneRecorder::Quality;
using Utils::Upload::UploadManager;
using Utils::Upload::UploadTask;
using testing::BackendFileServer;

// The application id is a folder in each backend URL, so expected addresses contain
// /files/testApp/.
constexpr const char* kAppId = "testApp";

// Runs both stores against a loopback server, with frames driven by hand. Tests start work, let
// frames pass until it is done, and then look at the disk, the upload queue, the captured log and
// the recorded analytics events.
class SessionFileTransferTest : public ::testing::Test {
protected:
    // The order matters: folders, configuration and platform services have to be in place before
    // the queue and the stores are made, since those use them from the start.
    void SetUp() override {
        root = fs::temp_directory_path() / ("jh-transfer-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // setenv copies the value, so the pointer into a temporary path is good enough.
        setenv("JH_DATA_DIR", (root / "prefs-data").c_str(), 1);
        setenv("JH_CACHE_DIR", (root / "prefs-cache").c_str(), 1);
        SessionFileManager::SetAppFolders(root / "data", root / "cache");
        savedProduction = std::move(GlobalConfig::cache()["ProductionGlobalConfig"]);
        auto production = std::make_unique<GlobalConfig>();
        // The party store takes its address from the production configuration, so this sends it to
        // the same loopback server as the session store.
        production->parseEndpoint = server.root();
        production->parseApplicationId = kAppId;
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(production);
        savedSwitch = GlobalConfig::enableSessionSaving;
        GlobalConfig::enableSessionSaving = true;
        PlayerPrefsStore::SetSaveSession(true);
        // Without a network, queued tasks stay pending, which lets scan tests inspect the queue at
        // rest. Tests that need a running upload switch to a local network first.
        device->network = platform::NetworkReachability::NotReachable;
        platform::IDeviceStatus::SetCurrent(device);
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        // The queue is replaced before the session store, because a store subscribes to the queue
        // that is current at that moment. In the other order the new store would listen to the
        // dropped queue.
        UploadManager::Reinitalize();
        SessionFileManager::Reinitalize(server.root());
        // Called for its effect: the party store has to exist before task changes are published,
        // as a later test expects one event from each store.
        PartyFileManager::instance();
        test.RunFrames(1);
    }
    void TearDown() override {
        // A fresh queue comes first, while the folders and the configuration that the test's tasks
        // refer to still exist.
        UploadManager::Reinitalize();
        GlobalConfig::enableSessionSaving = savedSwitch;
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(savedProduction);
        // The move out of the cache in SetUp left an empty entry if there was no configuration; it
        // must not stay behind as a null one.
        if (!GlobalConfig::cache()["ProductionGlobalConfig"]) GlobalConfig::cache().erase("ProductionGlobalConfig");
        platform::IDeviceStatus::SetCurrent(nullptr);
        AnalyticsManager::ResetState();
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        fs::remove_all(root);
    }

    // Lets frames pass on this thread until the task completes. Stores complete their tasks at a
    // frame update, so simply blocking here would wait for a frame that does not come. The result
    // of a failed task is thrown to the caller, which the test of refused URLs relies on.
    template <class T>
    T Await(const engine::Task<T>& task) {
        // The limit turns a task that hangs into a test failure. A steady clock keeps it
        // unaffected by changes of the system time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!task.IsCompleted() && std::chrono::steady_clock::now() < limit) {
            test.RunFrames(1);
            // Gives worker threads and the server a chance to run between frames.
            std::this_thread::yield();
        }
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    // The condition is evaluated once more for the answer, so it must be repeatable and free of
    // side effects. A timeout answers false unless the condition has just come true.
    bool RunUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            test.RunFrames(1);
            std::this_thread::yield();
        }
        return done();
    }
    // Binary mode keeps the byte count equal to the length of the text, which the size and
    // statistics checks depend on.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The recorder belongs to the fixture and is new for each test, so counts start at zero.
    int Events(const std::string& name) const {
        int count = 0;
        for (const auto& event : product->events()) count += event["event"] == name ? 1 : 0;
        return count;
    }
    static std::string Video(const std::string& id, Location location) {
        return SessionFileManager::GetLocalSessionVideoPath(id, Quality::P720, location);
    }
    static std::string Thumbnail(const std::string& id, Location location) {
        return SessionFileManager::GetLocalSessionVideoThumbnailPath(id, Quality::P720, location);
    }

    // Declared before the engine and therefore destroyed after it, so the server is still there
    // while the engine shuts down.
    BackendFileServer server;
    engine::testing::TestEngine test;
    fs::path root;
    std::unique_ptr<GlobalConfig> savedProduction;
    bool savedSwitch = false;
    // The test keeps its own pointer to the installed object, so a change of the network here is
    // seen by the upload queue at once.
    std::shared_ptr<platform::FakeDeviceStatus> device = std::make_shared<platform::FakeDeviceStatus>();
    std::shared_ptr<platform::RecordingProductAnalytics> product = std::make_shared<platform::RecordingProductAnalytics>();
};

TEST_F(SessionFileTransferTest, ARemoteOnlyFileIsDownloadedIntoCache) {
    SessionFileManager& store = SessionFileManager::instance();
    const std::string remote = store.GetSessionVideoPath("far", Quality::P720);
    // The URL is built without asking the server, which has no such file until the next lines.
    EXPECT_EQ(remote, server.root() + "/files/testApp/Sessions_far_720p.mp4");
    EXPECT_FALSE(SessionFileManager::IsPathLocalPath(remote));
    server.Put("Sessions_far_720p.mp4", std::string(300000, 'v'));

    std::optional<std::string> path = Await(store.GetSessionVideo("far", Quality::P720));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, Video("far", Location::Cache));
    EXPECT_EQ(Read(*path), std::string(300000, 'v'));
    EXPECT_EQ(test.log().Count("Downloading file " + remote + " to " + *path + " ..."), 1);
    // Now local: no second request.
    const int requests = server.requests;
    // The lookup now finds the Cache copy and answers the same path; the request counter shows
    // that the server was not asked again.
    EXPECT_EQ(Await(store.GetSessionVideo("far", Quality::P720)), path);
    EXPECT_EQ(server.requests, requests);
}

TEST_F(SessionFileTransferTest, FailedDownloadsAnswerNoneAndWriteNothing) {
    SessionFileManager& store = SessionFileManager::instance();
    // The server has no such file.
    EXPECT_EQ(Await(store.GetSessionVideoThumbnail("gone", Quality::P720)), std::nullopt);
    // The error text of the request follows the fixed prefix, so a failure on the server can be
    // told from one on the disk.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Failed to download file: HTTP error 404"), 1);
    EXPECT_FALSE(fs::exists(Thumbnail("gone", Location::Cache)));

    // The cache folder cannot take the file.
    server.Put("Sessions_blocked_720p.jpg", "jpeg bytes");
    // Puts a folder that is not empty under the very name the download needs, so the finished file
    // cannot take its place.
    fs::create_directories(Thumbnail("blocked", Location::Cache) + "/in-the-way");
    EXPECT_EQ(Await(store.GetSessionVideoThumbnail("blocked", Quality::P720)), std::nullopt);
    // The log is counted over the whole test: one message from the 404 above and one from this
    // download.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Failed to download file: "), 2);

    // Only http and https.
    try {
        // DownloadFile itself throws, whereas the session lookups above turn the same kind of
        // failure into no path and a logged error.
        Await(SessionFileManager::DownloadFile("file:///etc/hostname", (root / "out").string()));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Only http and https URLs are fetched.");
    }
    EXPECT_FALSE(fs::exists(root / "out"));
}

TEST_F(SessionFileTransferTest, ExistenceChecksAnswerFalseOnAnyFailure) {
    server.Put("Sessions_here_720p.mp4", "x");
    EXPECT_TRUE(Await(SessionFileManager::IsRemoteFileExist(server.root() + "/files/testApp/Sessions_here_720p.mp4")));
    EXPECT_FALSE(Await(SessionFileManager::IsRemoteFileExist(server.root() + "/files/testApp/Sessions_none_720p.mp4")));
    // Nothing is expected to listen on this port, so the request fails without any HTTP answer;
    // that counts as absent, just like a 404.
    EXPECT_FALSE(Await(SessionFileManager::IsRemoteFileExist("http://127.0.0.1:1/nothing-listens-here")));
    EXPECT_FALSE(Await(SessionFileManager::IsRemoteFileExist("ftp://127.0.0.1/x")));
    // One message for each call, including the one whose scheme is refused.
    EXPECT_EQ(test.log().Count("Checking if "), 4);
}

TEST_F(SessionFileTransferTest, AScanQueuesEachUploadFileOnceThroughACacheCopy) {
    SessionFileManager& store = SessionFileManager::instance();
    // The files cover the cases of the copy step: s1's video has no copy, s2's video has a copy of
    // equal length, s1's thumbnail has a shorter one, and the last file is empty.
    Write(Video("s1", Location::Upload), "video one");
    Write(Thumbnail("s1", Location::Upload), "thumb one");
    Write(Video("s2", Location::Upload), "video two");
    Write(Video("s2", Location::Cache), "video 2!!");  // an earlier copy of the same length
    Write(Thumbnail("s1", Location::Cache), "cut");    // a copy that is not the file
    Write(Video("empty", Location::Upload), "");
    Await(store.ScanUploadDirectoryAndUpload());

    UploadManager& queue = UploadManager::instance();
    // A task's id is the bare file name, so a video and its thumbnail are two separate tasks.
    for (const char* id : {"s1_720p.mp4", "s1_720p.jpg", "s2_720p.mp4"}) EXPECT_TRUE(queue.ContainsTask(id)) << id;
    EXPECT_FALSE(queue.ContainsTask("empty_720p.mp4"));
    // The file stays in the Upload folder, which is why the statistics below still count it.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Session file " + Video("empty", Location::Upload) +
                                                            " is empty; it is not uploaded."), 1);
    EXPECT_EQ(Read(Video("s1", Location::Cache)), "video one");
    // Both texts are nine bytes long, and equal length is enough for a copy to be kept; the
    // contents are not compared.
    EXPECT_EQ(Read(Video("s2", Location::Cache)), "video 2!!") << "an existing copy is used unchanged";
    EXPECT_EQ(Read(Thumbnail("s1", Location::Cache)), "thumb one") << "a copy of another length is made again";
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "The cached copy " + Thumbnail("s1", Location::Cache)), 1);
    // The message also appears for s2, whose copy was already there, so it does not show that
    // bytes were written.
    EXPECT_EQ(test.log().Count("Copied " + Video("s2", Location::Upload) + " -> " + Video("s2", Location::Cache) +
                               " for upload."), 1);
    EXPECT_TRUE(fs::exists(Video("s1", Location::Upload))) << "the Upload file stays until uploaded";
    EXPECT_TRUE(RunUntil([&] { return test.log().Contains("Device is not on Wifi network. Not uploading."); }));
    // An assertion that ends the test, because the next line reads the last recorded event.
    ASSERT_EQ(Events("local_session_files_stats"), 1);
    const auto stats = product->events().back()["properties"];
    // Two files of s1, one of s2 and the empty one make four; their sizes 9 + 9 + 9 + 0 make 27
    // bytes. Cache holds three, as the empty file was not copied.
    EXPECT_EQ(stats["upload_files_count"], 4);
    EXPECT_EQ(stats["upload_files_total_bytes"], 27);
    EXPECT_EQ(stats["cache_files_count"], 3);

    // Queued files are neither copied nor logged again.
    const int copies = test.log().Count("Copied ");
    // The three ids are in the queue by now, so each of these files is passed over before its copy
    // is looked at.
    Await(store.ScanUploadDirectoryAndUpload());
    EXPECT_EQ(test.log().Count("Copied "), copies);

    // A file that is gone ends the preparation with the Part's error.
    try {
        // Called directly, the preparation throws; within a scan the same error costs just the one
        // entry.
        store.PrepareUploadTaskIfNeeded(Video("vanished", Location::Upload));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), "File " + Video("vanished", Location::Upload) + " does not exist.");
    }
}

// Writers' temporaries in the Upload folder (a torn picture of an older version among them) are
// never queued, and a file that vanishes while the scan runs leaves out only itself.
TEST_F(SessionFileTransferTest, TemporariesAreNeverQueuedAndAVanishedFileEndsOnlyItsEntry) {
    const fs::path upload = SessionFileManager::GetLocalRootPath(Location::Upload);
    Write(Video("s3", Location::Upload), "video three");
    Write(Video("gone", Location::Upload), "video gone");
    // Visible, but it ends in .tmp and not in .jpg, so the ending alone rules it out. The next two
    // names are hidden as well.
    Write(Thumbnail("s3", Location::Upload) + ".4242-0.tmp", "torn jp");
    Write((upload / ".s3_720p.jpg.4242-1.tmp").string(), "torn jp");
    Write((upload / ".s3_720p.mp4.part-4242-2").string(), "half");
    // Complete and visible, yet its ending is neither .mp4 nor .jpg.
    Write((upload / "notes.txt").string(), "not a session file");
    // Deletes the file after the scan has listed it and just before the real preparation looks for
    // it. That makes the race between listing and copying happen at the same point in every run.
    std::function<std::shared_ptr<UploadTask>(const std::string&)> prepare = [](const std::string& path) {
        if (path.find("gone_") != std::string::npos) fs::remove(path);
        return PrepareSessionUploadTask(path);
    };
    Await(ScanSessionUploads(prepare));

    UploadManager& queue = UploadManager::instance();
    EXPECT_TRUE(queue.ContainsTask("s3_720p.mp4"));
    // The text lists the whole store, one line for each task, so equality also rules out any extra
    // entry.
    EXPECT_EQ(queue.uploadTaskStore->ToString(), "s3_720p.mp4: Pending\n") << "only the session file is queued";
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Upload scan: " + Video("gone", Location::Upload) + " left out: File " +
                                                            Video("gone", Location::Upload) + " does not exist."), 1);
    // The copy is made during preparation, so a temporary that got that far would show up here
    // even if it were not queued.
    for (const auto& entry : fs::directory_iterator(SessionFileManager::GetLocalRootPath(Location::Cache)))
        EXPECT_EQ(entry.path().filename(), "s3_720p.mp4") << "nothing else was copied for upload";
    EXPECT_EQ(Events("local_session_files_stats"), 1) << "the scan went on to its statistics";
}

// A recording whose move failed in an earlier stop goes into the Upload folder at the next scan
// and is queued by that scan.
TEST_F(SessionFileTransferTest, AKeptRecordingReachesTheUploadFolderAtTheNextScan) {
    // The recording lies beside the Sessions folder and not in it, so a scan that just listed
    // Upload would not find it.
    const fs::path writers = root / "data";
    fs::create_directories(writers);
    Write((writers / "recording_2031_01_01_10_00_00_000.mp4").string(), "the kept video");
    // Records the move that is still owed: from the recorder's file to the Upload path, with the
    // reason it failed.
    ASSERT_TRUE(PendingRecordingMoves::Keep(writers / "recording_2031_01_01_10_00_00_000.mp4", Video("kept", Location::Upload),
                                            "the disk holding the Upload folder is full"));
    // Kept recordings are moved before the folder is listed, so one scan is enough both to move
    // the file and to queue it.
    Await(SessionFileManager::instance().ScanUploadDirectoryAndUpload());
    EXPECT_EQ(Read(Video("kept", Location::Upload)), "the kept video");
    EXPECT_TRUE(UploadManager::instance().ContainsTask("kept_720p.mp4"));
    // Nothing is left under the pending name, so a later scan has nothing to move a second time.
    EXPECT_FALSE(fs::exists(writers / "recording_2031_01_01_10_00_00_000.pending.mp4"));
}

// At start: Temp session files older than a day go (a fresh one stays), and so do temporaries of
// writers whose process is gone, in every folder; Upload files stay whatever their age.
TEST_F(SessionFileTransferTest, StaleTempFilesAndUnfinishedTemporariesGoAtStart) {
    // Read once and handed to both clean-ups, so the ages do not depend on how long the test
    // takes.
    const auto now = fs::file_time_type::clock::now();
    // Twice the default age limit of 24 hours, so no file lies near the border.
    const auto twoDaysAgo = now - std::chrono::hours(48);
    const std::string deadWriter = "99999999";  // beyond any process id
    // This process is running, so a temporary that carries its id counts as still being written.
    const std::string liveWriter = std::to_string(::getpid());
    const fs::path cache = SessionFileManager::GetLocalRootPath(Location::Cache);
    // "old" sets the file's time back by two days; "stays" is what the clean-up is expected to do
    // with it.
    struct Case {
        std::string path;
        std::string content;
        bool old;
        bool stays;
    };
    const Case cases[] = {
        {Video("match", Location::Temp), "0123456789", true, false},
        {Thumbnail("match", Location::Temp), "01234", true, false},
        {Video("fresh", Location::Temp), "fresh", false, true},
        {Video("waiting", Location::Upload), "never lost", true, true},
        {(cache / (".a_720p.mp4.part-" + deadWriter + "-0")).string(), "abc", false, false},
        {(cache / (".b_720p.mp4.part-" + liveWriter + "-0")).string(), "abc", false, true},
        {(cache / ("c_720p.mp4.tmp-" + deadWriter + "-3")).string(), "abcd", false, false},
        {Thumbnail("d", Location::Upload) + "." + deadWriter + "-1.tmp", "ab", false, false},
        {Thumbnail("e", Location::Temp) + "." + liveWriter + "-1.tmp", "ab", true, false},
    };
    // The time is set after the write, because writing would make the file new again.
    for (const Case& c : cases) {
        Write(c.path, c.content);
        if (c.old) fs::last_write_time(c.path, twoDaysAgo);
    }
    const auto removed = SessionFileManager::RemoveStaleFiles(now);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(c.path), c.stays) << c.path;
    // The video and thumbnail of "match" have 10 and 5 bytes. The fresh Temp video is too young,
    // and the old Upload video is kept because age does not count there.
    EXPECT_EQ(removed.tempFiles.count, 2);
    EXPECT_EQ(removed.tempFiles.bytes, 15);
    // These are a, c, d and e with 3 + 4 + 2 + 2 = 11 bytes. The first three have a writer that is
    // gone; e has a live writer but is too old. It lies in Temp, yet it is counted as a temporary
    // and not as a session file.
    EXPECT_EQ(removed.temporaries.count, 4);
    EXPECT_EQ(removed.temporaries.bytes, 11);
    EXPECT_EQ(test.log().Count("SessionFileManager: deleted 2 Temp session file(s) older than a day (15 bytes)"), 1);
    EXPECT_EQ(test.log().Count("SessionFileManager: removed 4 unfinished temporary file(s) of earlier runs (11 bytes)"), 1);
    // With the same time given, a second run finds nothing more to delete.
    EXPECT_EQ(SessionFileManager::RemoveStaleFiles(now).tempFiles.count, 0);
}

TEST_F(SessionFileTransferTest, AnEmptyUploadFolderStillRunsAPassAndSendsNoStatistics) {
    Await(SessionFileManager::instance().ScanUploadDirectoryAndUpload());
    // The pass leaves this message even with nothing to upload, which shows that the queue was
    // started.
    EXPECT_TRUE(RunUntil([&] { return test.log().Contains("Device is not on Wifi network. Not uploading."); }));
    EXPECT_EQ(Events("local_session_files_stats"), 0);
}

TEST_F(SessionFileTransferTest, ASucceededUploadDeletesTheUploadFileInBothStores) {
    // Set before the task is added, so that the queue's next pass may start it.
    device->network = platform::NetworkReachability::ReachableViaLocalAreaNetwork;
    Write(Video("up", Location::Upload), "video");
    Write(Video("up", Location::Cache), "video");
    // The task reads the Cache copy, while the file to be deleted is the one of the same name in
    // the Upload folder.
    auto task = std::make_shared<Utils::Upload::testing::ScriptedUploadTask>(
        Utils::Upload::UploadRequest("up_720p.mp4", Video("up", Location::Cache), "Sessions_up_720p.mp4"));
    UploadManager::instance().AddUploadTasks({task});
    // The task is finished by hand, so the test first waits until the queue has started it.
    ASSERT_TRUE(RunUntil([&] { return task->running(); }));
    task->Finish(true);
    // Each store reports after its deletion, so with both events recorded the disk can be checked.
    ASSERT_TRUE(RunUntil([&] { return Events("upload_task") == 2; })) << "one event per store";
    EXPECT_FALSE(fs::exists(Video("up", Location::Upload)));
    EXPECT_TRUE(fs::exists(Video("up", Location::Cache))) << "the Cache copy stays";
    // Both stores log and try the deletion. The second finds the file already gone, which is no
    // error.
    EXPECT_EQ(test.log().Count(Video("up", Location::Cache) + " is uploaded, deleting original file " +
                               Video("up", Location::Upload) + "."), 2);
    EXPECT_EQ(product->events().back()["properties"].value("state", ""), "Succeeded");
}

TEST_F(SessionFileTransferTest, AFailedTaskWhoseFileIsGoneEverywhereLeavesTheQueue) {
    device->network = platform::NetworkReachability::ReachableViaLocalAreaNetwork;
    // Written to Upload alone: the Cache path named in the task below does not exist, and for
    // "lost" there is no file in any folder.
    Write(Video("kept", Location::Upload), "video");
    auto kept = std::make_shared<Utils::Upload::testing::ScriptedUploadTask>(
        Utils::Upload::UploadRequest("kept_720p.mp4", Video("kept", Location::Cache), "Sessions_kept_720p.mp4"));
    auto lost = std::make_shared<Utils::Upload::testing::ScriptedUploadTask>(
        Utils::Upload::UploadRequest("lost_720p.mp4", Video("lost", Location::Cache), "Sessions_lost_720p.mp4"));
    UploadManager::instance().AddUploadTasks({kept, lost});
    ASSERT_TRUE(RunUntil([&] { return kept->running() && lost->running(); }));
    kept->Finish(false);
    lost->Finish(false);
    // Waits for the removal and not for the failure, since the stores react after the task has
    // changed its state.
    ASSERT_TRUE(RunUntil([&] { return !UploadManager::instance().ContainsTask("lost_720p.mp4"); }));
    EXPECT_TRUE(UploadManager::instance().ContainsTask("kept_720p.mp4")) << "its Upload file is still there";
    // Both stores may react to the failure, so the message can come once or twice.
    EXPECT_GE(test.log().Count(engine::LogLevel::Error, "Upload of lost_720p.mp4 dropped: its file is gone."), 1);
    EXPECT_TRUE(fs::exists(Video("kept", Location::Upload)));
}

TEST_F(SessionFileTransferTest, ThePartyStoreDoesNothingOfItsOwnWhileSavingIsOff) {
    // SetUp turned saving on; from here the party store has to hold back its own scans,
    // preparations and thumbnail downloads.
    PlayerPrefsStore::SetSaveSession(false);
    PartyFileManager& party = PartyFileManager::instance();
    Write(Video("p1", Location::Upload), "video");
    Await(party.ScanAndBeginPendingUploads());
    // Extra frames give a pass the time to show up in the log, without which the zero counts below
    // would prove little.
    test.RunFrames(3);
    EXPECT_FALSE(UploadManager::instance().ContainsTask("p1_720p.mp4"));
    EXPECT_EQ(test.log().Count("UploadTasks"), 0);
    EXPECT_EQ(test.log().Count("Device is not on Wifi"), 0) << "no pass either";
    EXPECT_EQ(Events("local_session_files_stats"), 0);
    // With saving on, a missing file throws. Here the switch is asked first, so the path is not
    // even looked at.
    EXPECT_EQ(party.PrepareUploadTaskIfNeeded(Video("nowhere", Location::Upload)), nullptr) << "not even an error";

    // A thumbnail only the backend has: none, logged, no request; one in Temp: as usual.
    server.Put("Sessions_p2_720p.jpg", "remote jpeg");
    // Taken just before the call, so that equality afterwards shows the refusal came without
    // contacting the server.
    const int requests = server.requests;
    EXPECT_EQ(Await(party.GetSessionVideoThumbnail("p2", Quality::P720)), std::nullopt);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Session p2 does not exist in cache"), 1);
    EXPECT_EQ(server.requests, requests);
    Write(Thumbnail("p3", Location::Temp), "local jpeg");
    // The switch holds back the download but not the lookup, so a local thumbnail is still found.
    EXPECT_EQ(Await(party.GetSessionVideoThumbnail("p3", Quality::P720)), Thumbnail("p3", Location::Temp));
    // A video only the backend has is still downloaded.
    server.Put("Sessions_p2_720p.mp4", "remote video");
    // The switch does not apply to videos, so the fetch ends with a copy in Cache.
    EXPECT_EQ(Await(party.GetSessionVideo("p2", Quality::P720)), Video("p2", Location::Cache));

    // Saving on again: the party scan queues the file.
    PlayerPrefsStore::SetSaveSession(true);
    // The file written at the start is still in the Upload folder, so switching saving on is all
    // it takes for the next scan to pick it up.
    Await(party.ScanAndBeginPendingUploads());
    EXPECT_TRUE(UploadManager::instance().ContainsTask("p1_720p.mp4"));
}

}  // namespace
}  // namespace Fizzmoor::Common
