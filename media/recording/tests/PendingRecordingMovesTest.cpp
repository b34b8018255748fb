/*
 * Runs finished recordings through the move to their destination, the keeping of those whose move
 * failed and the later retry, all on real files. Each test gets its own folder tree, with the
 * finished files in one subfolder that RetryAll scans. The tests compare contents as well as
 * names, because a recording must arrive whole or stay where it was.
 */
#include "media/recording/PendingRecordingMoves.h"

#include "engine/testing/LogCapture.h"
#include "engine/testing/SmallDisk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;

class PendingRecordingMovesTest : public ::testing::Test {
protected:
    PendingRecordingMovesTest() {
        // The process id keeps test processes running at the same time out of each other's
        // folders; the remove_all below clears what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / ("jh_pendingmoves_" + std::to_string(::getpid()));
        writers = root / "data";
        fs::remove_all(root);
        fs::create_directories(writers);
    }
    ~PendingRecordingMovesTest() override { fs::remove_all(root); }

    fs::path Finished(const std::string& name, size_t size) {
        std::string content(size, '\0');
        // 7 and 251 share no factor, so the bytes repeat only after 251 positions (0, 7, 14 ...
        // and 1 at index 36). A shortened or shifted copy therefore differs from the original,
        // which a file of equal bytes would not show.
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 % 251);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its path is returned.
        std::ofstream(writers / name, std::ios::binary) << content;
        return writers / name;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no fixed order; sorting makes them comparable with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    fs::path writers;
    engine::testing::LogCapture log;
};

TEST_F(PendingRecordingMovesTest, AMoveNeverReplacesAFileAndMakesItsFolder) {
    const fs::path finished = Finished("recording_1.mp4", 1000);
    const std::string content = Read(finished);
    PendingRecordingMoves::Move(finished, root / "Sessions" / "a_720p.mp4");
    EXPECT_EQ(Read(root / "Sessions" / "a_720p.mp4"), content);
    EXPECT_FALSE(fs::exists(finished));

    // 10 bytes against the 1000 already in place, so a replaced file would show in the content
    // check below.
    const fs::path second = Finished("recording_2.mp4", 10);
    EXPECT_THROW(PendingRecordingMoves::Move(second, root / "Sessions" / "a_720p.mp4"), std::runtime_error);
    EXPECT_EQ(Read(root / "Sessions" / "a_720p.mp4"), content);
    EXPECT_TRUE(fs::exists(second));
}

// The stop's fall-back: the finished file is kept under a name no writer clean-up takes, and the
// next retry moves it once its destination can be made; until then it stays.
TEST_F(PendingRecordingMovesTest, AKeptRecordingWaitsForItsDestination) {
    const fs::path finished = Finished("recording_2031_01_01_10_00_00_000.mp4", 5000);
    const std::string content = Read(finished);
    // A plain file under the folder's name makes creating the folder fail, and removing it later
    // is enough to let the retry through.
    std::ofstream(root / "blocked") << "a file where the folder should be";
    const fs::path destination = root / "blocked" / "s_720p.mp4";
    EXPECT_THROW(PendingRecordingMoves::Move(finished, destination), std::runtime_error);

    auto kept = PendingRecordingMoves::Keep(finished, destination, "the folder cannot be made");
    ASSERT_TRUE(kept);
    // Keeping leaves two files: the renamed recording and a record beside it with ".move" added,
    // which holds the destination.
    EXPECT_EQ(Names(writers), (std::vector<std::string>{"recording_2031_01_01_10_00_00_000.pending.mp4",
                                                        "recording_2031_01_01_10_00_00_000.pending.mp4.move"}));
    EXPECT_TRUE(PendingRecordingMoves::IsPendingFileName(kept->filename().string()));
    EXPECT_EQ(log.Count("it is kept at " + kept->string()), 1);

    // The result counts finished moves, so a retry that is still blocked gives 0 and must leave
    // both files for the next one.
    EXPECT_EQ(PendingRecordingMoves::RetryAll(writers), 0);
    EXPECT_EQ(Read(*kept), content);
    fs::remove(root / "blocked");
    EXPECT_EQ(PendingRecordingMoves::RetryAll(writers), 1);
    EXPECT_EQ(Read(destination), content);
    EXPECT_TRUE(Names(writers).empty());
    EXPECT_EQ(PendingRecordingMoves::RetryAll(writers), 0) << "nothing is moved twice";
}

// A retry cut short after placing the file (both names on one file) only drops the old name; a
// record whose recording is gone is dropped.
TEST_F(PendingRecordingMovesTest, HalfDoneAndOrphanedRecordsAreTidied) {
    const fs::path kept = Finished("recording_3.pending.mp4", 100);
    std::ofstream(writers / "recording_3.pending.mp4.move") << (root / "s_720p.mp4").string();
    // A hard link gives one file two names, the state left when the destination was placed but the
    // old name not yet removed.
    fs::create_hard_link(kept, root / "s_720p.mp4");
    // This record has no recording_4.pending.mp4 beside it.
    std::ofstream(writers / "recording_4.pending.mp4.move") << (root / "t_720p.mp4").string();
    // Two records are tidied but the count is 1: the orphan does not count as a move.
    EXPECT_EQ(PendingRecordingMoves::RetryAll(writers), 1);
    EXPECT_TRUE(Names(writers).empty());
    EXPECT_EQ(fs::file_size(root / "s_720p.mp4"), 100u);
}

// A destination on a full disk of its own: the copy across file systems fails, the message says
// the disk is full, nothing torn is left there, and the recording arrives once space is freed.
TEST_F(PendingRecordingMovesTest, AFullDestinationDiskKeepsTheRecordingUntilSpaceIsFreed) {
    std::string whyNot;
    auto disk = engine::testing::SmallDisk::Mount(1 << 20, whyNot);
    if (!disk) GTEST_SKIP() << "no small disk: " << whyNot << " (the keep-and-retry path is covered above)";
    const fs::path destination = disk->folder() / "Sessions" / "full_720p.mp4";
    // Made before the disk is filled, so the failure comes from copying the recording and not from
    // making the folder; the listing below also needs the folder to exist.
    fs::create_directories(destination.parent_path());
    disk->Fill();
    const fs::path finished = Finished("recording_5.mp4", 300 * 1024);
    const std::string content = Read(finished);
    // Stays empty if Move does not throw, and the search for the text below then fails the test.
    std::string message;
    try {
        PendingRecordingMoves::Move(finished, destination);
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    EXPECT_NE(message.find("the disk holding " + destination.parent_path().string() + " is full"), std::string::npos)
        << message;
    EXPECT_TRUE(Names(destination.parent_path()).empty()) << "no torn or temporary file on the full disk";
    ASSERT_TRUE(PendingRecordingMoves::Keep(finished, destination, message));

    // The disk is still full here, so this failed attempt must not cost the recording or its
    // record.
    EXPECT_EQ(PendingRecordingMoves::RetryAll(writers), 0);
    disk->Free();
    EXPECT_EQ(PendingRecordingMoves::RetryAll(writers), 1);
    EXPECT_EQ(Read(destination), content);
    EXPECT_TRUE(Names(writers).empty());
}

}  // namespace
}  // namespace Fizzmoor::Common
