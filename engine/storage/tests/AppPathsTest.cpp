/*
 * Checks how AppPaths picks its folders from environment variables and which of them it creates. A
 * table of folder cases drives the shared lookup order for the data and cache folders, and
 * separate tests cover the creation failure, the assets folder and the pure path helpers.
 * ScopedEnvironment sets or unsets variables for one block, so each step sees just the sources it
 * names, and TempFolder keeps the files apart from real ones.
 */
#include "engine/storage/AppPaths.h"

#include "engine/storage/StorageException.h"
#include "engine/storage/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <unistd.h>

namespace engine {
namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// One folder under test: its trace label, the two variables that can place it, its default
// location below HOME, and the function that resolves it.
struct FolderCase {
    const char* name;
    const char* overrideVariable;
    const char* xdgVariable;
    const char* homeRelative;
    std::filesystem::path (*resolve)();
};

const FolderCase kFolderCases[] = {
    {"persistent", "JH_DATA_DIR", "XDG_DATA_HOME", ".local/share", &AppPaths::PersistentDataPath},
    {"cache", "JH_CACHE_DIR", "XDG_CACHE_HOME", ".cache", &AppPaths::TemporaryCachePath},
};

TEST(AppPathsTest, OverrideThenXdgThenHomeAndTheFolderIsCreated) {
    for (const auto& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        // HOME stays set for the whole case, so the last fallback also lands inside the scratch
        // root.
        ScopedEnvironment home("HOME", (root / "home").string());
        {
            // Both variables are set here to show that the override wins. Its path is two missing
            // levels deep, so the folder check also covers the creation of parents, and no app
            // name is appended to it.
            ScopedEnvironment direct(c.overrideVariable, (root / "direct" / "nested").string());
            ScopedEnvironment xdg(c.xdgVariable, (root / "xdg").string());
            EXPECT_EQ(c.resolve(), root / "direct" / "nested");
            EXPECT_TRUE(std::filesystem::is_directory(root / "direct" / "nested"));
        }
        {
            // With the override unset, the XDG folder is next. It is a base shared by many
            // programs, so the app's own subfolder is expected below it.
            ScopedEnvironment direct(c.overrideVariable, std::nullopt);
            ScopedEnvironment xdg(c.xdgVariable, (root / "xdg").string());
            EXPECT_EQ(c.resolve(), root / "xdg" / "jollyhop");
        }
        {
            ScopedEnvironment direct(c.overrideVariable, std::nullopt);
            // A relative XDG value is ignored, as the XDG rules say.
            ScopedEnvironment xdg(c.xdgVariable, "relative/xdg");
            EXPECT_EQ(c.resolve(), root / "home" / c.homeRelative / "jollyhop");
            EXPECT_TRUE(std::filesystem::is_directory(root / "home" / c.homeRelative / "jollyhop"));
        }
    }
}

// Every test process writes the app's data and cache under a scratch folder of its own, never
// under the user's home, where the player's preferences and sessions are.
TEST(AppPathsTest, ATestProcessKeepsTheAppFoldersInAScratchFolderOfItsOwn) {
    // The process id in the name keeps test processes that run at the same time apart. No variable
    // is changed in this test, so it sees the environment the process was started with.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("jh-test-folders-" + std::to_string(::getpid()));
    for (const auto& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = c.resolve();
        EXPECT_EQ(folder.parent_path(), scratch) << folder;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

TEST(AppPathsTest, AFolderThatCannotBeCreatedRaisesAClearError) {
    TempFolder root;
    // A regular file stands where a parent folder is needed, so creation fails whatever the
    // permissions, even for root.
    std::ofstream(root / "file") << "x";
    ScopedEnvironment direct("JH_DATA_DIR", (root / "file" / "data").string());
    try {
        AppPaths::PersistentDataPath();
        // FAIL returns from the test without throwing, so the handler below does not catch it.
        FAIL() << "expected StorageException";
    } catch (const StorageException& error) {
        EXPECT_NE(std::string(error.what()).find("persistent data"), std::string::npos) << error.what();
    }
}

TEST(AppPathsTest, StreamingAssetsComeFromTheOverrideOrTheSourceFolder) {
    TempFolder root;
    std::filesystem::create_directories(root / "src" / "assets");
    {
        ScopedEnvironment assets("JH_ASSETS_DIR", (root / "installed").string());
        EXPECT_EQ(AppPaths::StreamingAssetsPath(), root / "installed");
        EXPECT_FALSE(std::filesystem::exists(root / "installed")) << "installed content is never created";
    }
    // The override's earlier scope has ended, and it is unset explicitly here so that a value
    // inherited from outside cannot hide the source folder.
    ScopedEnvironment assets("JH_ASSETS_DIR", std::nullopt);
    ScopedEnvironment source("JH_SOURCE_DIR", (root / "src").string());
    EXPECT_EQ(AppPaths::StreamingAssetsPath(), root / "src" / "assets");
}

TEST(AppPathsTest, CombinesAndNamesPaths) {
    EXPECT_EQ(AppPaths::Combine("/data/Sessions", "a.mp4"), "/data/Sessions/a.mp4");
    // An absolute second part replaces the first instead of being appended, as with the path
    // operator / of std::filesystem.
    EXPECT_EQ(AppPaths::Combine("/data", "/abs"), "/abs");
    EXPECT_EQ(AppPaths::GetFileName("/data/Sessions/a_P720.mp4"), "a_P720.mp4");
}

}  // namespace
}  // namespace engine
