/*
 * Tests path joining and asset loading of the remote asset manager without a network. The path
 * test uses a bare manager with a config. The loading tests share a fixture that writes a cache
 * folder and a matching catalogue, builds a content system on them and hands it to a manager in a
 * scene. A load starts with the manager's call and moves on only as Drain updates the content
 * system, after which the test reads the task's result or error.
 */
#include "buildingblocks/kit/RemoteAssetManager.h"

#include "engine/audio/tests/TestWav.h"
#include "engine/content/ContentCatalog.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using engine::testing::TestEngine;
namespace fs = std::filesystem;

TEST(RemoteAssetPathTest, RootAndRelativePathAreJoinedWithExactlyOneSlash) {
    struct Case {
        const char* root;
        const char* relative;
        const char* full;
    };
    const Case cases[] = {
        {"music", "song.ogg", "music/song.ogg"},
        {"music/", "song.ogg", "music/song.ogg"},
        {"music///", "//song.ogg", "music/song.ogg"},
        {"music", "/a/b.ogg", "music/a/b.ogg"},
        {"", "song.ogg", "/song.ogg"},
        {"", "/song.ogg", "/song.ogg"},
    };
    // Joining needs only the config, so the manager is created directly, outside a scene.
    Rhythm::RemoteAssetManager manager;
    manager.bbConfig = std::make_shared<Rhythm::BBConfig>();
    for (const Case& c : cases) {
        manager.bbConfig->musicGameRootPathForRemote = c.root;
        // Slashes are trimmed on both sides of the joint only: "music///" and "//song.ogg" give
        // "music/song.ogg", while the inner slash of "/a/b.ogg" stays.
        EXPECT_EQ(manager.GetRemoteFullPath(c.relative), c.full) << "root '" << c.root << "' path '" << c.relative << "'";
    }
    EXPECT_EQ(manager.GetInstructionalVideoFullRemotePath(std::nullopt), std::nullopt);
    EXPECT_EQ(manager.GetInstructionalVideoFullRemotePath(std::string()), std::nullopt);
    // The root is still the empty one of the last case, hence the leading slash.
    EXPECT_EQ(manager.GetInstructionalVideoFullRemotePath(std::string("v.mp4")), "/v.mp4");
}

// A catalogue whose files already sit in the cache folder, so loads need no download.
class RemoteAssetManagerTest : public ::testing::Test {
protected:
    RemoteAssetManagerTest() {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("jh_kit_assets_" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left.
        fs::remove_all(folder);
        fs::create_directories(folder / "cache" / "kit" / "music");
        fs::create_directories(folder / "cache" / "kit" / "videos");
        const std::string wav = engine::testing::WriteSoundFile("kit_song.wav", std::vector<float>(480, 0.25f), 1, 48000);
        fs::copy_file(wav, folder / "cache" / "kit" / "music" / "song.wav");
        // These 18 bytes must match the size given in the catalogue. Text will do, because the
        // test checks only the path of the clip.
        std::ofstream(folder / "cache" / "kit" / "videos" / "intro.mp4") << "not really a video";
        const std::string catalog = R"({"location": ".", "entries": {
            "kit/music/song.wav": {"type": "AudioClip", "files": [{"path": "kit/music/song.wav", "size": )" +
                                    std::to_string(fs::file_size(folder / "cache/kit/music/song.wav")) + R"(}]},
            "kit/videos/intro.mp4": {"type": "VideoClip", "files": [{"path": "kit/videos/intro.mp4", "size": 18}]}}})";
        content = std::make_unique<engine::ContentSystem>(engine::ContentCatalog::Parse(catalog, folder), folder / "cache");
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("assets");
            // Inactive while its fields are filled, so the manager has its content system and
            // config before it becomes active.
            object.SetActive(false);
            manager = &object.AddComponent<Rhythm::RemoteAssetManager>();
            manager->contentSystem = content.get();
            manager->bbConfig = std::make_shared<Rhythm::BBConfig>();
            manager->bbConfig->musicGameRootPathForRemote = "kit/";
            object.SetActive(true);
        });
    }
    ~RemoteAssetManagerTest() override {
        // The content system goes before the folder it works on. The manager still holds a raw
        // pointer to it, so no load may start after this.
        content.reset();
        std::error_code ignored;
        // The error code form does not throw, which matters in a destructor.
        fs::remove_all(folder, ignored);
    }

    template <class T>
    void Drain(const engine::Task<T>& task) {
        // The limit of 100 updates makes a stuck load fail the test's completion check instead of
        // hanging.
        for (int i = 0; i < 100 && !task.IsCompleted(); ++i) content->Update();
    }

    TestEngine test;
    fs::path folder;
    std::unique_ptr<engine::ContentSystem> content;
    Rhythm::RemoteAssetManager* manager = nullptr;
};

TEST_F(RemoteAssetManagerTest, MusicLoadsByKeyBelowTheRootAndLogsTheLoad) {
    engine::Task<std::shared_ptr<engine::AudioClip>> music = manager->GetMusic("/music/song.wav");
    // Logged before any update, so the load starts within the call. The root "kit/" and the path's
    // leading slash merge into one.
    EXPECT_EQ(test.log().Count("Loading asset: kit/music/song.wav"), 1);
    Drain(music);
    ASSERT_TRUE(music.IsCompleted());
    std::shared_ptr<engine::AudioClip> clip = music.Result();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 480);
    EXPECT_EQ(test.log().Count("Loaded asset: kit/music/song.wav loadingTime="), 1);
}

TEST_F(RemoteAssetManagerTest, InstructionVideoLoadsItsFileAndAnEmptyPathLoadsNothing) {
    engine::Task<std::shared_ptr<Rhythm::VideoClip>> none = manager->GetInstructionVideo(std::string());
    // Complete without a Drain, as there is nothing to load.
    ASSERT_TRUE(none.IsCompleted());
    EXPECT_EQ(none.Result(), nullptr);
    EXPECT_EQ(test.log().Count("Loading asset: "), 0);

    engine::Task<std::shared_ptr<Rhythm::VideoClip>> video = manager->GetInstructionVideo(std::string("videos/intro.mp4"));
    Drain(video);
    ASSERT_TRUE(video.IsCompleted());
    ASSERT_NE(video.Result(), nullptr);
    EXPECT_EQ(video.Result()->path.filename(), "intro.mp4");
}

TEST_F(RemoteAssetManagerTest, UnknownKeyOrWrongTypeFailsTheTaskAndLogsNoCompletion) {
    engine::Task<std::shared_ptr<engine::AudioClip>> unknown = manager->GetMusic("missing.wav");
    Drain(unknown);
    ASSERT_TRUE(unknown.IsCompleted());
    // An unknown key does not throw from GetMusic; the error stays in the task until Result is
    // read.
    EXPECT_TRUE(unknown.IsFaulted());
    EXPECT_THROW(unknown.Result(), engine::ContentException);

    // The key exists and loads, but as a VideoClip, so the type check in LoadAsset throws.
    engine::Task<std::shared_ptr<engine::AudioClip>> wrongType =
        manager->LoadAsset<engine::AudioClip>("kit/videos/intro.mp4");
    Drain(wrongType);
    ASSERT_TRUE(wrongType.IsCompleted());
    EXPECT_THROW(wrongType.Result(), engine::ContentException);
    // Both failures leave LoadAsset before its completion message.
    EXPECT_EQ(test.log().Count("Loaded asset: "), 0);
}

TEST_F(RemoteAssetManagerTest, MissingConfigurationIsAMissingReferenceError) {
    manager->bbConfig.reset();
    // Here the call itself throws, with no task result being read.
    EXPECT_THROW(manager->GetMusic("music/song.wav"), std::logic_error);
    EXPECT_THROW(manager->GetInstructionVideo(std::string("videos/intro.mp4")), std::logic_error);
}

}  // namespace
