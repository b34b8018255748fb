/*
 * Checks that data written by another process survives when that process ends without closing its
 * store or is killed in the middle of writing. Each test spawns the helper program in one of its
 * modes, waits for it or kills it, and then opens the same file here. In the kill tests the helper
 * sends one byte through a pipe after each finished round, so the bytes received tell how many
 * rounds must be found on disk.
 */
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"

#include "engine/storage/tests/LogCapture.h"
#include "engine/storage/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace engine {
namespace {

using testing_support::LogCapture;
using testing_support::TempFolder;

// The helper binary of this folder's tests, built next to this one; see StorageTestChild.cpp.
std::string ChildProgram() {
    // Resolved from the running binary, so it does not depend on the working directory or on how
    // the tests were called.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / JH_STORAGE_TEST_CHILD).string();
}

// Owns one spawned process. pid_ is positive while there is a child to reap and -1 otherwise, so a
// test that returns early on a failed ASSERT leaves no child running. Kill only sends the signal
// and must come before Wait, which collects the status and gives up the pid.
class Child {
public:
    explicit Child(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        std::string program = ChildProgram();
        argv.push_back(program.data());
        // argv holds pointers into these strings, so the vector is complete before any pointer is
        // taken and stays alive until the spawn returns.
        std::vector<std::string> copies = arguments;
        for (auto& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Left empty: the child then inherits the descriptors that are not close-on-exec, under
        // the same numbers.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int error = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns its error instead of setting errno, and after a failure the pid
        // cannot be relied on.
        if (error != 0) pid_ = -1;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    bool Started() const { return pid_ > 0; }
    void Kill() { ::kill(pid_, SIGKILL); }
    // The raw wait status.
    int Wait() {
        // With no child the result is 0, which reads like a normal exit with code 0, so tests
        // check Started first.
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

// A pipe whose write end the child inherits (no close-on-exec).
struct AcknowledgePipe {
    int fds[2] = {-1, -1};
    AcknowledgePipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~AcknowledgePipe() {
        for (int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
    }
    // Must follow the spawn, or the child would have no write end to inherit. It must precede
    // Await: while this process holds a write end too, a dead child never shows as end of file and
    // the read would block for ever.
    void CloseWriteEnd() {
        ::close(fds[1]);
        // Keeps the destructor from closing the same number twice.
        fds[1] = -1;
    }
    // Blocks until `count` bytes have come; false when the child ended first.
    bool Await(int count) {
        char buffer[64];
        while (count > 0) {
            // Asks for no more than is still due. With count 20, a read that brings 5 bytes leaves
            // 15 for the next one.
            ssize_t got = ::read(fds[0], buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(count)));
            if (got <= 0) return false;
            count -= static_cast<int>(got);
        }
        return true;
    }
};

TEST(StorageRestartTest, PreferencesWrittenByAnEndedProcessAreReadBack) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite";
    // The helper ends through _Exit, so its store's destructor does not run; the values must have
    // left the process when the setters returned.
    Child child({"prefs-write", file.string()});
    ASSERT_TRUE(child.Started());
    int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    PreferenceStore store(file);
    // The default 1 differs from the stored 0, so a lost value cannot pass.
    EXPECT_EQ(store.GetInt("saveSession", 1), 0);
    EXPECT_EQ(store.GetFloat("playerSeed"), 0.25f);
    EXPECT_EQ(store.GetString("ParseCurrentUser"), "{\"objectId\":\"u1\"}");
}

TEST(StorageRestartTest, SaveFileKeysWrittenByAnEndedProcessAreReadBack) {
    TempFolder folder;
    auto file = folder / "SaveFile.json";
    Child child({"save-write", file.string()});
    ASSERT_TRUE(child.Started());
    int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    SaveFileStore store(file);
    EXPECT_EQ(store.Load("kTimesCompletedMetagame", 0), 12);
    EXPECT_TRUE(store.Load("kHasShownTVOnboarding", false));
    EXPECT_EQ((store.Load("kPlayedStandaloneMiniGameDict", std::map<std::string, bool>{})),
              (std::map<std::string, bool>{{"7", true}}));
}

TEST(StorageRestartTest, AKilledSaveFileWriterLeavesAWholeFile) {
    TempFolder folder;
    auto file = folder / "SaveFile.json";
    constexpr int kAcknowledged = 4;
    AcknowledgePipe pipe;
    Child child({"save-loop", file.string(), std::to_string(pipe.fds[1])});
    ASSERT_TRUE(child.Started());
    pipe.CloseWriteEnd();
    ASSERT_TRUE(pipe.Await(kAcknowledged));
    // The child is inside its next write (a 1 MB file) when the kill lands.
    child.Kill();
    int status = child.Wait();
    // The helper's loop has no normal end. An exit code here would mean it stopped by itself, for
    // example with 3 when it could not acknowledge.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    SaveFileStore store(file);
    nlohmann::json record;
    ASSERT_NO_THROW(record = store.Load("record", nlohmann::json()));
    int n = record.at("n").get<int>();
    std::string blob = record.at("blob").get<std::string>();
    // Rounds count from 0, so four bytes stand for n = 0 to 3 and the file must hold at least 3.
    // It may hold more, since the child keeps saving until the signal arrives.
    EXPECT_GE(n, kAcknowledged - 1) << "an acknowledged save is never lost";
    // Size and letter both follow from n as in the helper's Blob, so a mix of two saves would
    // show. For n = 3 that is 1048576 + 3000 = 1051576 bytes, all 'd'.
    EXPECT_EQ(blob.size(), (1u << 20) + static_cast<size_t>(n % 97) * 1000);
    EXPECT_EQ(blob.find_first_not_of(static_cast<char>('a' + n % 26)), std::string::npos);

    // The next write clears what the killed writer left behind.
    store.Save("record", nlohmann::json{{"n", -1}});
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"SaveFile.json"});
}

TEST(StorageRestartTest, AKilledPreferenceWriterLeavesAReadableStoreWithEveryAcknowledgedValue) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite";
    constexpr int kAcknowledged = 20;
    AcknowledgePipe pipe;
    Child child({"prefs-loop", file.string(), std::to_string(pipe.fds[1])});
    ASSERT_TRUE(child.Started());
    pipe.CloseWriteEnd();
    ASSERT_TRUE(pipe.Await(kAcknowledged));
    child.Kill();
    child.Wait();

    // Created before the store, so that it also catches what opening the file after a kill would
    // log.
    LogCapture log;
    PreferenceStore store(file);
    int counter = store.GetInt("counter", -1);
    EXPECT_GE(counter, kAcknowledged - 1);
    // Counter and blob are separate writes, and the kill may land between them. The blob is
    // therefore checked only for being one repeated letter, not against the counter.
    std::string blob = store.GetString("blob");
    ASSERT_FALSE(blob.empty());
    EXPECT_EQ(blob.find_first_not_of(blob[0]), std::string::npos);
    EXPECT_TRUE(log.Matching("PreferenceStore").empty()) << ::testing::PrintToString(log.Lines());
}

}  // namespace
}  // namespace engine
