/*
 * Runs the share and save coroutines against real session files in a temporary folder, with
 * recording doubles in place of the share sheet, the gallery and the analytics services, and a
 * local HTTP server as the backend. A test places a video on disk or on the server, starts a task,
 * and pumps engine frames until it completes. It then compares the result with what the doubles
 * recorded and what was logged. The doubles are installed as process-wide services, so SetUp
 * installs them before each test and TearDown takes the sheet and the gallery out again.
 */
#include "engine/storage/PreferenceStore.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/sharing/VideoShareUtils.h"
#include "media/sharing/tests/SharingDoubles.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"

#include "media/testing/BackendFileServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Fizzmoor::Common::testing {
namespace {

namespace fs = std::filesystem;
using Location = SessionFileManager::Location;
using Permission = VideoShareUtils::GalleryPermission;

// Owns everything the global services point to during a test. The doubles are held as shared
// pointers so that a test can script them and read their records while the code under test uses
// the same objects.
class VideoShareUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep the folders of tests running in parallel apart.
        root_ = fs::temp_directory_path() / ("jh-share-utils-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that ended before TearDown may have left under the same name;
        // a stale video would be found where a test expects none.
        fs::remove_all(root_);
        fs::create_directories(root_);
        SessionFileManager::SetAppFolders(root_ / "data", root_ / "cache");
        prefs_ = std::make_unique<engine::PreferenceStore>(root_ / "prefs.sqlite");
        // The store is lent as a raw pointer and stays owned by the fixture, which is why TearDown
        // unhooks it before destroying it.
        PlayerPrefsStore::UseStore(prefs_.get());
        // This recorder is kept in a member because Events() reads it back; the engagement and
        // attribution recorders only need to be present.
        platform::IProductAnalyticsService::SetCurrent(product_);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        platform::IShareSheet::Use(sheet_);
        platform::IGalleryService::Use(gallery_);
        // Videos not on the device come from the test's own file server.
        SessionFileManager::Reinitalize(backend_.root());
    }
    void TearDown() override {
        if (HasFailure()) {
            // The captured log is printed only for a failed test, where it helps to tell which
            // step of the lookup or the hand-over went wrong.
            for (const auto& line : test_.log().Lines()) std::cerr << "log: " << line.message << "\n";
        }
        platform::IShareSheet::Use(nullptr);
        platform::IGalleryService::Use(nullptr);
        AnalyticsManager::ResetState();
        PlayerPrefsStore::UseStore(nullptr);
        // The preference database lives inside root_, so it is closed before the folder is
        // removed.
        prefs_.reset();
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        fs::remove_all(root_);
    }

    // Puts a small 720p video where the session file manager looks for it and returns its path.
    // The location picks the case under test: Temp is used directly, while Upload is answered
    // through a copy in Cache.
    static std::string Video(const std::string& id, Location location) {
        const std::string path = SessionFileManager::GetLocalSessionVideoPath(id, SceneRecorder::Quality::P720, location);
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a lookup can read it.
        std::ofstream(path, std::ios::binary) << "video of " << id;
        return path;
    }

    // Drives a task to completion and returns its result. The test of a faulted task calls Pump
    // itself and asks for no result.
    template <class T>
    T Await(engine::Task<T> task) {
        EXPECT_TRUE(Pump([&] { return task.IsCompleted(); }));
        return task.Result();
    }

    // Reduces the recorded product events to name and properties, in the order they were sent, so
    // tests can check both order and count.
    std::vector<std::pair<std::string, nlohmann::ordered_json>> Events() const {
        std::vector<std::pair<std::string, nlohmann::ordered_json>> events;
        for (const auto& event : product_->events()) events.emplace_back(event["event"].get<std::string>(), event["properties"]);
        return events;
    }

    static ActivityBase Game() {
        ActivityBase game;
        game.id = GameId::EggDrop;
        game.localizedName = "Egg Drop!";
        return game;
    }

    // Frames until `done`: file work on the worker pool comes back at a frame.
    bool Pump(const std::function<bool()>& done) {
        // The bound turns a completion that never arrives into a failed expectation instead of a
        // hang. Yielding after each frame gives the worker pool and the server thread time to run.
        for (int i = 0; i < 1'000'000 && !done(); ++i) {
            test_.RunFrames(1);
            std::this_thread::yield();
        }
        return done();
    }

    engine::testing::TestEngine test_;
    BackendFileServer backend_;
    fs::path root_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::shared_ptr<platform::RecordingProductAnalytics> product_ = std::make_shared<platform::RecordingProductAnalytics>();
    std::shared_ptr<RecordingShareSheet> sheet_ = std::make_shared<RecordingShareSheet>();
    std::shared_ptr<RecordingGallery> gallery_ = std::make_shared<RecordingGallery>();
};

// Uses the overload that takes the flags, so the outcome doesn't depend on the platform the tests
// are built for.
TEST(VideoShareUtilsFlags, ShareButtonsFollowTheBuildFlags) {
    struct Case {
        VideoShareUtils::BuildFlags flags;
        bool allowed;
    };
    // Covers all flags off, each flag alone, and Android together with the admin tool; only the
    // first is refused.
    const Case cases[] = {
        {{false, false, false, false}, false}, {{false, false, false, true}, true}, {{true, false, false, false}, true},
        {{false, true, false, false}, true},   {{false, false, true, false}, true}, {{false, false, true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags.isEditor << c.flags.isIos << c.flags.isAndroid << c.flags.isAdminTool);
        EXPECT_EQ(VideoShareUtils::IsShareVideoAllowed(c.flags), c.allowed);
    }
}

// The sheet gets the session file alone; its report comes back unchanged, and with a game the two
// events carry the outcome's name and the target (empty when none).
TEST_F(VideoShareUtilsTest, ShareHandsTheFileToTheSheetAndReportsItsOutcome) {
    // Placed in Temp, the video is found on the device, and the path given to the sheet must be
    // this very file.
    const std::string path = Video("local_share", Location::Temp);
    struct Case {
        ShareOutcome outcome;
        std::optional<std::string> target;
        const char* shareResult;
        const char* shareTarget;
    };
    const Case cases[] = {
        {ShareOutcome::Shared, "org.gnome.Nautilus", "Shared", "org.gnome.Nautilus"},
        {ShareOutcome::NotShared, std::nullopt, "NotShared", ""},
        {ShareOutcome::Unknown, std::nullopt, "Unknown", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shareResult);
        // The records and the log are cleared for each case, so the counts of one request, one log
        // line and two events below belong to a single share.
        sheet_->requests.clear();
        product_->ClearRecords();
        test_.log().Clear();
        sheet_->outcome = c.outcome;
        sheet_->target = c.target;
        const VideoShareUtils::ShareResult result =
            Await(VideoShareUtils::ShareSessionVideoWithAnalytics("local_share", Game(), true));
        // True for NotShared and Unknown as well, because the sheet did report back in all three
        // cases.
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.target, c.target);
        ASSERT_EQ(sheet_->requests.size(), 1u);
        EXPECT_EQ(sheet_->requests[0].filePath, path);
        // These optional request fields must stay unset, so the sheet offers the file without any
        // added text or link.
        EXPECT_FALSE(sheet_->requests[0].mimeType || sheet_->requests[0].subject || sheet_->requests[0].title ||
                     sheet_->requests[0].link || sheet_->requests[0].text);
        EXPECT_EQ(test_.log().Count("Finished sharing!"), 1);
        const auto events = Events();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].first, "start_video_sharing");
        EXPECT_EQ(events[1].first, "complete_video_sharing");
        EXPECT_EQ(events[1].second["share_result"], c.shareResult);
        EXPECT_EQ(events[1].second["share_target"], c.shareTarget);
        EXPECT_EQ(events[1].second["is_personal_best"], true);
    }
    product_->ClearRecords();
    // The share itself must still succeed without a game; only the events are dropped.
    EXPECT_TRUE(Await(VideoShareUtils::ShareSessionVideoWithAnalytics("local_share", std::nullopt, false)).success);
    EXPECT_TRUE(Events().empty()) << "no game, no analytics";
}

// No video anywhere: the failure triples, one error line per call, neither service touched; the
// saving event still goes out (not shared), the share variant sends only its start.
TEST_F(VideoShareUtilsTest, AVideoThatCannotBeFoundFailsWithoutTouchingTheServices) {
    // The id has no file in any folder and was never put on the server, so the lookup goes through
    // to a 404 and yields none.
    const VideoShareUtils::ShareResult share =
        Await(VideoShareUtils::ShareSessionVideoWithAnalytics("local_nowhere", Game(), false));
    EXPECT_FALSE(share.success);
    EXPECT_FALSE(share.outcome);
    EXPECT_FALSE(share.target);
    const VideoShareUtils::SaveResult save = Await(VideoShareUtils::SaveSessionVideoWithAnalytics("local_nowhere", Game(), false));
    EXPECT_FALSE(save.success);
    EXPECT_FALSE(save.path);
    // Granted although nothing was saved: the gallery was never asked, so no refusal may be
    // reported.
    EXPECT_EQ(save.permission, Permission::Granted);
    // Two lines, one from the share above and one from the save, since each call does its own
    // lookup.
    EXPECT_EQ(test_.log().Count(engine::LogLevel::Error, "Error! Unable to get video path for session local_nowhere."), 2);
    EXPECT_TRUE(sheet_->requests.empty());
    EXPECT_TRUE(gallery_->saves.empty());
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "start_video_sharing");
    // This one comes from the save, not the share: saving reports under the same event name, with
    // NotShared for a failed save.
    EXPECT_EQ(events[1].first, "complete_video_sharing");
    EXPECT_EQ(events[1].second["share_result"], "NotShared");
}

// A save asks the gallery for the album under the session file's name; a refused permission
// ends it at once; otherwise the gallery's report is the result.
TEST_F(VideoShareUtilsTest, SaveGoesToTheAlbumUnderTheSessionFileName) {
    Video("local_upload", Location::Upload);
    struct Case {
        const char* name;
        Permission permission;
        bool success;
        bool expectSuccess;
        std::optional<std::string> expectPath;
        const char* shareResult;
    };
    // The two refused cases script success as true on purpose. The gallery double skips its
    // callback when permission isn't granted, so the expected false shows that the refusal alone
    // decides the result.
    const Case cases[] = {
        {"granted", Permission::Granted, true, true, "/gallery/saved.mp4", "Shared"},
        {"granted, copy failed", Permission::Granted, false, false, std::nullopt, "NotShared"},
        {"denied", Permission::Denied, true, false, std::nullopt, "NotShared"},
        {"should ask", Permission::ShouldAsk, true, false, std::nullopt, "NotShared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gallery_->saves.clear();
        product_->ClearRecords();
        gallery_->permission = c.permission;
        gallery_->success = c.success;
        const VideoShareUtils::SaveResult result = Await(VideoShareUtils::SaveSessionVideoWithAnalytics("local_upload", Game(), false));
        EXPECT_EQ(result.success, c.expectSuccess);
        EXPECT_EQ(result.path, c.expectPath);
        EXPECT_EQ(result.permission, c.permission);
        // One save is recorded even when refused, because the permission is the return value of
        // the save call itself.
        ASSERT_EQ(gallery_->saves.size(), 1u);
        EXPECT_EQ(gallery_->saves[0].album, "Jolly Hop");
        EXPECT_EQ(gallery_->saves[0].fileName, "local_upload_720p.mp4");
        EXPECT_EQ(gallery_->saves[0].filePath,
                  SessionFileManager::GetLocalSessionVideoPath("local_upload", SceneRecorder::Quality::P720, Location::Cache))
            << "an uploading session is saved from its cache copy";
        const auto events = Events();
        // Saving has no start event, so a single event is expected whatever the outcome.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].second["share_result"], c.shareResult);
    }
}

// A video that only the backend holds is downloaded into the Cache folder and saved from there,
// byte for byte.
TEST_F(VideoShareUtilsTest, AVideoOnlyOnTheBackendIsDownloadedThenSaved) {
    const std::string bytes(200000, 'b');
    // The backend name carries a Sessions_ prefix that the local file name lacks, as the expected
    // local_far_720p.mp4 below shows.
    backend_.Put("Sessions_local_far_720p.mp4", bytes);
    const VideoShareUtils::SaveResult result = Await(VideoShareUtils::SaveSessionVideo("local_far"));
    EXPECT_TRUE(result.success);
    const std::string cached =
        SessionFileManager::GetLocalSessionVideoPath("local_far", SceneRecorder::Quality::P720, Location::Cache);
    ASSERT_EQ(gallery_->saves.size(), 1u);
    EXPECT_EQ(gallery_->saves[0].filePath, cached);
    EXPECT_EQ(gallery_->saves[0].fileName, "local_far_720p.mp4");
    std::ifstream in(cached, std::ios::binary);
    // Comparing the whole content, 200000 bytes, catches a download that was cut short as well as
    // a wrong file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_EQ(test_.log().Count(engine::LogLevel::Error, "Error! Unable to get video path for session local_far."), 0);
}

TEST_F(VideoShareUtilsTest, ASessionIdThatCannotNameAFileFailsTheTask) {
    // An id that would climb out of the session folder must fault the task rather than give the
    // ordinary not-found result, and the gallery must not be reached.
    engine::Task<VideoShareUtils::SaveResult> save = VideoShareUtils::SaveSessionVideo("../outside");
    ASSERT_TRUE(Pump([&] { return save.IsCompleted(); }));
    EXPECT_TRUE(save.IsFaulted());
    EXPECT_TRUE(gallery_->saves.empty());
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
