/*
 * Drives the export screen through its real prefab and checks panels, saved files, share requests
 * and analytics events together. The fixture points process-wide services at stores and recording
 * doubles it owns, with all files under one temporary folder, and detaches them again afterwards.
 * A typical test registers videos, opens the screen, runs a routine by advancing frames until its
 * task completes, and then reads what the doubles recorded. Since the video registry and the
 * services are static, tests with several rows clear the records between rows themselves.
 */
#include "engine/core/Prefab.h"
#include "engine/localization/LocalizationSystem.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureIds.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"
#include "media/export/VideoExportView.h"
#include "media/export/VideoExportViewTemplate.h"
#include "media/party/MetaGameVideoManager.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/sharing/tests/SharingDoubles.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/sharing/FolderGallery.h"
#include "platform/sharing/XdgShareSheet.h"

#include "media/upload/UploadManager.h"

#include <httplib.h>
#include "media/testing/BackendFileServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {
namespace {

namespace fs = std::filesystem;
using Location = SessionFileManager::Location;
using PermissionState = PermissionsManager::PermissionState;

// Matches the two divisions by 1024 in NeededMegabytes, so whole megabytes of free space can be
// compared with its result directly.
constexpr int64_t kMiB = 1024 * 1024;

// Members that the services see as raw pointers, such as the stores and the tables, must stay
// alive until TearDown has taken them out again.
class VideoExportViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time in different processes out
        // of each other's folders.
        root_ = fs::temp_directory_path() / ("jh-export-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was aborted may have left a folder of the same name behind, and its files
        // would count as session videos.
        fs::remove_all(root_);
        fs::create_directories(root_);
        SessionFileManager::SetAppFolders(root_ / "data", root_ / "cache");
        // Lookups that miss locally go to the in-process file server, which also counts its
        // requests.
        SessionFileManager::Reinitalize(server_.root());
        prefs_ = std::make_unique<engine::PreferenceStore>(root_ / "prefs.sqlite");
        saveFile_ = std::make_unique<engine::SaveFileStore>(root_ / "SaveFile.json");
        PlayerPrefsStore::UseStore(prefs_.get());
        SaveFileUtils::UseStore(saveFile_.get());
        platform::IProductAnalyticsService::SetCurrent(product_);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        platform::IShareSheet::Use(sheet_);
        platform::IGalleryService::Use(gallery_);
        tables_ = std::make_unique<engine::LocalizationSystem>(engine::AppPaths::StreamingAssetsPath() / "localization");
        tables_->Initialize();
        // Fixed to English because several tests compare whole sentences from the tables.
        tables_->SetSelectedLocale(engine::Locale::CreateLocale("en"));
        LocalizationExtensions::UseSystem(tables_.get());
        // These lists are static and outlive a test. An entry left over would add a video to the
        // next download or change which thumbnail is the last one.
        MetaGameVideoManager::metaGameVideoIds.clear();
        MetaGameVideoManager::miniGameVideoIds.clear();
    }
    // Runs before the fixture's members are destroyed, so the global services let go of the stores
    // and tables while these still exist.
    void TearDown() override {
        MetaGameVideoManager::metaGameVideoIds.clear();
        MetaGameVideoManager::miniGameVideoIds.clear();
        LocalizationExtensions::UseSystem(nullptr);
        platform::IShareSheet::Use(nullptr);
        platform::IGalleryService::Use(nullptr);
        AnalyticsManager::ResetState();
        PlayerPrefsStore::UseStore(nullptr);
        SaveFileUtils::UseStore(nullptr);
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        Utils::Upload::UploadManager::Reinitalize();
        fs::remove_all(root_);
    }

    // The screen as its owner makes it, on its first frame.
    VideoExportView& Open(bool mobile = true, PermissionState permission = PermissionState::Granted) {
        // Each call starts from an empty scene, so a row of a table never sees the panels of the
        // row before. A view from an earlier call is not used after this point.
        engine::Scene& scene = test_.LoadScene([](engine::Scene&) {});
        (void)scene;
        engine::GameObject& object = engine::Instantiate(VideoExportViewTemplate::Make());
        VideoExportView& view = *object.GetComponent<VideoExportView>();
        // The overrides are set between Instantiate and the first frame, so the screen starts with
        // them already in place.
        view.isMobileBuild = mobile;
        // Counts the requests and answers with a finished task, so no system dialog is involved.
        view.resolveGalleryWritePermission = [this, permission] {
            ++permissionRequests_;
            return engine::Task<PermissionState>::FromResult(permission);
        };
        test_.RunFrames(1);
        return view;
    }

    // A mini-game video of `bytes` (sparse) in the Temp folder, registered.
    static std::string MiniGameVideo(const std::string& id, int64_t bytes) {
        // Returns the path of the file so that a test can compare, move or delete it. Videos
        // registered later count as newer, so the order of calls decides whose thumbnail the
        // screen shows.
        const std::string path = SessionFileManager::GetLocalSessionVideoPath(id, SceneRecorder::Quality::P720, Location::Temp);
        fs::create_directories(fs::path(path).parent_path());
        { std::ofstream(path, std::ios::binary) << "mp4 of " << id; }
        // The stream above is closed by its own block first; otherwise buffered text could still
        // be written after the resize. Growing a file fills it with zeros without writing 25 MiB,
        // and a small size cuts the text: with 10 bytes, "mp4 of game_a" loses its last three
        // characters.
        if (bytes > 0) fs::resize_file(path, static_cast<uintmax_t>(bytes));
        MetaGameVideoManager::AddMiniGameVideo(id);
        return path;
    }

    // The assertion leaves only this helper when the task never completes, so Result is not read
    // from an unfinished task, while the calling test goes on.
    void Run(engine::Task<void> task) {
        ASSERT_TRUE(Pump([&] { return task.IsCompleted(); }));
        task.Result();
    }

    // An empty reference counts as not shown. Only the panel's own flag is read, not whether its
    // parents are active.
    static bool Shown(const engine::Ref<engine::GameObject>& panel) { return panel && panel->activeSelf(); }

    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : product_->events()) names.push_back(event["event"].get<std::string>());
        return names;
    }
    // Needs at least one recorded event, since back() on an empty list is undefined.
    nlohmann::ordered_json LastProperties() const { return product_->events().back()["properties"]; }

    // Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened reads as
    // an empty string.
    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Frames until `done`: file work on the worker pool comes back at a frame.
    bool Pump(const std::function<bool()>& done) {
        // Bounded by a number of frames, so a condition that is never met ends in a failed
        // assertion instead of a hang. Yielding lets the worker threads run between frames, and
        // the final check after the loop also counts a condition met on the last frame.
        for (int i = 0; i < 1'000'000 && !done(); ++i) {
            test_.RunFrames(1);
            std::this_thread::yield();
        }
        return done();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    engine::testing::TestEngine test_;
    BackendFileServer server_;
    fs::path root_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::unique_ptr<engine::SaveFileStore> saveFile_;
    std::unique_ptr<engine::LocalizationSystem> tables_;
    // The fixture keeps its own share of each double, so a test can read the records and change
    // the answers after handing it to the service.
    std::shared_ptr<platform::RecordingProductAnalytics> product_ = std::make_shared<platform::RecordingProductAnalytics>();
    std::shared_ptr<RecordingShareSheet> sheet_ = std::make_shared<RecordingShareSheet>();
    std::shared_ptr<RecordingGallery> gallery_ = std::make_shared<RecordingGallery>();
    int permissionRequests_ = 0;
};

TEST(VideoExportNeededSpace, SinglePrecisionAsTheCheckComputesIt) {
    EXPECT_FLOAT_EQ(VideoExportView::NeededMegabytes(0, 0.2f), 0.0f);
    EXPECT_EQ(VideoExportView::NeededMegabytes(5 * kMiB, 0.2f), 6.0f);
    // Here rounding shows. 0.2f + 1 is stored as about 1.20000005, and times 52428800 bytes it
    // gives 62914564 in single precision instead of 62914560. Divided by 1024 twice, that is about
    // 60.000004. With 5 MiB the product rounds to exactly 6291456, hence the exact 6 above.
    const float twoGames = VideoExportView::NeededMegabytes(2 * 25 * kMiB, 0.2f);
    EXPECT_GT(twoGames, 60.0f) << "0.2f + 1 lies above 1.2";
    EXPECT_LT(twoGames, 60.00001f);
}

// Strictly more needed than free fails with the rounded-up figure; equal passes.
TEST_F(VideoExportViewTest, StorageCheckBoundary) {
    // roundedMB is read only for rows that pass. The failing branch expects 61 MB and 60.000004MB
    // as literal text, so another failing row would need the same sizes and free space.
    struct Case {
        const char* name;
        std::vector<int64_t> videos;
        int64_t freeMB;
        bool enough;
        int roundedMB;
    };
    // The first two rows differ only in free space: 60.000004 is more than 60 but not more than
    // 61. The third needs exactly 6 of 6. The last finds nothing in Temp, so it needs 0 of 0 and
    // still saves its one video from the cache.
    const Case cases[] = {
        {"two 25 MiB videos, 60 MB free", {25 * kMiB, 25 * kMiB}, 60, false, 61},
        {"two 25 MiB videos, 61 MB free", {25 * kMiB, 25 * kMiB}, 61, true, 61},
        {"exactly as much as free", {5 * kMiB}, 6, true, 6},
        {"found only in the cache folder, nothing free", {-1000}, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test and not per row, so ids, events and saves of the previous row
        // have to go here.
        MetaGameVideoManager::miniGameVideoIds.clear();
        product_->ClearRecords();
        gallery_->saves.clear();
        int n = 0;
        // A negative size: the video lies in the Cache folder instead of Temp.
        for (int64_t bytes : c.videos) {
            const std::string id = "game_" + std::to_string(n++);
            const std::string path = MiniGameVideo(id, bytes < 0 ? -bytes : bytes);
            if (bytes < 0) {
                const std::string cached = SessionFileManager::GetLocalSessionVideoPath(id, SceneRecorder::Quality::P720, Location::Cache);
                fs::create_directories(fs::path(cached).parent_path());
                // Moved, not copied: a file left in Temp would count towards the needed space, and
                // the row could not pass with nothing free.
                fs::rename(path, cached);
            }
        }
        gallery_->freeBytes = c.freeMB * kMiB;
        VideoExportView& view = Open();
        Run(view.DownloadAllRawVideos());
        const auto names = EventNames();
        ASSERT_FALSE(names.empty());
        // The opening event goes out before the storage check, so it comes first in the failing
        // row too.
        EXPECT_EQ(names.front(), "download_raw_videos");
        if (c.enough) {
            EXPECT_FALSE(Shown(view.notEnoughSpaceAlert));
            EXPECT_TRUE(Shown(view.downloadCompleteAlert));
            EXPECT_EQ(names.back(), "download_raw_videos_succeeded");
            // Analytics get the figure rounded up to whole megabytes, so 60.000004 is reported as
            // 61.
            EXPECT_EQ(LastProperties()["total_video_size"], c.roundedMB);
            EXPECT_EQ(LastProperties()["number_of_videos"], static_cast<int>(c.videos.size()));
            EXPECT_EQ(gallery_->saves.size(), c.videos.size());
        } else {
            EXPECT_TRUE(Shown(view.notEnoughSpaceAlert));
            EXPECT_FALSE(Shown(view.downloadCompleteAlert));
            EXPECT_EQ(view.notEnoughSpaceDescLabel->text(),
                      "You need 61 MB of free space to save all the videos. Free up some space and try again.");
            EXPECT_EQ(names.back(), "download_raw_videos_failed");
            EXPECT_EQ(LastProperties()["reason"], "not_enough_space");
            EXPECT_TRUE(gallery_->saves.empty());
            // The log spans the whole loop. Exactly one warning means that the rows with enough
            // space did not add one.
            EXPECT_EQ(test_.log().Count(engine::LogLevel::Warning,
                                        "The device doesn't have enough storage to download all the videos, 60.000004MB "
                                        "required, but only 60MB available."),
                      1);
            view.TapDismissNotEnoughSpaceAlert();
            EXPECT_FALSE(Shown(view.notEnoughSpaceAlert));
        }
    }
    // At least one, because the first two rows need the same amount and both log it.
    EXPECT_GE(test_.log().Count(engine::LogLevel::Info, "Require 60.000004MB storage to download the videos."), 1);
}

// A build without share sheet and gallery completes at once without saving, and its highlight
// button sends only its first event; with them, both buttons use the services.
TEST_F(VideoExportViewTest, PlatformFlagsOnAndOff) {
    MiniGameVideo("game_a", 1000);
    MiniGameVideo("game_b", 1000);
    // Only registered, with no file written for it. The recording sheet merely keeps the request.
    MetaGameVideoManager::AddMetaGameVideo("highlight");
    gallery_->freeBytes = 100 * kMiB;
    // Both passes share the videos registered above, so any difference in the outcome comes from
    // the build flag alone.
    for (bool mobile : {false, true}) {
        SCOPED_TRACE(mobile ? "mobile" : "other");
        product_->ClearRecords();
        gallery_->saves.clear();
        sheet_->requests.clear();
        permissionRequests_ = 0;
        VideoExportView& view = Open(mobile);
        Run(view.DownloadCollageVideo());
        Run(view.DownloadAllRawVideos());
        EXPECT_TRUE(Shown(view.downloadCompleteAlert));
        EXPECT_EQ(gallery_->saves.size(), mobile ? 2u : 0u);
        // One request covers the whole batch of two videos; it is not repeated for each of them.
        EXPECT_EQ(permissionRequests_, mobile ? 1 : 0);
        EXPECT_EQ(sheet_->requests.empty(), !mobile);
        const auto names = EventNames();
        // Even without the services there are three events: the highlight attempt, the start of
        // the download and its success. The assertion also protects front() and back() below.
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(names.front(), "attempt_to_download_highlight_video");
        EXPECT_EQ(names.back(), "download_raw_videos_succeeded");
        EXPECT_EQ(std::count(names.begin(), names.end(), "share_collage_export"), mobile ? 1 : 0);
    }
}

TEST_F(VideoExportViewTest, ARefusedPermissionOnlyAsksTheOwnerForItsAlert) {
    MiniGameVideo("game_a", 1000);
    gallery_->freeBytes = 100 * kMiB;
    VideoExportView& view = Open(true, PermissionState::Denied);
    int alerts = 0;
    // The screen has no panel for this case. It only publishes the message, and the subscriber
    // decides what to show.
    view.onShowGalleryPermissionAlert.Subscribe([&](const EmptyMessage&) { ++alerts; });
    Run(view.DownloadAllRawVideos());
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(gallery_->saves.empty());
    EXPECT_FALSE(Shown(view.downloadCompleteAlert) || Shown(view.failedAlert) || Shown(view.notEnoughSpaceAlert));
    // The exact list matters: a refusal ends the routine without a succeeded or failed event.
    EXPECT_EQ(EventNames(), std::vector<std::string>{"download_raw_videos"});
}

// The sheet gets the newest highlight with the screen's texts and link; its outcome is mapped
// for analytics, and a share that did not happen is shown as a failure.
TEST_F(VideoExportViewTest, ShareOutcomeMapping) {
    // Two entries, so the path check below can tell the newest highlight from the first one.
    MetaGameVideoManager::AddMetaGameVideo("highlight_old");
    MetaGameVideoManager::AddMetaGameVideo("highlight_new");
    struct Case {
        ShareOutcome outcome;
        std::optional<std::string> target;
        const char* shared;
        const char* shareTarget;
        bool failureShown;
    };
    // Only NotShared counts as a failure. Unknown is passed on to analytics as it is but shows no
    // panel, and a missing target is reported as "unknown" whatever the outcome.
    const Case cases[] = {
        {ShareOutcome::Shared, "org.gnome.Nautilus", "shared", "org.gnome.Nautilus", false},
        {ShareOutcome::Shared, std::nullopt, "shared", "unknown", false},
        {ShareOutcome::NotShared, std::nullopt, "notShared", "unknown", true},
        {ShareOutcome::Unknown, std::nullopt, "unknown", "unknown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shared);
        product_->ClearRecords();
        sheet_->requests.clear();
        sheet_->outcome = c.outcome;
        sheet_->target = c.target;
        VideoExportView& view = Open();
        // The title is expected twice in the request, as subject and as title; the message goes
        // into the text only.
        view.shareTitleString = "Our match!";
        view.shareMessageString = "Look at us hop";
        Run(view.DownloadCollageVideo());
        ASSERT_EQ(sheet_->requests.size(), 1u);
        const platform::ShareRequest& request = sheet_->requests[0];
        EXPECT_EQ(request.filePath,
                  SessionFileManager::GetLocalSessionVideoPath("highlight_new", SceneRecorder::Quality::P720, Location::Temp));
        EXPECT_FALSE(request.mimeType);
        EXPECT_EQ(request.subject, "Our match!");
        EXPECT_EQ(request.title, "Our match!");
        EXPECT_EQ(request.text, "Look at us hop");
        EXPECT_EQ(request.link, "https://www.jollyhop.app/videoSharing");
        EXPECT_EQ(EventNames(), (std::vector<std::string>{"attempt_to_download_highlight_video", "share_collage_export"}));
        EXPECT_EQ(LastProperties()["sharedSuccessfully"], c.shared);
        EXPECT_EQ(LastProperties()["shareTarget"], c.shareTarget);
        EXPECT_EQ(Shown(view.failedAlert), c.failureShown);
        if (c.failureShown) {
            EXPECT_EQ(view.failedAlertDescLabel->text(), "The highlight video could not be shared. Please try again.");
        }
    }
}

// On the desktop: the highlight lands in the album of a test-made videos folder, byte for byte,
// and that folder is opened with xdg-open (recorded, not run).
TEST_F(VideoExportViewTest, TheDesktopShareSavesTheHighlightAndOpensItsFolder) {
    const std::string highlight =
        SessionFileManager::GetLocalSessionVideoPath("highlight_a", SceneRecorder::Quality::P720, Location::Temp);
    fs::create_directories(fs::path(highlight).parent_path());
    // The ending differs from the filler, so a copy that is cut short or repeats a block does not
    // compare equal.
    std::ofstream(highlight, std::ios::binary) << std::string(70000, 'h') << "end of the highlight";
    MetaGameVideoManager::AddMetaGameVideo("highlight_a");
    auto folder = std::make_shared<platform::FolderGallery>(root_ / "Videos");
    std::vector<std::vector<std::string>> launched;
    // The real desktop sheet with its outside effects replaced: it saves into the test's folder,
    // and the launcher only records the command and reports success.
    platform::IShareSheet::Use(std::make_shared<platform::XdgShareSheet>(
        [folder]() -> platform::IGalleryService& { return *folder; },
        [&](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        },
        [] { return true; }));
    VideoExportView& view = Open();
    Run(view.DownloadCollageVideo());
    const fs::path album = root_ / "Videos" / "Jolly Hop";
    EXPECT_EQ(ReadAll(album / "highlight_a_720p.mp4"), ReadAll(highlight));
    // Exactly one launch, with the album path as a single argument although it contains a space.
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", album.string()}}));
    EXPECT_EQ(LastProperties()["sharedSuccessfully"], "shared");
    EXPECT_FALSE(Shown(view.failedAlert));
}

// A gallery whose saves end only when the test says so.
class HeldGallery final : public platform::IGalleryService {
public:
    // Completions are parked here uncalled, so a save stays pending until a test invokes its
    // entry.
    std::vector<SaveCompletion> held;
    Permission SaveVideoToGallery(const std::string&, const std::string&, const std::string&, SaveCompletion completion) override {
        held.push_back(std::move(completion));
        // The permission is answered at once and separately from the result of the save, which
        // comes only through the completion.
        return Permission::Granted;
    }
    // 1 GiB, far more than the small test videos need, so the storage check does not get in the
    // way.
    std::optional<int64_t> AvailableBytes() override { return 1024 * kMiB; }
};

// The player leaves while the saves run: they finish, the final event is still sent, and nothing
// of the closed screen is touched.
TEST_F(VideoExportViewTest, SavesThatEndAfterTheScreenClosedTouchNothingOfIt) {
    MiniGameVideo("game_a", 1000);
    MiniGameVideo("game_b", 1000);
    auto gallery = std::make_shared<HeldGallery>();
    platform::IGalleryService::Use(gallery);
    VideoExportView& view = Open();
    // The test holds the task itself, because it must outlive the view that started it.
    engine::Task<void> download = view.DownloadAllRawVideos();
    // Both saves are pending before either has ended, so the routine does not wait for one before
    // it asks for the next.
    ASSERT_TRUE(Pump([&] { return gallery->held.size() == 2; }));
    // From here on the view reference is dangling and must not be used. The checks below rely on
    // the task, the events and the failure count instead.
    engine::DestroyImmediate(&view.gameObject());
    for (auto& completion : gallery->held) completion(true, std::string("/videos/saved.mp4"));
    Run(download);
    EXPECT_EQ(EventNames().back(), "download_raw_videos_succeeded");
    EXPECT_EQ(test_.unobservedFailures(), 0);
}

// No highlight is registered, so the share sheet is not asked at all. The failure still goes
// through the usual end: the panel is shown and the share event reports notShared.
TEST_F(VideoExportViewTest, WithoutAHighlightVideoTheShareFailsVisibly) {
    VideoExportView& view = Open();
    Run(view.DownloadCollageVideo());
    EXPECT_TRUE(sheet_->requests.empty());
    EXPECT_TRUE(Shown(view.failedAlert));
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"attempt_to_download_highlight_video", "share_collage_export"}));
    EXPECT_EQ(LastProperties()["sharedSuccessfully"], "notShared");
}

TEST_F(VideoExportViewTest, TheLeaveWarningShowsOncePerInstallation) {
    VideoExportView& first = Open();
    int backs = 0;
    first.onTapBack.Subscribe([&](const EmptyMessage&) { ++backs; });
    first.TapBackButton();
    EXPECT_TRUE(Shown(first.firstTimeLeaveAlert));
    // The first tap only warns. The owner hears nothing until the player confirms or taps Back
    // again.
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(saveFile_->Load<bool>(VideoExportView::kHasShownVideoDeletionWarning, false)) << "stored at once";
    first.TapStayButton();
    EXPECT_FALSE(Shown(first.firstTimeLeaveAlert));
    EXPECT_EQ(backs, 0);
    // Staying does not reset the stored flag, so this second tap goes straight to the owner.
    first.TapBackButton();
    EXPECT_FALSE(Shown(first.firstTimeLeaveAlert));
    EXPECT_EQ(backs, 1);

    // A later visit after a restart: the same save file read afresh.
    saveFile_ = std::make_unique<engine::SaveFileStore>(root_ / "SaveFile.json");
    // The assignment above destroyed the previous store, so the static pointer has to be replaced
    // before the next load or save.
    SaveFileUtils::UseStore(saveFile_.get());
    VideoExportView& later = Open();
    int laterBacks = 0;
    later.onTapBack.Subscribe([&](const EmptyMessage&) { ++laterBacks; });
    later.TapBackButton();
    EXPECT_FALSE(Shown(later.firstTimeLeaveAlert));
    EXPECT_EQ(laterBacks, 1);

    // The warning's leave button hides it and asks to leave.
    saveFile_->DeleteKey(VideoExportView::kHasShownVideoDeletionWarning);
    // The flag is read at each tap and not remembered by the view, so deleting the key brings the
    // warning back on a screen that is already open.
    later.TapBackButton();
    EXPECT_TRUE(Shown(later.firstTimeLeaveAlert));
    later.TapLeaveButton();
    EXPECT_FALSE(Shown(later.firstTimeLeaveAlert));
    // Two in total: one from the plain Back tap earlier and one from the leave button.
    EXPECT_EQ(laterBacks, 2);
}

TEST_F(VideoExportViewTest, PrivacyPanelAndItsEvent) {
    VideoExportView& view = Open();
    EXPECT_FALSE(Shown(view.privacyAlert));
    view.TapPrivacyButton();
    EXPECT_TRUE(Shown(view.privacyAlert));
    // The exact list also shows that opening the screen sends no event of its own.
    EXPECT_EQ(EventNames(), std::vector<std::string>{"tap_video_export_privacy"});
}

// The saved videos land in the player's videos folder byte for byte; a registry entry whose file
// is gone, or a videos folder that cannot be made, is shown as a failure and reported as one.
TEST_F(VideoExportViewTest, SavingIntoTheVideosFolderAndItsFailures) {
    // 307211 bytes is no multiple of 1024, so the copy has to handle an incomplete last block.
    const std::string first = MiniGameVideo("game_a", 300 * 1024 + 11);
    const std::string second = MiniGameVideo("game_b", 5000);
    platform::IGalleryService::Use(std::make_shared<platform::FolderGallery>(root_ / "Videos"));
    VideoExportView& view = Open();
    Run(view.DownloadAllRawVideos());
    const fs::path album = root_ / "Videos" / "Jolly Hop";
    EXPECT_EQ(ReadAll(album / "game_a_720p.mp4"), ReadAll(first));
    EXPECT_EQ(ReadAll(album / "game_b_720p.mp4"), ReadAll(second));
    EXPECT_TRUE(Shown(view.downloadCompleteAlert));
    EXPECT_EQ(EventNames().back(), "download_raw_videos_succeeded");
    view.TapDismissDownloadCompleteAlert();
    // Everything is kept: leaving does not warn that the videos are deleted, and the one warning
    // of the installation is still to come.
    EXPECT_TRUE(view.savedEveryVideo());
    int backs = 0;
    view.onTapBack.Subscribe([&](const EmptyMessage&) { ++backs; });
    view.TapBackButton();
    EXPECT_FALSE(Shown(view.firstTimeLeaveAlert));
    EXPECT_EQ(backs, 1);
    // A Back tap that needed no warning must not use up the single warning, so the flag is still
    // unset.
    EXPECT_FALSE(saveFile_->Load<bool>(VideoExportView::kHasShownVideoDeletionWarning, false));

    struct Case {
        const char* name;
        fs::path videos;
        bool removeSecond;
        const char* text;
    };
    // No folder can be created below a regular file, so the second row fails for every video
    // without relying on file permissions, which would not stop a privileged user.
    std::ofstream(root_ / "blocked") << "a file where the videos folder should be";
    const Case cases[] = {
        {"a registered video is gone", root_ / "Videos2", true, "1 of 2 videos could not be saved. Check your free space and try again."},
        {"the videos folder cannot be made", root_ / "blocked" / "Videos", false,
         "2 of 2 videos could not be saved. Check your free space and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        product_->ClearRecords();
        // The file goes but its registry entry stays. The batch still counts two videos and saves
        // the first, hence "1 of 2".
        if (c.removeSecond) fs::remove(second);
        platform::IGalleryService::Use(std::make_shared<platform::FolderGallery>(c.videos));
        VideoExportView& again = Open();
        Run(again.DownloadAllRawVideos());
        EXPECT_FALSE(Shown(again.downloadCompleteAlert));
        EXPECT_TRUE(Shown(again.failedAlert));
        EXPECT_EQ(again.failedAlertDescLabel->text(), c.text);
        EXPECT_EQ(EventNames().back(), "download_raw_videos_failed");
        EXPECT_EQ(LastProperties()["reason"], "save_failed");
        again.TapDismissFailedAlert();
        EXPECT_FALSE(Shown(again.failedAlert));
        // One unsaved video is enough to keep this false, which is why the Back tap below warns.
        EXPECT_FALSE(again.savedEveryVideo());
        again.TapBackButton();
        EXPECT_TRUE(Shown(again.firstTimeLeaveAlert)) << "unsaved videos are still deleted on leaving";
        again.TapStayButton();
        // The tap above stored the flag. Without deleting it, the next row would leave directly
        // and its check for the warning would fail.
        saveFile_->DeleteKey(VideoExportView::kHasShownVideoDeletionWarning);
        if (c.removeSecond) {
            // Puts the file back, so the next row's failures come from the videos folder alone.
            std::ofstream(second) << "back again";
        }
    }
}

// The last mini-game's thumbnail is shown at the picture's own size; without one the widget keeps
// what it had.
TEST_F(VideoExportViewTest, TheLastMiniGamesThumbnailIsShown) {
    MiniGameVideo("game_a", 10);
    MiniGameVideo("game_b", 10);
    engine::Image picture;
    picture.width = 96;
    picture.height = 54;
    picture.format = engine::PixelFormat::RGB24;
    picture.pixels.assign(static_cast<size_t>(96 * 54 * 3), 200);
    // Only game_b, the one registered last, has a thumbnail, so a picture can appear only if the
    // screen chose the right entry.
    const std::string thumbnail =
        SessionFileManager::GetLocalSessionVideoThumbnailPath("game_b", SceneRecorder::Quality::P720, Location::Temp);
    engine::ImageCodec::WriteFile(thumbnail, picture);
    VideoExportView& view = Open();
    // The picture is loaded in the background. A width of 0 means that the widget has no texture
    // yet.
    ASSERT_TRUE(Pump([&] { return view.rawVideoThumbnail->texture().width > 0; }));
    EXPECT_EQ(view.rawVideoThumbnail->texture().width, 96);
    EXPECT_EQ(view.rawVideoThumbnail->texture().height, 54);
    test_.RunFrames(2);
    // The widget gives out only an id, so the texture is looked up by it. The two frames before
    // this give a texture that nobody owns time to disappear.
    const std::shared_ptr<engine::Texture> shown = engine::TextureIds::Find(view.rawVideoThumbnail->texture().id);
    ASSERT_TRUE(shown) << "the widget's texture must stay alive while it is shown";
    EXPECT_NEAR(shown->GetPixel(48, 27).r, 200.0f / 255.0f, 0.03f);

    MetaGameVideoManager::AddMiniGameVideo("game_without_thumbnail");
    // Taken before the screen opens, so the request it makes on starting is counted as new.
    const int asked = server_.requests;
    VideoExportView& none = Open();
    ASSERT_TRUE(Pump([&] { return server_.requests > asked; })) << "the backend is asked for a copy";
    // The counter rises when the request arrives, not when its answer has been handled, so some
    // more frames pass before checking that nothing changed.
    test_.RunFrames(10);
    EXPECT_EQ(none.rawVideoThumbnail->texture().width, 0);
    // The failed download must leave no file behind, since a later lookup would take it for a
    // cached thumbnail.
    EXPECT_FALSE(fs::exists(SessionFileManager::GetLocalSessionVideoThumbnailPath(
        "game_without_thumbnail", SceneRecorder::Quality::P720, Location::Cache)));
    EXPECT_EQ(test_.unobservedFailures(), 0);
}

// A thumbnail that only the backend still has (the local files are gone) is downloaded into the
// Cache folder and shown.
TEST_F(VideoExportViewTest, AThumbnailOnlyOnTheBackendIsDownloadedAndShown) {
    // Registered without writing a file, so neither Temp nor Cache can supply the thumbnail.
    MetaGameVideoManager::AddMiniGameVideo("game_far");
    engine::Image picture;
    picture.width = 64;
    picture.height = 36;
    picture.format = engine::PixelFormat::RGB24;
    picture.pixels.assign(static_cast<size_t>(64 * 36 * 3), 90);
    // Used only to get encoded bytes. The file lies outside the session folders and is removed
    // before the screen opens, so it cannot be picked up locally.
    const fs::path encoded = root_ / "encoded.jpg";
    engine::ImageCodec::WriteFile(encoded.string(), picture);
    std::ifstream in(encoded, std::ios::binary);
    // The name has to match what the session file code asks for: the id between "Sessions_" and
    // the quality suffix.
    server_.Put("Sessions_game_far_720p.jpg", std::string(std::istreambuf_iterator<char>(in), {}));
    fs::remove(encoded);

    VideoExportView& view = Open();
    ASSERT_TRUE(Pump([&] { return view.rawVideoThumbnail->texture().width > 0; }));
    EXPECT_EQ(view.rawVideoThumbnail->texture().width, 64);
    EXPECT_EQ(view.rawVideoThumbnail->texture().height, 36);
    EXPECT_TRUE(fs::exists(SessionFileManager::GetLocalSessionVideoThumbnailPath("game_far", SceneRecorder::Quality::P720,
                                                                                 Location::Cache)));
    const std::shared_ptr<engine::Texture> shown = engine::TextureIds::Find(view.rawVideoThumbnail->texture().id);
    ASSERT_TRUE(shown);
    // Samples the middle of the 64 x 36 picture. The tolerance of 0.03 is between 7 and 8 of 255
    // levels, because JPEG does not keep the grey of 90 exactly.
    EXPECT_NEAR(shown->GetPixel(32, 18).r, 90.0f / 255.0f, 0.03f);
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
