/*
 * Checks that preparing the app and running a scene leave the upload queue unmade, and that the
 * first use of the session file store makes it. The queue's generation counter and the upload
 * folder on disk serve as evidence, both before and after that first use.
 */
#include "app/AppStartup.h"

#include "engine/testing/TestEngine.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/upload/UploadManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace app {
namespace {

namespace fs = std::filesystem;
using Fizzmoor::Common::SessionFileManager;
using Utils::Upload::UploadManager;

// Nothing at start-up starts the upload worker: the queue and its 60-second loop come with the
// first use of the session file store.
TEST(AppStartupTest, TheUploadQueueStartsWithTheFirstUseOfTheFileStoreNotAtStartUp) {
    const fs::path root = fs::temp_directory_path() / ("jh-appstartup-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Set before the engine and PrepareApp run, so that the folders they look up lie under this
    // process's own temporary root.
    setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
    setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
    {
        engine::testing::TestEngine test;
        UploadManager::Reinitalize();
        // Read after the reset, and compared only as a difference, so queues made earlier in the
        // process do not matter.
        const uint64_t before = UploadManager::generation();
        ASSERT_TRUE(PrepareApp(test.engine()));
        test.LoadScene([](engine::Scene& scene) { scene.CreateGameObject("First"); });
        test.RunFrames(30);
        EXPECT_EQ(UploadManager::generation(), before) << "no upload queue after start-up";
        EXPECT_EQ(test.log().Count("Initialized SessionFileManager"), 0);
        EXPECT_FALSE(fs::exists(SessionFileManager::GetLocalRootPath(SessionFileManager::Location::Upload)));

        SessionFileManager::instance();
        EXPECT_EQ(UploadManager::generation(), before + 1) << "the store's first use makes the queue";
        EXPECT_TRUE(fs::is_directory(SessionFileManager::GetLocalRootPath(SessionFileManager::Location::Upload)));
        UploadManager::Reinitalize();
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace app
