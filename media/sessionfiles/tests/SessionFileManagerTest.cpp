/*
 * Checks the two session file stores against folders given by the tests, first as plain path
 * arithmetic and then on a real disk. One fixture points the app folders at paths that need not
 * exist, so its tests compare strings and thrown errors. The other makes a scratch directory,
 * installs a production configuration and then builds a fresh session store, in that order,
 * because building the store creates its folders. The folder override, the configuration cache and
 * the store are shared by the whole process, so each fixture puts back the overrides it made.
 */
#include "engine/testing/LogCapture.h"
#include "foundation/config/GlobalConfig.h"
#include "media/recording/SceneRecorderQualityExtensions.h"
#include "media/sessionfiles/PartyFileManager.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
using Location = SessionFileManager::Location;
using Quality = SceneRecorder::Quality;

// Tests here read no files: the folders are fixed strings, which lets the expected paths be
// written out as literals.
class SessionFilePaths : public ::testing::Test {
protected:
    // Two different roots show which of the two app folders a location hangs from; with one common
    // root a mix-up of Upload and Cache would be harder to see.
    void SetUp() override { SessionFileManager::SetAppFolders(fs::path("/data/app"), fs::path("/cache/app")); }
    // The override is static and would outlast the test, so nullopt brings back the app's own
    // folders.
    void TearDown() override { SessionFileManager::SetAppFolders(std::nullopt, std::nullopt); }
};

TEST_F(SessionFilePaths, UploadIsUnderThePersistentFolderCacheAndTempUnderTheCacheFolder) {
    struct Case {
        Quality quality;
        Location location;
        const char* video;
        const char* thumbnail;
    };
    // Each row gives the id, the quality and the extension as they are joined: local_abc with P360
    // in Cache becomes Sessions/Cache/local_abc_360p.mp4 under the cache root, while Upload has no
    // subfolder of its own below Sessions.
    const Case cases[] = {
        {Quality::P720, Location::Upload, "/data/app/Sessions/local_abc_720p.mp4", "/data/app/Sessions/local_abc_720p.jpg"},
        {Quality::P360, Location::Cache, "/cache/app/Sessions/Cache/local_abc_360p.mp4",
         "/cache/app/Sessions/Cache/local_abc_360p.jpg"},
        {Quality::P720, Location::Temp, "/cache/app/Sessions/Temp/local_abc_720p.mp4",
         "/cache/app/Sessions/Temp/local_abc_720p.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        EXPECT_EQ(SessionFileManager::GetLocalSessionVideoPath("local_abc", c.quality, c.location), c.video);
        EXPECT_EQ(SessionFileManager::GetLocalSessionVideoThumbnailPath("local_abc", c.quality, c.location), c.thumbnail);
        // Both stores must build the same path, since they work on the same files in the same
        // three folders.
        EXPECT_EQ(PartyFileManager::instance().GetLocalSessionVideoThumbnailPath("local_abc", c.quality, c.location),
                  c.thumbnail);
        EXPECT_TRUE(SessionFileManager::IsPathLocalPath(c.video));
    }
    EXPECT_FALSE(fs::exists("/data/app")) << "path building touches no disk";
    EXPECT_FALSE(SessionFileManager::IsPathLocalPath("https://example.org/files/app/Sessions_local_abc_720p.mp4"));
    // As text this begins with the Upload folder's path, so a bare prefix comparison would accept
    // it; the match has to end at a folder boundary.
    EXPECT_FALSE(SessionFileManager::IsPathLocalPath("/data/app/SessionsX/a.mp4"));
    // The path resolves to /data/app/b.mp4, outside the Upload folder, so the dots have to be
    // resolved before the comparison.
    EXPECT_FALSE(SessionFileManager::IsPathLocalPath("/data/app/Sessions/../b.mp4"));
    EXPECT_EQ(SessionFileManager::GetRemoteFilename("/data/app/Sessions/local_abc_720p.mp4"),
              "Sessions_local_abc_720p.mp4");
}

// The enum has a fixed underlying type, so the cast of 3 is well defined and reaches the function
// as a value beside the known 0, 1 and 2.
TEST_F(SessionFilePaths, AnUnknownLocationIsRefusedWithItsValue) {
    // The error is caught by hand because its text, with the number in it, is compared as well as
    // its type.
    try {
        SessionFileManager::GetLocalRootPath(static_cast<Location>(3));
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unknown location type 3.");
    }
    EXPECT_THROW(PartyFileManager::instance().GetLocalRootPath(static_cast<Location>(3)), std::invalid_argument);
}

TEST_F(SessionFilePaths, ALocalIdOutsideTheIdAlphabetIsRefusedAndLogged) {
    // The explicit lengths 9 and 3 keep the NUL characters inside the strings. Without them the
    // constructor would stop at the NUL and leave "abc" and "ab", which are valid ids. The last
    // entry holds letters outside ASCII, encoded in UTF-8.
    const std::string ids[] = {"", ".", "..", "../../etc/x", "a/b", "a b", "a.b", std::string("abc\0/../x", 9),
                               std::string("ab\0", 3), "\xc3\xa9t\xc3\xa9"};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        // A new capture for each id keeps the count below to the refusals of that id alone.
        engine::testing::LogCapture logs;
        EXPECT_THROW(SessionFileManager::GetLocalSessionVideoPath(id, Quality::P720, Location::Temp),
                     std::invalid_argument);
        EXPECT_THROW(PartyFileManager::instance().GetLocalSessionAdhocCapturePath(id, Quality::P720, Location::Temp, 1,
                                                                                  true),
                     std::invalid_argument);
        // One refusal comes from each of the two path builders called above.
        EXPECT_EQ(logs.Count(engine::LogLevel::Error, "refused the session local id"), 2);
    }
    EXPECT_NO_THROW(SessionFileManager::GetLocalSessionVideoPath("Az09_-x", Quality::P720, Location::Temp));
    // An unknown quality has no name to put into a file name, so it ends in an error too.
    // EXPECT_THROW also accepts types derived from std::logic_error.
    EXPECT_THROW(SceneRecorderQualityExtensions::Description(static_cast<Quality>(7)), std::logic_error);
}

// The capture number is padded to at least three digits and not cut: 4 gives 004, 7 gives 007 and
// 1234 stays 1234. The last argument picks the include or exclude ending, so both pictures of one
// capture can lie side by side.
TEST_F(SessionFilePaths, PartyNamesAdhocCapturesAndTheCollageExport) {
    const PartyFileManager& party = PartyFileManager::instance();
    EXPECT_EQ(party.GetLocalSessionAdhocCapturePath("s1", Quality::P720, Location::Temp, 4, true),
              "/cache/app/Sessions/Temp/s1_720p_004_include_overlays.jpg");
    EXPECT_EQ(party.GetLocalSessionAdhocCapturePath("s1", Quality::P360, Location::Cache, 7, false),
              "/cache/app/Sessions/Cache/s1_360p_007_exclude_overlays.jpg");
    EXPECT_EQ(party.GetLocalSessionAdhocCapturePath("s1", Quality::P720, Location::Upload, 1234, true),
              "/data/app/Sessions/s1_720p_1234_include_overlays.jpg");
    // The export takes no session id, so its path is the same for every session.
    EXPECT_EQ(party.GetLocalBazaarPartyCollageExportPath(), "/cache/app/Sessions/Temp/Jolly Hop Shenanigans.jpg");
}

// Real folders under a scratch directory, and a session store pointed at a known server.
class SessionFileLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart; the removal below
        // clears what an earlier process with the same id may have left.
        root_ = fs::temp_directory_path() / ("jh-sessionfiles-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        SessionFileManager::SetAppFolders(root_ / "data", root_ / "cache");
        // Indexing the cache inserts an empty entry when there was none, so a null saved pointer
        // means that no production configuration existed.
        savedProduction_ = std::move(GlobalConfig::cache()["ProductionGlobalConfig"]);
        auto production = std::make_unique<GlobalConfig>();
        production->parseEndpoint = "https://prod.example.org/parse";
        production->parseApplicationId = "prodApp";
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(production);
        // The staging server is given by hand while the application id comes from the
        // configuration above. Expected session URLs therefore pair staging.example.org with
        // prodApp.
        SessionFileManager::Reinitalize(std::string("https://staging.example.org/parse"));
    }
    void TearDown() override {
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(savedProduction_);
        // Drops the empty entry that the indexing created, so the cache again has no such key if
        // it had none before.
        if (!GlobalConfig::cache()["ProductionGlobalConfig"]) GlobalConfig::cache().erase("ProductionGlobalConfig");
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        fs::remove_all(root_);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line looks at it. An existing file is replaced.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // A file that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root_;
    std::unique_ptr<GlobalConfig> savedProduction_;
};

TEST_F(SessionFileLookup, InitialisationCreatesTheThreeFoldersAndLogsThem) {
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        EXPECT_TRUE(fs::is_directory(SessionFileManager::GetLocalRootPath(location)));
    }
    engine::testing::LogCapture logs;
    // Takes away the parent of Cache and Temp but leaves Upload, which lies under the data folder;
    // hence two creation messages and not three.
    fs::remove_all(root_ / "cache");
    SessionFileManager::Reinitalize(std::nullopt);
    EXPECT_EQ(logs.Count("Created directory "), 2) << "only the missing Cache and Temp folders";
    EXPECT_TRUE(logs.Contains("Initialized SessionFileManager"));
    // With nullopt the address comes from the production configuration, not from the staging
    // address of the store before.
    EXPECT_EQ(SessionFileManager::instance().serverRootPath(), "https://prod.example.org/parse");
}

TEST_F(SessionFileLookup, LooksInTempThenCacheThenUploadThroughACacheCopyThenRemote) {
    const SessionFileManager& store = SessionFileManager::instance();
    const auto path = [](Location location) {
        return SessionFileManager::GetLocalSessionVideoThumbnailPath("s1", Quality::P720, location);
    };
    // With no local file the answer is a URL, and asking for it downloads nothing.
    EXPECT_EQ(store.GetSessionVideoThumbnailPath("s1", Quality::P720),
              "https://staging.example.org/parse/files/prodApp/Sessions_s1_720p.jpg");
    EXPECT_FALSE(store.IsPathLocalPath(store.GetSessionVideoThumbnailPath("s1", Quality::P720)));

    Write(path(Location::Upload), "upload");
    EXPECT_EQ(store.GetSessionVideoThumbnailPath("s1", Quality::P720), path(Location::Cache));
    EXPECT_EQ(Read(path(Location::Cache)), "upload");
    EXPECT_TRUE(fs::exists(path(Location::Upload))) << "the Upload file waits for its upload";

    Write(path(Location::Upload), "newer upload");
    EXPECT_EQ(store.GetSessionVideoThumbnailPath("s1", Quality::P720), path(Location::Cache));
    EXPECT_EQ(Read(path(Location::Cache)), "upload") << "an existing Cache copy is never overwritten";

    // Temp wins although Cache and Upload both hold a file of the same name by now.
    Write(path(Location::Temp), "temp");
    EXPECT_EQ(store.GetSessionVideoThumbnailPath("s1", Quality::P720), path(Location::Temp));
    EXPECT_EQ(PartyFileManager::instance().GetSessionVideoThumbnailPath("s1", Quality::P720), path(Location::Temp));

    // Videos follow the same order, and a 360p file does not answer for 720p.
    Write(SessionFileManager::GetLocalSessionVideoPath("s1", Quality::P360, Location::Temp), "360");
    // The s1 thumbnails in all three folders do not count either, as the lookup goes by the whole
    // file name with its extension.
    EXPECT_EQ(store.GetSessionVideoPath("s1", Quality::P720),
              "https://staging.example.org/parse/files/prodApp/Sessions_s1_720p.mp4");
}

TEST_F(SessionFileLookup, ACopyThatFailsReachesTheCaller) {
    Write(SessionFileManager::GetLocalSessionVideoPath("s2", Quality::P720, Location::Upload), "upload");
    // The Upload file exists but its copy has no folder to go to. The lookup then throws, and
    // falls back neither to the Upload path nor to the remote URL.
    fs::remove_all(SessionFileManager::GetLocalRootPath(Location::Cache));
    EXPECT_THROW(SessionFileManager::instance().GetSessionVideoPath("s2", Quality::P720), fs::filesystem_error);
}

TEST_F(SessionFileLookup, ThePartyStoreNamesRemoteFilesOnTheProductionServer) {
    EXPECT_EQ(SessionFileManager::instance().GetRemoteSessionVideoPath("s3", Quality::P720),
              "https://staging.example.org/parse/files/prodApp/Sessions_s3_720p.mp4");
    EXPECT_EQ(PartyFileManager::instance().GetRemoteSessionVideoPath("s3", Quality::P720),
              "https://prod.example.org/parse/files/prodApp/Sessions_s3_720p.mp4");
    EXPECT_EQ(PartyFileManager::instance().GetSessionVideoThumbnailPath("s3", Quality::P360),
              "https://prod.example.org/parse/files/prodApp/Sessions_s3_360p.jpg");
}

TEST_F(SessionFileLookup, PurgesListsAndSizesTheSessionFiles) {
    using P = Quality;
    Write(SessionFileManager::GetLocalSessionVideoPath("s4", P::P720, Location::Upload), "12345");
    Write(SessionFileManager::GetLocalSessionVideoThumbnailPath("s4", P::P720, Location::Temp), "jpg");
    Write(SessionFileManager::GetLocalSessionVideoPath("s4", P::P360, Location::Temp), "360");
    Write(SessionFileManager::GetLocalSessionVideoPath("s5", P::P720, Location::Temp), "other");
    // The content "12345" is five bytes long.
    EXPECT_EQ(SessionFileManager::GetFileSize("s4", Location::Upload), 5);
    {
        engine::testing::LogCapture logs;
        EXPECT_EQ(SessionFileManager::GetFileSize("s4", Location::Cache), 0);
        EXPECT_EQ(logs.Count(engine::LogLevel::Warning, "File not found at "), 1);
    }
    EXPECT_EQ(SessionFileManager::ListFiles(Location::Temp).size(), 3u);
    EXPECT_EQ(SessionFileManager::ListFiles(Location::Upload).size(), 1u) << "Cache and Temp are not in Upload";

    // The answer counts deletions without error, not files that were there: video and thumbnail in
    // three folders make 6, though just two such files existed. An unknown id gives 6 for the same
    // reason.
    EXPECT_EQ(SessionFileManager::PurgeSingleFile("s4"), 6);
    EXPECT_FALSE(fs::exists(SessionFileManager::GetLocalSessionVideoPath("s4", P::P720, Location::Upload)));
    EXPECT_TRUE(fs::exists(SessionFileManager::GetLocalSessionVideoPath("s4", P::P360, Location::Temp)))
        << "360p files stay";
    EXPECT_EQ(SessionFileManager::PurgeSingleFile("nobody"), 6);

    // Left in Temp are the 360p video of s4 and the video of s5, so two files go. Unlike the purge
    // of one session, this counts files that were really deleted.
    EXPECT_EQ(SessionFileManager::PurgeFiles(Location::Temp), 2);
    EXPECT_EQ(SessionFileManager::PurgeFiles(Location::Temp), 0);
    EXPECT_TRUE(SessionFileManager::ListFiles(Location::Temp).empty());
}

}  // namespace
}  // namespace Fizzmoor::Common
