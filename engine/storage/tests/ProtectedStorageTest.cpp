#include "engine/storage/ProtectedStorage.h"

#include "engine/storage/AtomicFile.h"
#include "engine/storage/StorageException.h"
#include "engine/storage/tests/LogCapture.h"
#include "engine/storage/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace engine {
namespace {

using testing_support::LogCapture;
using testing_support::TempFolder;

mode_t ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 0777;
}

TEST(ProtectedStorageTest, KeepsOneSecretPerNameInAnOwnerOnlyFile) {
    TempFolder folder;
    LogCapture log;
    mode_t oldMask = ::umask(0);  // even a permissive umask must not widen the file
    {
        ProtectedStorage storage(folder / "protected.json");
        EXPECT_EQ(storage.Get("sessionToken"), std::nullopt);
        storage.Put("sessionToken", "r:secret-token-1");
        storage.Put("other", "x");
        storage.Put("sessionToken", "r:secret-token-2");
        EXPECT_EQ(ModeOf(storage.FilePath()), 0600u);
        ProtectedStorage reader(folder / "protected.json");
        EXPECT_EQ(reader.Get("sessionToken"), "r:secret-token-2");
        reader.Delete("sessionToken");
        reader.Delete("never stored");
        EXPECT_EQ(storage.Get("sessionToken"), std::nullopt);
        EXPECT_EQ(storage.Get("other"), "x");
        EXPECT_EQ(ModeOf(storage.FilePath()), 0600u);
    }
    ::umask(oldMask);
    EXPECT_TRUE(log.Matching("secret-token").empty());
}

TEST(ProtectedStorageTest, ADamagedFileRaisesWithoutQuotingItsContent) {
    TempFolder folder;
    auto file = folder / "protected.json";
    AtomicFile::WriteAll(file, "{\"sessionToken\": \"r:leaked-if-quoted", 0600);
    ProtectedStorage storage(file);
    try {
        storage.Get("sessionToken");
        FAIL() << "expected StorageException";
    } catch (const StorageException& error) {
        EXPECT_EQ(std::string(error.what()).find("leaked-if-quoted"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
    EXPECT_THROW(storage.Put("sessionToken", "new"), StorageException);
    storage.DeleteAll();
    storage.Put("sessionToken", "new");
    EXPECT_EQ(storage.Get("sessionToken"), "new");
}

}  // namespace
}  // namespace engine
