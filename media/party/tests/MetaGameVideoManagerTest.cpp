/*
 * Tests the match video lists against real files in a scratch folder, with a folder-backed gallery
 * as the target of saves. The fixture points the session file store at that folder, empties the
 * static lists before and after each test, and offers helpers that write videos and thumbnails
 * where the store would look for them. Saves are tasks whose file work returns at a frame, so
 * tests start one, pump frames until it completes and then read its results, the album and the
 * captured log.
 */
#include "engine/testing/TestEngine.h"
#include "platform/sharing/FolderGallery.h"
#include "media/party/MetaGameVideoManager.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
using Location = SessionFileManager::Location;
using Quality = SceneRecorder::Quality;

// Session folders under a scratch folder, an empty registry around every test.
class MatchVideoRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folders. A folder left by an earlier run under the same name is removed
        // first.
        root_ = fs::temp_directory_path() / ("jh-match-videos-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        SessionFileManager::SetAppFolders(root_ / "data", root_ / "cache");
        MetaGameVideoManager::metaGameVideoIds.clear();
        MetaGameVideoManager::miniGameVideoIds.clear();
        // Saves go to a plain folder under the scratch root, where tests can read the copies back.
        platform::IGalleryService::Use(std::make_shared<platform::FolderGallery>(root_ / "Videos"));
    }
    void TearDown() override {
        // The lists, the gallery and the app folders are all static state that outlives the
        // fixture, so each is put back before the scratch folder goes.
        MetaGameVideoManager::metaGameVideoIds.clear();
        MetaGameVideoManager::miniGameVideoIds.clear();
        platform::IGalleryService::Use(nullptr);
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        fs::remove_all(root_);
    }

    static std::string Write(const std::string& path, size_t bytes) {
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file has its full size when the helper returns.
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'v');
        return path;
    }
    // Writes at the path the store itself builds for P720, so a test does not depend on the naming
    // scheme.
    static std::string Video(const std::string& id, Location location, size_t bytes) {
        return Write(SessionFileManager::GetLocalSessionVideoPath(id, Quality::P720, location), bytes);
    }
    static std::string Thumbnail(const std::string& id, Location location) {
        return Write(SessionFileManager::GetLocalSessionVideoThumbnailPath(id, Quality::P720, location), 10);
    }

    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Gives the matching info messages in logged order, which lets a test check both their count
    // and their sequence.
    std::vector<std::string> InfoLines(const std::string& text) {
        std::vector<std::string> lines;
        for (const std::string& line : test_.log().Messages(engine::LogLevel::Info))
            if (line.find(text) != std::string::npos) lines.push_back(line);
        return lines;
    }
    template <class T>
    void Await(const engine::Task<T>& task) {
        // The assertion ends just this helper, not the calling test. A faulted task counts as
        // completed too, which is what the failing-save test relies on.
        ASSERT_TRUE(Pump([&] { return task.IsCompleted(); }));
    }

    // Frames until `done`: file work on the worker pool comes back at a frame.
    bool Pump(const std::function<bool()>& done) {
        // The bound turns a task that never ends into a failed assertion instead of a hang. The
        // yield gives worker threads a chance to finish between frames.
        for (int i = 0; i < 1'000'000 && !done(); ++i) {
            test_.RunFrames(1);
            std::this_thread::yield();
        }
        return done();
    }

    // The engine is declared before the log reference because members are initialized in
    // declaration order and the reference is taken from it.
    engine::testing::TestEngine test_;
    fs::path root_;
    engine::testing::LogCapture& log_ = test_.log();
};

TEST_F(MatchVideoRegistry, AddsKeepOrderAndDuplicates) {
    MetaGameVideoManager::AddMiniGameVideo("game_a");
    MetaGameVideoManager::AddMetaGameVideo("highlight_a");
    MetaGameVideoManager::AddMiniGameVideo("game_b");
    // The repeated id goes to the end and is neither merged with the first nor moved, so the list
    // reads a, b, a.
    MetaGameVideoManager::AddMiniGameVideo("game_a");
    EXPECT_EQ(MetaGameVideoManager::miniGameVideoIds, (std::vector<std::string>{"game_a", "game_b", "game_a"}));
    EXPECT_EQ(MetaGameVideoManager::metaGameVideoIds, std::vector<std::string>{"highlight_a"});
    EXPECT_FLOAT_EQ(MetaGameVideoManager::extraStorageBuffer, 0.2f);
}

// Only the Temp folder's 720p videos count; a missing file (or one in another folder) adds 0
// with a warning; a duplicate counts twice.
TEST_F(MatchVideoRegistry, SizeSumsReadTheTempFolder) {
    // The sizes are chosen so that each sum shows which files went into it: 1000 + 234 gives 1234,
    // while counting the cached 5000 or the 360p file's 77 bytes would change the total.
    Video("game_a", Location::Temp, 1000);
    Video("game_b", Location::Temp, 234);
    Video("game_cached", Location::Cache, 5000);
    Write(SessionFileManager::GetLocalSessionVideoPath("game_small", Quality::P360, Location::Temp), 77);
    Video("highlight_a", Location::Temp, 4321);

    struct Case {
        const char* name;
        std::vector<std::string> miniGames;
        std::vector<std::string> highlights;
        int64_t miniGameBytes;
        int64_t highlightBytes;
        int missingWarnings;
    };
    const Case cases[] = {
        {"empty lists", {}, {}, 0, 0, 0},
        {"two present", {"game_a", "game_b"}, {"highlight_a"}, 1234, 4321, 0},
        {"one missing", {"game_a", "game_gone", "game_b"}, {}, 1234, 0, 1},
        {"only elsewhere or another quality", {"game_cached", "game_small"}, {}, 0, 0, 2},
        {"duplicate", {"game_a", "game_a"}, {"highlight_a", "highlight_a"}, 2000, 8642, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each row, so the warning count at the end belongs to this row
        // alone.
        log_.Clear();
        // Assigning the lists replaces those of the row before. In the duplicate row the sums are
        // 2 x 1000 = 2000 and 2 x 4321 = 8642.
        MetaGameVideoManager::miniGameVideoIds = c.miniGames;
        MetaGameVideoManager::metaGameVideoIds = c.highlights;
        EXPECT_EQ(MetaGameVideoManager::GetSumOfMiniGameVideoFileSize(), c.miniGameBytes);
        EXPECT_EQ(MetaGameVideoManager::GetSumOfMetaGameVideoFileSize(), c.highlightBytes);
        EXPECT_EQ(log_.Count(engine::LogLevel::Warning, "File not found at "), c.missingWarnings);
    }
}

TEST_F(MatchVideoRegistry, ClearDeletesEveryRegisteredFileInEveryFolderAndEmptiesBothLists) {
    std::vector<std::string> doomed;
    // The same id gets a video and a thumbnail in all three folders, six files, so a purge that
    // looks only in Temp would leave four behind.
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        doomed.push_back(Video("game_a", location, 10));
        doomed.push_back(Thumbnail("game_a", location));
    }
    doomed.push_back(Video("highlight_a", Location::Temp, 10));
    doomed.push_back(Thumbnail("highlight_a", Location::Temp));
    const std::string kept = Video("other_session", Location::Temp, 10);
    // The id is registered but the quality differs, which separates a purge by exact file from one
    // by id alone.
    const std::string keptQuality = Write(SessionFileManager::GetLocalSessionVideoPath("game_a", Quality::P360, Location::Temp), 10);

    MetaGameVideoManager::AddMiniGameVideo("game_a");
    // An id without files and a repeated id stand between the others: neither may stop the purge
    // from reaching the rest of the list.
    MetaGameVideoManager::AddMiniGameVideo("game_without_files");
    MetaGameVideoManager::AddMiniGameVideo("game_a");
    MetaGameVideoManager::AddMetaGameVideo("highlight_a");
    MetaGameVideoManager::Clear();

    for (const std::string& path : doomed) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(kept)) << "an unregistered session stays";
    EXPECT_TRUE(fs::exists(keptQuality)) << "only the 720p files are the match's";
    EXPECT_TRUE(MetaGameVideoManager::miniGameVideoIds.empty());
    EXPECT_TRUE(MetaGameVideoManager::metaGameVideoIds.empty());
}

// A file that cannot be deleted is logged and the next ids are purged all the same; a start-up
// reset with empty lists deletes nothing.
TEST_F(MatchVideoRegistry, ClearGoesOnPastAFileItCannotDeleteAndResetStateStartsEmpty) {
    // A folder standing where a video would be cannot be removed as a file.
    const std::string blocked = SessionFileManager::GetLocalSessionVideoPath("game_blocked", Quality::P720, Location::Temp);
    fs::create_directories(blocked);
    // An empty folder can still be removed by std::filesystem::remove, so a file inside is needed
    // to make the deletion fail.
    Write((fs::path(blocked) / "inside").string(), 1);
    const std::string next = Video("game_next", Location::Temp, 10);
    MetaGameVideoManager::AddMiniGameVideo("game_blocked");
    MetaGameVideoManager::AddMiniGameVideo("game_next");
    // This id cannot name a file. It stands in the highlight list, which Clear handles second, so
    // it also shows that the trouble in the first list did not end the work.
    MetaGameVideoManager::AddMetaGameVideo("../escape");

    MetaGameVideoManager::Clear();
    EXPECT_FALSE(fs::exists(next));
    // At least two lines are asked for, one for each bad id; the check leaves room for further
    // error lines about the same ids.
    EXPECT_GE(log_.Count(engine::LogLevel::Error, "SessionFileManager: "), 2) << "the blocked file and the bad id are logged";
    EXPECT_TRUE(MetaGameVideoManager::miniGameVideoIds.empty());
    EXPECT_TRUE(MetaGameVideoManager::metaGameVideoIds.empty());

    // The file lies in Temp but its id is in neither list, as after a restart, when the lists
    // begin empty.
    const std::string unregistered = Video("earlier_match", Location::Temp, 10);
    MetaGameVideoManager::ResetState();
    EXPECT_TRUE(fs::exists(unregistered)) << "a restarted app leaves the Temp files to the file store";
}

TEST_F(MatchVideoRegistry, SavingEmptyListsLogsThreeZeroCounts) {
    engine::Task<std::vector<VideoShareUtils::SaveResult>> save = MetaGameVideoManager::SaveAllVideos();
    Await(save);
    EXPECT_TRUE(save.Result().empty());
    // The comparison covers the order as well: the highlight list reports first, the mini games
    // next, and the total follows once both have ended.
    EXPECT_EQ(InfoLines("videos are saved."),
              (std::vector<std::string>{"All 0 meta game videos are saved.", "All 0 mini game videos are saved.",
                                        "All 0 game videos are saved."}));
    EXPECT_FALSE(fs::exists(root_ / "Videos")) << "nothing saved, no folder made";
}

// Every registered video lands in the gallery album byte for byte; a missing one completes
// unsuccessfully and is counted all the same; a duplicate is saved twice.
TEST_F(MatchVideoRegistry, SaveAllCopiesEveryVideoIntoTheAlbum) {
    const std::string gameA = Video("game_a", Location::Temp, 70000);
    // The helper fills a file with one repeated letter. A distinct tail makes 70014 bytes in all
    // and lets the comparison notice a copy that lost its end.
    std::ofstream(gameA, std::ios::binary | std::ios::app) << "tail of game a";
    const std::string highlight = Video("highlight_a", Location::Temp, 1234);
    MetaGameVideoManager::AddMiniGameVideo("game_a");
    MetaGameVideoManager::AddMiniGameVideo("game_gone");
    MetaGameVideoManager::AddMiniGameVideo("game_a");
    MetaGameVideoManager::AddMetaGameVideo("highlight_a");

    engine::Task<std::vector<VideoShareUtils::SaveResult>> save = MetaGameVideoManager::SaveAllVideos();
    Await(save);
    // Results follow the lists, highlights first: index 0 is highlight_a, 1 is game_a, 2 is
    // game_gone and 3 is the second game_a.
    const std::vector<VideoShareUtils::SaveResult> results = save.Result();
    ASSERT_EQ(results.size(), 4u);
    const fs::path album = root_ / "Videos" / "Jolly Hop";
    EXPECT_TRUE(results[0].success);
    EXPECT_EQ(results[0].path, (album / "highlight_a_720p.mp4").string());
    EXPECT_TRUE(results[1].success);
    EXPECT_FALSE(results[2].success) << "the video that is gone";
    EXPECT_TRUE(results[3].success);
    EXPECT_EQ(ReadAll(album / "highlight_a_720p.mp4"), ReadAll(highlight));
    EXPECT_EQ(ReadAll(album / "game_a_720p.mp4"), ReadAll(gameA));
    // The repeated id becomes a second file with a number in its name instead of replacing the
    // first. Which of the two results received which name is not checked; both files must match
    // the source.
    EXPECT_EQ(ReadAll(album / "game_a_720p (1).mp4"), ReadAll(gameA));
    // The counts come from the lists, not from the successes: three mini games are reported
    // although one was not found, and 3 + 1 gives the total of 4.
    EXPECT_EQ(InfoLines("All 3 mini game videos are saved.").size(), 1u);
    EXPECT_EQ(InfoLines("All 1 meta game videos are saved.").size(), 1u);
    EXPECT_EQ(InfoLines("All 4 game videos are saved.").size(), 1u);
    EXPECT_EQ(log_.Count(engine::LogLevel::Error, "Error! Unable to get video path for session game_gone."), 1);
}

// A save that fails with an error fails the list's save and the whole save; the others still run.
TEST_F(MatchVideoRegistry, AFailingSaveFailsTheListAndSkipsItsLogLine) {
    Video("game_a", Location::Temp, 10);
    // The space makes this id one whose save ends with an error, unlike a missing video, which
    // ends with an unsuccessful result. It comes first, so the good id after it shows that its
    // save was still started.
    MetaGameVideoManager::AddMiniGameVideo("bad id");
    MetaGameVideoManager::AddMiniGameVideo("game_a");
    engine::Task<std::vector<VideoShareUtils::SaveResult>> save = MetaGameVideoManager::SaveAllVideos();
    Await(save);
    EXPECT_TRUE(save.IsFaulted());
    EXPECT_TRUE(fs::exists(root_ / "Videos" / "Jolly Hop" / "game_a_720p.mp4"));
    EXPECT_TRUE(InfoLines("All 2 mini game videos are saved.").empty());
    EXPECT_TRUE(InfoLines("All 2 game videos are saved.").empty());
    // The highlight list is empty and does not share the failure, so its own line still appears
    // while the mini game line and the total are skipped.
    EXPECT_EQ(InfoLines("All 0 meta game videos are saved.").size(), 1u);
}

}  // namespace
}  // namespace Fizzmoor::Common
