/*
 * Checks the folder gallery against real files in a scratch folder: finding the videos folder,
 * saving under free names, failing without leftovers and reading free space. Most saves go through
 * the fixture's Save helper, which records what the completion received, and Names then lists what
 * lies in the album. The tests read results as soon as the call returns, so they depend on the
 * copy running inline, as it does without a worker pool. Environment variables and process limits
 * are changed only where they can be put back or die with a child.
 */
#include "engine/testing/LogCapture.h"
#include "platform/sharing/FolderGallery.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates missing parent folders first. The temporary stream closes at the end of its statement,
// so the bytes are in the file before the caller goes on.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lists hidden entries too, so a leftover temporary file would show. A missing folder gives an
// empty set and not an exception, which lets callers check "nothing was saved" without knowing
// whether the album was created.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) names.insert(entry.path().filename().string());
    return names;
}

// Bytes that are not all alike, so a copy that shuffles or truncates shows.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    // The i / 7 term stretches the pattern's period from 256 to 896 bytes, so blocks of 4096 that
    // change places no longer match. For example i = 7 gives 917 + 1 = 918, whose low byte is 150.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return bytes;
}

// Gives each test its own scratch folder and a log capture, and removes the folder afterwards.
class FolderGalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs running side by side out of each
        // other's files.
        root_ = fs::temp_directory_path() / ("jh-gallery-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // The error_code overloads keep a cleanup problem from throwing out of the teardown.
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }

    // Counting the calls, and not just noting one, lets a test catch a completion that runs twice
    // or not at all.
    struct Saved {
        IGalleryService::Permission permission;
        int calls = 0;
        bool success = false;
        std::optional<std::string> path;
    };
    // The callback writes to the local result by reference, so it must have run before this
    // returns; that holds because the copy runs inline here.
    static Saved Save(FolderGallery& gallery, const fs::path& source, const std::string& album, const std::string& name) {
        Saved saved{};
        saved.permission = gallery.SaveVideoToGallery(source.string(), album, name,
                                                      [&](bool success, std::optional<std::string> path) {
                                                          ++saved.calls;
                                                          saved.success = success;
                                                          saved.path = path;
                                                      });
        return saved;
    }

    fs::path root_;
    engine::testing::LogCapture log_;
};

TEST(FolderGalleryVideosDir, ReadsTheUserDirsEntry) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::string> expected;
    };
    // The rows fix the syntax: spaces around the entry and a carriage return at its end are
    // accepted, while the quotes and an absolute or $HOME path are required. With home /home/ann,
    // "$HOME/Filme" becomes /home/ann/Filme.
    const Case cases[] = {
        {"home relative", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n", "/home/ann/Filme"},
        {"absolute", "  XDG_VIDEOS_DIR=\"/media/videos\"  \n", "/media/videos"},
        {"home itself", "XDG_VIDEOS_DIR=\"$HOME\"\n", "/home/ann"},
        {"commented out", "# XDG_VIDEOS_DIR=\"$HOME/Old\"\n", std::nullopt},
        {"missing", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
        {"unquoted", "XDG_VIDEOS_DIR=$HOME/Videos\n", std::nullopt},
        {"relative", "XDG_VIDEOS_DIR=\"Videos\"\n", std::nullopt},
        {"windows line ends", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\r\n", "/home/ann/Videos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<fs::path> parsed = FolderGallery::ParseVideosDir(c.text, "/home/ann");
        // Stops the test on a mismatch, so the expected value below is dereferenced only when
        // there is one.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->string(), *c.expected);
        }
    }
}

// The desktop's folder comes from the user's xdg-user-dirs file, else ~/Videos.
TEST_F(FolderGalleryTest, DesktopVideosFolderFollowsTheEnvironment) {
    const char* savedHome = std::getenv("HOME");
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may invalidate the pointers getenv returned. The
    // config value is optional so that an unset variable can be unset again, not left empty.
    const std::string home = savedHome ? savedHome : "";
    const std::optional<std::string> config = savedConfig ? std::optional<std::string>(savedConfig) : std::nullopt;
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // No user-dirs.dirs exists yet, so this is the fallback; the next check reads the file written
    // in between.
    EXPECT_EQ(FolderGallery::DesktopVideosFolder(), root_ / "home" / "Videos");
    WriteFile(root_ / "config" / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n");
    EXPECT_EQ(FolderGallery::DesktopVideosFolder(), root_ / "home" / "Vidéos");
    setenv("HOME", home.c_str(), 1);
    if (config) setenv("XDG_CONFIG_HOME", config->c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

// A save lands byte for byte in the album; a second save of the same name gets a free variant and
// leaves the first untouched; no temporary file stays behind.
TEST_F(FolderGalleryTest, SavesAtomicCopiesUnderFreeNames) {
    // 3145745 bytes: large enough to need many blocks, with 17 bytes over so that the last one is
    // short.
    const std::string bytes = Pattern(3 * 1024 * 1024 + 17);
    WriteFile(root_ / "session" / "local_abc_720p.mp4", bytes);
    WriteFile(root_ / "session" / "other_720p.mp4", "other");
    FolderGallery gallery(root_ / "Videos");

    const Saved first = Save(gallery, root_ / "session" / "local_abc_720p.mp4", "Jolly Hop", "local_abc_720p.mp4");
    EXPECT_EQ(first.permission, IGalleryService::Permission::Granted);
    ASSERT_EQ(first.calls, 1);
    ASSERT_TRUE(first.success);
    EXPECT_EQ(*first.path, (root_ / "Videos" / "Jolly Hop" / "local_abc_720p.mp4").string());
    EXPECT_EQ(ReadAll(*first.path), bytes);

    // Different content under the same source name tells the two copies apart.
    WriteFile(root_ / "session" / "local_abc_720p.mp4", "second take");
    const Saved second = Save(gallery, root_ / "session" / "local_abc_720p.mp4", "Jolly Hop", "local_abc_720p.mp4");
    ASSERT_TRUE(second.success);
    EXPECT_EQ(*second.path, (root_ / "Videos" / "Jolly Hop" / "local_abc_720p (1).mp4").string());
    EXPECT_EQ(ReadAll(*second.path), "second take");
    EXPECT_EQ(ReadAll(*first.path), bytes) << "an existing file is never replaced";
    EXPECT_TRUE(Save(gallery, root_ / "session" / "other_720p.mp4", "Jolly Hop", "other_720p.mp4").success);

    // Comparing the whole set also proves that no hidden temporary file remains.
    EXPECT_EQ(Names(root_ / "Videos" / "Jolly Hop"),
              (std::set<std::string>{"local_abc_720p.mp4", "local_abc_720p (1).mp4", "other_720p.mp4"}));
}

// Bad input ends the save with a logged failure and nothing under a final name.
TEST_F(FolderGalleryTest, FailedSavesAreReportedAndLeaveNothing) {
    WriteFile(root_ / "session" / "a_720p.mp4", "video");
    // A regular file in the parent's place makes creating the folder fail for root as well, unlike
    // the read-only folder below.
    WriteFile(root_ / "blocked", "a file where the videos folder should be");
    fs::create_directories(root_ / "locked");
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* name;
        fs::path videos;
        fs::path source;
        std::string album;
        std::string file;
    };
    const fs::path source = root_ / "session" / "a_720p.mp4";
    const Case cases[] = {
        {"source gone", root_ / "V1", root_ / "session" / "gone_720p.mp4", "Jolly Hop", "gone_720p.mp4"},
        {"videos folder cannot be made", root_ / "blocked" / "Videos", source, "Jolly Hop", "a_720p.mp4"},
        {"videos folder not writable", root_ / "locked", source, "Jolly Hop", "a_720p.mp4"},
        {"file name with a folder", root_ / "V2", source, "Jolly Hop", "../a_720p.mp4"},
        {"empty file name", root_ / "V3", source, "Jolly Hop", ""},
        {"album climbing out", root_ / "V4", source, "..", "a_720p.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.videos == root_ / "locked" && ::geteuid() == 0) continue;  // root writes into read-only folders
        log_.Clear();
        FolderGallery gallery(c.videos);
        const Saved saved = Save(gallery, c.source, c.album, c.file);
        EXPECT_EQ(saved.calls, 1);
        EXPECT_FALSE(saved.success);
        EXPECT_FALSE(saved.path);
        EXPECT_EQ(log_.Count(engine::LogLevel::Error, "Gallery: could not save "), 1);
        EXPECT_TRUE(Names(c.videos / "Jolly Hop").empty());
    }
    // From V2/Jolly Hop the name "../a_720p.mp4" would land in V2 itself. V2 must be absent or
    // empty, so the name has to be refused even before the album folder is made.
    EXPECT_TRUE(Names(root_).count("V2") == 0 || Names(root_ / "V2").empty()) << "nothing escaped the album";
}

// The disk fills in the middle of the copy (a file-size limit in a child process): the save
// fails and leaves neither the final name nor the temporary file.
TEST_F(FolderGalleryTest, ADiskThatFillsDuringTheCopyLeavesNoFile) {
    WriteFile(root_ / "big_720p.mp4", Pattern(4 * 1024 * 1024));
    const fs::path folder = root_ / "Videos" / "Jolly Hop";
    // The size limit is set in a child, so the test program itself can go on writing files. The
    // child calls CopyInto directly because it works on the calling thread, the only one that
    // exists after a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process at the limit. Ignored, it lets the write fail
        // with an error that the copy can handle, here after 1 MiB of 4.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024 * 1024, 1024 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const FolderGallery::CopyResult result = FolderGallery::CopyInto(root_ / "big_720p.mp4", folder, "big_720p.mp4");
        // Leaves without running destructors or the rest of the test program, which belong to the
        // parent. The exit code carries the verdict: 0 is the expected write error.
        _exit(result.path ? 2 : (result.error.find("cannot write") != std::string::npos ? 0 : 3));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: reported saved, 3: failed for another cause";
    EXPECT_TRUE(Names(folder).empty());
}

TEST_F(FolderGalleryTest, FreeSpaceIsReadWhereTheVideosWillGo) {
    // None of these three folders exists, so the lookup has to climb to the scratch folder, the
    // same one the second gallery reads directly.
    FolderGallery missing(root_ / "not" / "yet" / "Videos");
    FolderGallery existing(root_);
    const std::optional<int64_t> notYet = missing.AvailableBytes();
    const std::optional<int64_t> here = existing.AvailableBytes();
    ASSERT_TRUE(notYet && here);
    EXPECT_GT(*here, 0);
    // Same file system; other programs may write in between.
    EXPECT_NEAR(static_cast<double>(*notYet), static_cast<double>(*here), 1024.0 * 1024 * 1024);
}

}  // namespace
}  // namespace platform
