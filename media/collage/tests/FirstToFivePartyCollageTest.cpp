/*
 * Tests the party collage's list of components, the names it gives to new captures and the lookup
 * that turns components into local image paths. The collage, the session folders and the saving
 * settings are all static state, so the fixture points them at a temporary folder, starts from an
 * empty list and puts the settings back afterwards. Image files here hold a few plain words, since
 * only their presence and their paths matter.
 */
#include "media/party/FirstToFivePartyCollage.h"

#include "engine/testing/TestEngine.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "media/collage/ThumbnailCollageDefinition.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
using Type = CollageComponentType;
using Location = SessionFileManager::Location;

// Static state outlives a test, so both SetUp and TearDown clear the collage; otherwise components
// of one test would show up in the next.
class FirstToFivePartyCollageTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("jh_party_collage_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The last argument makes setenv replace a value that is already set, so the test does not
        // use the folders of the surrounding environment.
        setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
        setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
        SessionFileManager::SetRootFolder(root / "app");
        // The tests write straight into these folders, and opening an ofstream does not create
        // missing ones.
        for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
            fs::create_directories(SessionFileManager::GetLocalRootPath(location));
        }
        // Both settings are read before anything changes them, so TearDown can restore what was
        // there.
        savedSaving = PlayerPrefsStore::saveSession();
        savedSwitch = GlobalConfig::enableSessionSaving;
        // With the global switch on, a test turns session saving on or off through SetSaveSession
        // alone.
        GlobalConfig::enableSessionSaving = true;
        // False clears the list without deleting files that leftover components may point to.
        FirstToFivePartyCollage::Reset(false);
    }
    void TearDown() override {
        FirstToFivePartyCollage::Reset(false);
        PlayerPrefsStore::SetSaveSession(savedSaving);
        GlobalConfig::enableSessionSaving = savedSwitch;
        // Nullopt drops the override of the root folder before the temporary folder is deleted.
        SessionFileManager::SetRootFolder(std::nullopt);
        fs::remove_all(root);
    }
    // Creates a small file under the root, with the folders above it, and returns its full path.
    fs::path Touch(const std::string& name) {
        fs::path path = root / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "picture";
        return path;
    }

    engine::testing::TestEngine test;
    fs::path root;
    bool savedSaving = true;
    bool savedSwitch = false;
};

// Weight 9 comes first although it was added second, and -1 comes last. The three components of
// weight 3 stay as a, c, e, even though d was added between c and e.
TEST_F(FirstToFivePartyCollageTest, ComponentsComeHighestWeightFirstAndEqualWeightsInOrderAdded) {
    FirstToFivePartyCollage::AddImage(Type::SessionThumbnail, "a", 3);
    FirstToFivePartyCollage::AddImage(Type::CopycatPose, "/p/b.jpg", 9);
    FirstToFivePartyCollage::AddImage(Type::SessionThumbnail, "c", 3);
    FirstToFivePartyCollage::AddImage(Type::SessionThumbnail, "d", -1);
    FirstToFivePartyCollage::AddImage(Type::SessionThumbnail, "e", 3);
    std::vector<std::string> order;
    for (const CollageComponent& component : FirstToFivePartyCollage::GetThumbnailComponents()) order.push_back(component.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/p/b.jpg", "a", "c", "e", "d"}));
    // The type and the weight have to survive the sorting along with the path.
    EXPECT_EQ(FirstToFivePartyCollage::GetThumbnailComponents()[0],
              (CollageComponent{Type::CopycatPose, "/p/b.jpg", 9}));
}

// A name is made of the collage's guid and the number of components so far. Asking does not
// reserve a name: the number moves on only when a component is added.
TEST_F(FirstToFivePartyCollageTest, NextImagePathsAreNamedAfterTheCollageAndCountTheComponents) {
    const std::string guid = FirstToFivePartyCollage::GetCurrentCollageGuid();
    // Lowercase hex digits in groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << guid;
    struct Case {
        bool saving;
        Location location;
    };
    for (const Case& c : {Case{true, Location::Upload}, Case{false, Location::Temp}}) {
        SCOPED_TRACE(c.saving);
        // Gives the second case a new guid and an empty list, so its numbering starts at 000
        // again.
        FirstToFivePartyCollage::Reset(false);
        // The setting decides the folder: captures go to Upload while sessions are saved and to
        // Temp while they are not.
        PlayerPrefsStore::SetSaveSession(c.saving);
        const std::string id = FirstToFivePartyCollage::GetCurrentCollageGuid();
        const fs::path folder = SessionFileManager::GetLocalRootPath(c.location);
        EXPECT_EQ(FirstToFivePartyCollage::GetFilePathForNextImage(), (folder / (id + "_720p_000_include_overlays.jpg")).string());
        // The path is worked out before the component is added, so it still carries 000; with one
        // component in the list the next name carries 001.
        FirstToFivePartyCollage::AddImage(Type::CopycatPose, FirstToFivePartyCollage::GetFilePathForNextImage(), 1);
        EXPECT_EQ(FirstToFivePartyCollage::GetFilePathForNextImage(), (folder / (id + "_720p_001_include_overlays.jpg")).string());
        EXPECT_FALSE(fs::exists(FirstToFivePartyCollage::GetFilePathForNextImage())) << "nothing is written";
    }
}

// Goes through Reset three times: without deleting, with deleting, and with a delete that fails.
TEST_F(FirstToFivePartyCollageTest, ResetEmptiesTheListAndDeletesOnlyPoseCapturesWhenAsked) {
    const fs::path pose = Touch("poses/pose_000.jpg");
    const fs::path thumbnail = Touch("thumbs/session.jpg");
    FirstToFivePartyCollage::AddImage(Type::CopycatPose, pose.string(), 1);
    FirstToFivePartyCollage::AddImage(Type::SessionThumbnail, thumbnail.string(), 1);
    // No file exists at this path, and the deleting Reset below must get past that without an
    // error.
    FirstToFivePartyCollage::AddImage(Type::CopycatPose, (root / "poses/never-written.jpg").string(), 1);
    std::string guid = FirstToFivePartyCollage::GetCurrentCollageGuid();

    FirstToFivePartyCollage::Reset(false);
    EXPECT_TRUE(FirstToFivePartyCollage::GetThumbnailComponents().empty());
    // A new guid keeps names of later captures from colliding with files of the old collage, whose
    // numbers started at 000 too.
    EXPECT_NE(FirstToFivePartyCollage::GetCurrentCollageGuid(), guid);
    EXPECT_TRUE(fs::exists(pose));

    // The first Reset emptied the list, so the same three components are added again for the
    // deleting one.
    FirstToFivePartyCollage::AddImage(Type::CopycatPose, pose.string(), 1);
    FirstToFivePartyCollage::AddImage(Type::SessionThumbnail, thumbnail.string(), 1);
    FirstToFivePartyCollage::AddImage(Type::CopycatPose, (root / "poses/never-written.jpg").string(), 1);
    guid = FirstToFivePartyCollage::GetCurrentCollageGuid();
    FirstToFivePartyCollage::Reset(true);
    EXPECT_FALSE(fs::exists(pose));
    EXPECT_TRUE(fs::exists(thumbnail)) << "session thumbnails are session files";
    EXPECT_TRUE(FirstToFivePartyCollage::GetThumbnailComponents().empty());
    EXPECT_NE(FirstToFivePartyCollage::GetCurrentCollageGuid(), guid);

    // A capture that cannot be deleted: the caller gets the error, nothing changes.
    const fs::path folder = root / "poses/a-folder.jpg";
    // A folder that is not empty stands where the capture should be, which makes the delete fail
    // without any change to file permissions.
    fs::create_directories(folder / "inside");
    FirstToFivePartyCollage::AddImage(Type::CopycatPose, folder.string(), 1);
    guid = FirstToFivePartyCollage::GetCurrentCollageGuid();
    EXPECT_ANY_THROW(FirstToFivePartyCollage::Reset(true));
    // The component and the guid both survive, so the deletes come before the list is cleared and
    // a caller can try again.
    EXPECT_EQ(FirstToFivePartyCollage::GetThumbnailComponents().size(), 1u);
    EXPECT_EQ(FirstToFivePartyCollage::GetCurrentCollageGuid(), guid);
    EXPECT_TRUE(fs::exists(folder / "inside"));
}

// Session thumbnails come from the party file store (Temp, Cache, Upload through a Cache copy);
// with session saving off a thumbnail that only the backend could have is dropped.
TEST_F(FirstToFivePartyCollageTest, DefinitionPathsKeepComponentOrderWithoutTheMissingOnes) {
    // Keeps the s2-nowhere lookup local, so the test needs no backend.
    PlayerPrefsStore::SetSaveSession(false);
    // The store names the file, so the lookup by id finds it where it expects it.
    const std::string inTemp = SessionFileManager::GetLocalSessionVideoThumbnailPath("s1", SceneRecorder::Quality::P720, Location::Temp);
    std::ofstream(inTemp) << "jpeg";
    const std::string inUpload =
        SessionFileManager::GetLocalSessionVideoThumbnailPath("s3", SceneRecorder::Quality::P720, Location::Upload);
    std::ofstream(inUpload) << "jpeg";
    const fs::path pose = Touch("poses/p.jpg");
    // Five components, three answers: s2-nowhere has no file, and the component with the unknown
    // type 7 gives no path.
    auto definition = std::make_shared<ThumbnailCollageDefinition>(
        CompositionStrategy::Square2X1,
        std::vector<CollageComponent>{{Type::SessionThumbnail, "s1", 5},
                                      {Type::SessionThumbnail, "s2-nowhere", 4},
                                      {Type::CopycatPose, pose.string(), 3},
                                      {static_cast<Type>(7), "odd", 2},
                                      {Type::SessionThumbnail, "s3", 1}});
    auto task = definition->GetLocalImagePathsFromComponents();
    // The lookups may finish on other threads, so each round runs a frame and yields; the limit
    // keeps a stuck task from hanging the test.
    for (int i = 0; i < 100000 && !task.IsCompleted(); ++i) {
        test.RunFrames(1);
        std::this_thread::yield();
    }
    ASSERT_TRUE(task.IsCompleted());
    const std::string cacheCopy =
        SessionFileManager::GetLocalSessionVideoThumbnailPath("s3", SceneRecorder::Quality::P720, Location::Cache);
    // The s3 file lies in Upload, yet the answer is its copy in Cache. The order is that of the
    // components, with no gaps for the two dropped ones.
    EXPECT_EQ(task.Result(), (std::vector<std::string>{inTemp, pose.string(), cacheCopy}));
    EXPECT_TRUE(fs::exists(inUpload)) << "the Upload file stays";
    // Exactly one error: the missing thumbnail is logged once, and the component of unknown type
    // does not add to this count.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Session s2-nowhere does not exist in cache"), 1);
}

}  // namespace
}  // namespace Fizzmoor::Common
