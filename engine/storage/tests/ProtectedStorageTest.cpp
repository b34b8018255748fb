/*
 * Checks ProtectedStorage over both places it can keep secrets: an owner-only JSON file when no
 * Secret Service can be reached, and the desktop's Secret Service on a private bus. Several stores
 * are opened over one path, so a second store plays the part of a later start and must see what
 * the first one wrote. Results are compared with the file on disk and with the captured log, where
 * expected notices must appear an exact number of times and secret text not at all.
 */
#include "engine/storage/ProtectedStorage.h"

#include "engine/storage/AtomicFile.h"
#include "engine/storage/SecretService.h"
#include "engine/storage/StorageException.h"
#include "engine/storage/tests/LogCapture.h"
#include "engine/storage/tests/PrivateSecretService.h"
#include "engine/storage/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>

namespace engine {
namespace {

using testing_support::LogCapture;
using testing_support::PrivateSecretService;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// The mask drops the file type bits, so a regular file's 0100600 gives 0600. A failed stat records
// a test failure but still returns, and the zeroed struct then gives 0.
mode_t ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 0777;
}

// No session bus to reach, as on a headless machine.
struct NoSecretService {
    // The address names a socket that does not exist, so connecting fails instead of reaching the
    // developer's own bus. D-Bus can also find a bus through the X11 display, so unsetting DISPLAY
    // closes that route.
    ScopedEnvironment bus{"DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/nonexistent/jh-no-bus")};
    ScopedEnvironment display{"DISPLAY", std::nullopt};
};

// Recognises set-aside copies by the ".corrupt-" part anywhere in the name. The order is the
// directory's own and unspecified, so take an entry by index only after checking the count.
std::vector<std::filesystem::path> AsideFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) aside.push_back(entry.path());
    }
    return aside;
}

TEST(ProtectedStorageTest, WithoutASecretServiceKeepsOneSecretPerNameInAnOwnerOnlyFile) {
    // Declared first so that it is destroyed last: the environment stays headless until the stores
    // are gone.
    NoSecretService headless;
    TempFolder folder;
    LogCapture log;
    // The mask belongs to the whole process. The block below uses EXPECT, not ASSERT, so a failed
    // check still goes on to the line that restores it.
    mode_t oldMask = ::umask(0);  // even a permissive umask must not widen the file
    {
        ProtectedStorage storage(folder / "protected.json");
        EXPECT_EQ(storage.Get("sessionToken"), std::nullopt);
        storage.Put("sessionToken", "r:secret-token-1");
        storage.Put("other", "x");
        storage.Put("sessionToken", "r:secret-token-2");
        EXPECT_FALSE(storage.UsesSecretService());
        EXPECT_EQ(ModeOf(storage.FilePath()), 0600u);
        // A second store while the first is still open: it finds the token only if Put has reached
        // the file by the time it returns. Its Delete must in turn show in the first store, which
        // therefore may not answer from a stale copy.
        ProtectedStorage reader(folder / "protected.json");
        EXPECT_EQ(reader.Get("sessionToken"), "r:secret-token-2");
        reader.Delete("sessionToken");
        reader.Delete("never stored");
        EXPECT_EQ(storage.Get("sessionToken"), std::nullopt);
        EXPECT_EQ(storage.Get("other"), "x");
        // Checked again because the delete rewrites the file, and a rewrite could bring a
        // different mode.
        EXPECT_EQ(ModeOf(storage.FilePath()), 0600u);
    }
    ::umask(oldMask);
    EXPECT_TRUE(log.Matching("secret-token").empty());
    // Once per store: which store holds the secrets.
    EXPECT_EQ(log.Matching("ProtectedStorage: no Secret Service answers").size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(log.Matching("secrets are kept in '" + (folder / "protected.json").string() + "', readable by this user alone").size(), 2u);
}

// Damaged files of every kind are set aside once, keeping their bytes; the next start finds the
// secret written after them.
TEST(ProtectedStorageTest, ADamagedFileIsSetAsideOnceAndTheNewSecretSurvivesTheNextStart) {
    NoSecretService headless;
    // One text is cut off inside a string; others are valid JSON whose top level is not an object.
    // The recognisable token in some of them lets the log check below show that damaged content is
    // not quoted.
    const char* damaged[] = {"{\"sessionToken\": \"r:leaked-if-quoted", "[\"r:leaked-if-quoted\"]", "5", "null", "",
                             "\"r:leaked-if-quoted\""};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        TempFolder folder;
        auto file = folder / "protected.json";
        AtomicFile::WriteAll(file, text, 0600);
        LogCapture log;
        {
            ProtectedStorage storage(file);
            // Damage must give no value rather than an exception, and the Put after it must be
            // able to start a new file.
            EXPECT_EQ(storage.Get("sessionToken"), std::nullopt);
            storage.Put("sessionToken", "r:new-token");
        }
        auto aside = AsideFiles(folder.path());
        // ASSERT, because aside[0] below needs an entry to exist.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(AtomicFile::ReadAll(aside[0]), std::string(text));
        // The searched text runs from the quote closing one path to the quote opening the next, so
        // it matches whatever the temporary folder is called.
        ASSERT_EQ(log.Matching("' cannot be read (it is not a JSON object); set aside as '").size(), 1u);
        EXPECT_TRUE(log.Matching("leaked-if-quoted").empty());

        // The replacement file must be readable by a fresh store, which then has nothing to set
        // aside: the count stays at one.
        ProtectedStorage nextStart(file);
        EXPECT_EQ(nextStart.Get("sessionToken"), "r:new-token");
        EXPECT_EQ(AsideFiles(folder.path()).size(), 1u) << "set aside once";
        EXPECT_EQ(ModeOf(file), 0600u);
    }
}

// The desktop's store, on a private session bus with a keyring daemon of the test's own.
class ProtectedStorageSecretServiceTest : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running, so the body may rely on a running service.
    // The reason goes into the skip message.
    void SetUp() override {
        std::string whyNot;
        service = PrivateSecretService::Start(whyNot);
        if (!service) GTEST_SKIP() << "no private Secret Service: " << whyNot;
        std::cout << "[ NOTE     ] a private Secret Service (gnome-keyring on its own session bus) runs\n";
    }
    // Owned by the fixture, so the service outlives the stores that are local to the test body.
    std::unique_ptr<PrivateSecretService> service;
};

// One test body: the process's session-bus connection does not outlive its private bus.
TEST_F(ProtectedStorageSecretServiceTest, SecretsLiveInTheServiceAndATokenInTheFileMovesThereAtTheNextStart) {
    TempFolder folder;
    auto file = folder / "protected.json";
    // An earlier run without the service kept the token in the file (as the headless test above
    // shows it does).
    AtomicFile::WriteAll(file, R"({"ParseSessionToken":"r:token-from-the-file"})", 0600);
    LogCapture log;
    {
        ProtectedStorage nextStart(file);
        // The move is checked from three sides: the store still answers, the file is gone, and the
        // service itself holds the token.
        EXPECT_EQ(nextStart.Get("ParseSessionToken"), "r:token-from-the-file");
        EXPECT_TRUE(nextStart.UsesSecretService());
        EXPECT_FALSE(std::filesystem::exists(file)) << "the file goes once its secrets moved";
        // The service is asked directly, with the file's path and the name together as the key.
        // That pair is what keeps equal names in stores of different files apart.
        EXPECT_EQ(SecretService::Get(file.string(), "ParseSessionToken"), "r:token-from-the-file");
        EXPECT_EQ(log.Matching("are kept in the desktop's Secret Service (1 moved there from the file)").size(), 1u)
            << ::testing::PrintToString(log.Lines());
    }

    ProtectedStorage storage(file);
    storage.Put("sessionToken", "r:secret-token-1");
    storage.Put("sessionToken", "r:secret-token-2");
    storage.Put("other", "x");
    EXPECT_FALSE(std::filesystem::exists(file)) << "no file is written while the service answers";
    EXPECT_EQ(SecretService::Get(file.string(), "sessionToken"), "r:secret-token-2");
    // Another store over the same file (a later start) reads the same secrets; a store of another
    // file sees none of them.
    ProtectedStorage laterStart(file);
    EXPECT_EQ(laterStart.Get("sessionToken"), "r:secret-token-2");
    EXPECT_EQ(laterStart.Get("ParseSessionToken"), "r:token-from-the-file");
    ProtectedStorage other(folder / "elsewhere.json");
    EXPECT_EQ(other.Get("sessionToken"), std::nullopt);
    // Removed through one store and looked up through the other, so neither may keep a copy of its
    // own.
    laterStart.Delete("sessionToken");
    laterStart.Delete("never stored");
    EXPECT_EQ(storage.Get("sessionToken"), std::nullopt);
    EXPECT_EQ(storage.Get("other"), "x");
    // Must also remove the token that came from the file, not only what this store put there.
    storage.DeleteAll();
    EXPECT_EQ(laterStart.Get("other"), std::nullopt);
    EXPECT_EQ(laterStart.Get("ParseSessionToken"), std::nullopt);

    EXPECT_TRUE(log.Matching("secret-token").empty());
    EXPECT_TRUE(log.Matching("token-from-the-file").empty());
    // Three stores were opened over this file: nextStart, storage and laterStart. The path in the
    // searched text leaves out the store of elsewhere.json.
    EXPECT_EQ(log.Matching("secrets of '" + file.string() + "' are kept in the desktop's Secret Service").size(), 3u)
        << ::testing::PrintToString(log.Lines());
}

}  // namespace
}  // namespace engine
