/*
 * Checks that AtomicFile replaces a file as a whole, keeps the old target when that fails, and
 * tells a missing file from an unreadable one. Each test works in its own scratch folder. Counting
 * that folder's entries shows whether a temporary file was left beside the target.
 */
#include "engine/storage/AtomicFile.h"

#include "engine/storage/StorageException.h"
#include "engine/storage/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace engine {
namespace {

using testing_support::TempFolder;

// Counts direct children only, so a nested folder adds one however much it holds.
size_t EntryCount(const std::filesystem::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(AtomicFileTest, ReplacesTheWholeFileWithTheGivenModeAndLeavesNoTemporary) {
    TempFolder folder;
    auto file = folder / "data.json";
    // The longer text comes first so that an overwrite in place without truncation would leave its
    // tail behind "second".
    AtomicFile::WriteAll(file, "first version, longer than the second");
    AtomicFile::WriteAll(file, "second", 0600);
    EXPECT_EQ(AtomicFile::ReadAll(file), "second");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions to compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(EntryCount(folder.path()), 1u);
}

TEST(AtomicFileTest, AFailedReplaceKeepsTheOldFile) {
    TempFolder folder;
    auto target = folder / "target";
    // A non-empty folder cannot be replaced by a file.
    std::filesystem::create_directories(target / "inside");
    EXPECT_THROW(AtomicFile::WriteAll(target, "data"), StorageException);
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(EntryCount(folder.path()), 1u) << "the temporary file is removed";
}

TEST(AtomicFileTest, ReadsMissingAsNoneAndUnreadableAsAnError) {
    TempFolder folder;
    EXPECT_EQ(AtomicFile::ReadAll(folder / "missing"), std::nullopt);
    std::filesystem::create_directories(folder / "folder");
    // A folder exists but has no bytes to read, so it must throw and not pass for a missing file.
    EXPECT_THROW(AtomicFile::ReadAll(folder / "folder"), StorageException);
}

}  // namespace
}  // namespace engine
