#include "media/recording/SceneRecorderQualityExtensions.h"
#include "media/sessionfiles/PartyFileManager.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

using Location = SessionFileManager::Location;
using Quality = SceneRecorder::Quality;

class SessionFilePaths : public ::testing::Test {
protected:
    void SetUp() override { SessionFileManager::SetRootFolder(std::filesystem::path("/data/sessions")); }
    void TearDown() override { SessionFileManager::SetRootFolder(std::nullopt); }
};

TEST_F(SessionFilePaths, NameTheLocationFolderTheIdAndTheQuality) {
    struct Case {
        Quality quality;
        Location location;
        const char* video;
        const char* thumbnail;
    };
    const Case cases[] = {
        {Quality::P720, Location::Upload, "/data/sessions/Upload/local_abc_720p.mp4", "/data/sessions/Upload/local_abc_720p.jpg"},
        {Quality::P360, Location::Cache, "/data/sessions/Cache/local_abc_360p.mp4", "/data/sessions/Cache/local_abc_360p.jpg"},
        {Quality::P720, Location::Temp, "/data/sessions/Temp/local_abc_720p.mp4", "/data/sessions/Temp/local_abc_720p.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        EXPECT_EQ(SessionFileManager::GetLocalSessionVideoPath("local_abc", c.quality, c.location), c.video);
        EXPECT_EQ(SessionFileManager::GetLocalSessionVideoThumbnailPath("local_abc", c.quality, c.location), c.thumbnail);
        EXPECT_EQ(PartyFileManager::instance().GetLocalSessionVideoThumbnailPath("local_abc", c.quality, c.location),
                  c.thumbnail);
    }
    EXPECT_FALSE(std::filesystem::exists("/data/sessions/Upload")) << "path building touches no disk";
}

TEST_F(SessionFilePaths, AnIdThatIsNotAFileNameIsRefused) {
    for (const char* id : {"", "..", "../../etc/x", "a/b"}) {
        SCOPED_TRACE(id);
        EXPECT_THROW(SessionFileManager::GetLocalSessionVideoPath(id, Quality::P720, Location::Temp), std::invalid_argument);
    }
    EXPECT_THROW(SceneRecorderQualityExtensions::Description(static_cast<Quality>(7)), std::logic_error);
}

}  // namespace
}  // namespace Fizzmoor::Common
