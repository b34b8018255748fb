/*
 * Drives the capturer through its channels on a headless engine and judges the resulting files by
 * size and sampled colours. The fixture builds a scene with a known colour at known places; its
 * tests publish commands, run frames until the expected number of saved paths has arrived, then
 * decode the JPEGs. A separate test loads two games over a landing scene in turn and compares
 * their thumbnails with the bare landing and with each other. Frames have to be run by hand, since
 * captures complete at the end of a frame and writes finish on a worker.
 */
#include "media/capture/ThumbnailCapturer.h"

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Texture.h"
#include "engine/testing/TestEngine.h"
#include "media/capture/SceneCapturer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
// The layer index used here; SetUp gives it the name that the capturer looks up when it hides the
// layer.
constexpr int kExcludedLayer = 12;

// A main camera on red, a green square in the middle and a blue one (on the excluded layer) at
// the left edge, with a capturer.
class ThumbnailCapturerTest : public ::testing::Test {
protected:
    // The view is 10 units high and, at 16:9, about 17.78 wide. The blue square spans x from -8 to
    // -6, which is 0.05 to 0.16 of the picture width; the green one spans -2 to 2 around the
    // centre.
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // and remove_all clears what an earlier run with the same id left.
        folder = fs::temp_directory_path() / ("jh_thumbs_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        engine::LayerMask::SetLayerName(kExcludedLayer, ThumbnailCapturer::kExcludedLayer);
        engine::WindowSettings window;
        window.width = 320;
        window.height = 180;
        window.headless = true;
        render = std::make_unique<engine::RenderSystem>(test.engine(), window);
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
            cameraObject.SetTag(engine::Camera::kMainCameraTag);
            cameraObject.transform().SetPosition({0, 0, -10});
            auto& camera = cameraObject.AddComponent<engine::Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 5.0f;
            camera.backgroundColor = engine::Color::FromBytes(200, 0, 0);
            auto& green = scene.CreateGameObject("Green").AddComponent<engine::ShapeRenderer>();
            green.size = {4.0f, 4.0f};
            green.color = engine::Color::FromBytes(0, 200, 0);
            engine::GameObject& blueObject = scene.CreateGameObject("Blue");
            blueObject.SetLayer(kExcludedLayer);
            blueObject.transform().SetPosition({-7.0f, 0.0f, 0.0f});
            auto& blue = blueObject.AddComponent<engine::ShapeRenderer>();
            blue.size = {2.0f, 2.0f};
            blue.color = engine::Color::FromBytes(0, 0, 220);
            capturer = &scene.CreateGameObject("Capturer").AddComponent<ThumbnailCapturer>();
        });
        // Runs a frame before the test body, which may publish commands straight away and needs
        // the channels bound.
        test.RunFrames(1);
    }
    void TearDown() override {
        render.reset();
        fs::remove_all(folder);
        engine::LayerMask::SetLayerName(kExcludedLayer, "");
    }

    // Runs frames until the capturer has written `path` (its save ends on a worker, then a frame).
    void RunUntilSaved(int saves) {
        // `saves` is the total since the test began, not an increment, so a second call passes 2.
        // The loop is bounded so that a save that never arrives ends in the assertion instead of
        // hanging, and the yield gives the worker a chance to run.
        for (int i = 0; i < 1'000'000 && savedPaths.size() < static_cast<size_t>(saves); ++i) {
            test.RunFrames(1);
            std::this_thread::yield();
        }
        ASSERT_EQ(savedPaths.size(), static_cast<size_t>(saves));
    }

    // Has to be called before the first command, because RunUntilSaved counts what this
    // subscription collects.
    void WatchSaves() {
        capturer->savedTextureToLocalPath.Subscribe([this](const std::string& path) { savedPaths.push_back(path); });
    }

    // Takes x and y as fractions from 0 to 1; scaling by size minus one keeps 1.0 on the last
    // pixel. In a 427 x 240 picture (0.5, 0.5) is pixel (213, 119), at byte (119 * 427 + 213) * 4
    // = 204104.
    static engine::Color At(const engine::Image& image, float x, float y) {
        const int px = static_cast<int>(x * (image.width - 1));
        const int py = static_cast<int>(y * (image.height - 1));
        const uint8_t* p = &image.pixels[(static_cast<size_t>(py) * image.width + px) * 4];
        return engine::Color::FromBytes(p[0], p[1], p[2]);
    }

    // JPEG is lossy, so colours are compared with a tolerance of 0.15 per channel, about 38 steps
    // of 255. The scene's red, green and blue lie 200 or more steps apart in two channels, so they
    // can't be confused.
    static bool Near(const engine::Color& a, const engine::Color& b) {
        return std::abs(a.r - b.r) < 0.15f && std::abs(a.g - b.g) < 0.15f && std::abs(a.b - b.b) < 0.15f;
    }

    fs::path folder;
    engine::testing::TestEngine test;
    // Declared after `test`, whose engine it is built on, so that it is also destroyed first.
    std::unique_ptr<engine::RenderSystem> render;
    ThumbnailCapturer* capturer = nullptr;
    std::vector<std::string> savedPaths;
};

TEST_F(ThumbnailCapturerTest, ACaptureIsOfItsSizeInRgbWhateverTheScreen) {
    struct Case {
        SceneCapturer::Size size;
        int width, height;
    };
    // 240 lines at 16:9 come to 426.67 columns, hence 427, while 720 lines give exactly 1280.
    // Neither matches the 320 x 180 window, so a picture of the screen's size would fail.
    for (const Case& c : {Case{SceneCapturer::Size::P240, 427, 240}, Case{SceneCapturer::Size::P720, 1280, 720}}) {
        engine::Task<std::shared_ptr<engine::Texture>> capture = SceneCapturer::CaptureAsync(
            *engine::Camera::main(), c.size, AspectRatioUtils::AspectRatio::SixteenToNine, ImageUtils::OutputType::Jpeg);
        EXPECT_FALSE(capture.IsCompleted()) << "at the end of the frame";
        // The capture is suspended until the end of a frame, so one frame is enough to complete
        // it.
        test.RunFrames(1);
        ASSERT_TRUE(capture.IsCompleted());
        std::shared_ptr<engine::Texture> texture = capture.Result();
        EXPECT_EQ(texture->width(), c.width);
        EXPECT_EQ(texture->height(), c.height);
        EXPECT_EQ(texture->GetPixel(0, 0).a, 1.0f) << "opaque";
    }
    EXPECT_TRUE(test.log().Contains("SceneCapturer: Captured scene in "));
}

// A save with nothing pending captures the layer-hidden 240-line picture first; the default-to-raw
// save captures the main camera unchanged at its size.
TEST_F(ThumbnailCapturerTest, ASaveWithNothingPendingCapturesFirst) {
    WatchSaves();
    const std::string plain = (folder / "plain.jpg").string();
    const std::string raw = (folder / "raw.jpg").string();
    capturer->doThumbnailSave.Publish(plain);
    // The two saves go through different channels, which run independently; waiting here fixes the
    // order of the paths compared below.
    RunUntilSaved(1);
    capturer->doThumbnailSaveDefaultToRawThumbnail.Publish({raw, SceneCapturer::Size::P720});
    RunUntilSaved(2);
    EXPECT_EQ(savedPaths, (std::vector<std::string>{plain, raw}));
    // Each save takes the pending picture with it, so the second one finds none either and logs
    // again.
    EXPECT_EQ(test.log().Count(ThumbnailCapturer::kNoPendingLog), 2);
    EXPECT_TRUE(test.log().Contains("ImageUtils: Saved texture to " + plain + " in "));

    engine::Image small = engine::ImageCodec::DecodeFile(plain);
    EXPECT_EQ(small.width, 427);
    EXPECT_EQ(small.height, 240);
    EXPECT_TRUE(Near(At(small, 0.5f, 0.5f), engine::Color::FromBytes(0, 200, 0)));
    // At 0.12 of the width the world x is (0.12 - 0.5) * 17.78 = -6.76, inside the blue square.
    // Red there means the clone skipped the layer, and the raw picture has to show blue at the
    // same place.
    EXPECT_TRUE(Near(At(small, 0.12f, 0.5f), engine::Color::FromBytes(200, 0, 0))) << "the excluded layer is hidden";
    engine::Image large = engine::ImageCodec::DecodeFile(raw);
    EXPECT_EQ(large.width, 1280);
    EXPECT_EQ(large.height, 720);
    EXPECT_TRUE(Near(At(large, 0.12f, 0.5f), engine::Color::FromBytes(0, 0, 220))) << "a raw capture shows every layer";
    EXPECT_EQ(test.scenes().FindAll<engine::Camera>(false).size(), 1u) << "the camera copy is gone";
}

// A save writes the earlier capture, not a new one; a second save to the same path replaces the
// file (a temporary file renamed onto it) instead of appending.
TEST_F(ThumbnailCapturerTest, ASaveWritesThePendingCaptureAndReplacesTheFile) {
    WatchSaves();
    const std::string path = (folder / "thumb.jpg").string();
    // Puts something at the path, so that the first save already has a file to replace.
    std::ofstream(path) << "an older file of another size";
    // No frame runs between the two commands and they use separate channels, so
    // isCapturingThumbnail alone keeps the save from taking a picture of its own.
    capturer->doRawThumbnailCaptureWithSize.Publish(SceneCapturer::Size::P720);
    capturer->doThumbnailSave.Publish(path);
    RunUntilSaved(1);
    EXPECT_EQ(test.log().Count(ThumbnailCapturer::kNoPendingLog), 0);
    EXPECT_EQ(test.log().Count(ThumbnailCapturer::kWaitingLog), 1) << "the save waited for the capture";
    EXPECT_EQ(engine::ImageCodec::DecodeFile(path).width, 1280) << "the pending 720-line picture";

    // The first save used up the pending picture, so this one captures at the 240 lines of a plain
    // save. The width, 427 against 1280, tells which picture ended up in the file.
    capturer->doThumbnailSave.Publish(path);
    RunUntilSaved(2);
    const auto bytes = fs::file_size(path);
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(engine::ImageCodec::Decode(content).width, 427) << "the second save's own capture";
    EXPECT_EQ(content.size(), bytes);
    // A JPEG stream closes with the bytes FF D9. Bytes left over from a longer earlier file would
    // follow them and fail this check.
    EXPECT_EQ(content[content.size() - 2], 0xFF);
    EXPECT_EQ(content[content.size() - 1], 0xD9) << "one JPEG, ending where the file ends";
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), ".jpg") << "no temporary file left: " << entry.path();
    }
}

TEST_F(ThumbnailCapturerTest, ASaveWithoutAPathKeepsThePendingPicture) {
    capturer->doRawThumbnailCapture.Publish({});
    // Lets the capture finish, so that a picture is pending before the save command arrives.
    test.RunFrames(2);
    ASSERT_TRUE(capturer->thumbnailImageTexture);
    EXPECT_EQ(capturer->thumbnailImageTexture->width(), 427) << "thumbnailSize is P240";
    capturer->doThumbnailSave.Publish("");
    test.RunFrames(2);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, ThumbnailCapturer::kNoPathError), 1);
    // The save stops at its path check, before the picture is moved out of the member.
    EXPECT_TRUE(capturer->thumbnailImageTexture);
}

// The session folders may not exist yet when the first thumbnail of a run is saved.
TEST_F(ThumbnailCapturerTest, ASaveIntoAFolderNotYetMadeMakesIt) {
    WatchSaves();
    // SetUp makes only `folder`, so both levels below it are absent when the save starts.
    const std::string path = (folder / "Sessions" / "Temp" / "first.jpg").string();
    capturer->doThumbnailSave.Publish(path);
    RunUntilSaved(1);
    EXPECT_EQ(savedPaths.front(), path);
    EXPECT_EQ(engine::ImageCodec::DecodeFile(path).width, 427);
}

// A save into a folder that cannot hold files fails that command only: nothing is published and
// the next command is handled.
TEST_F(ThumbnailCapturerTest, AFailedWriteEndsOnlyItsCommand) {
    WatchSaves();
    // A regular file stands where the first path needs a folder, so nothing can be created beneath
    // it.
    std::ofstream(folder / "plain") << "x";
    capturer->doThumbnailSave.Publish((folder / "plain" / "t.jpg").string());
    const std::string good = (folder / "good.jpg").string();
    // Queued on the same channel behind the failing save, so its path arrives only if the channel
    // goes on after the failure. The failed save has already taken its picture, so this one
    // captures again.
    capturer->doThumbnailSave.Publish(good);
    RunUntilSaved(1);
    EXPECT_EQ(savedPaths.front(), good);
    EXPECT_EQ(test.unobservedFailures(), 1);
    EXPECT_FALSE(capturer->isCapturingThumbnail);
}


// A party match: each game is loaded over the landing, whose own main camera (drawing only its
// night-purple background) comes first. Each game's thumbnail is that game's view as the screen
// shows it (the landing's background beneath the game's camera, which clears only depth), not the
// landing's empty frame, and the two games' thumbnails differ.
TEST(MatchThumbnailsTest, EachGameOverTheLandingCapturesItsOwnView) {
    const fs::path folder = fs::temp_directory_path() / ("jh_match_thumbs_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    engine::testing::TestEngine test;
    engine::WindowSettings window;
    window.width = 320;
    window.height = 180;
    window.headless = true;
    engine::RenderSystem render(test.engine(), window);
    const engine::Color night = engine::Color::FromBytes(40, 24, 70);
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
        cameraObject.SetTag(engine::Camera::kMainCameraTag);
        auto& camera = cameraObject.AddComponent<engine::Camera>();
        camera.orthographic = true;
        camera.backgroundColor = night;
        // With an empty mask the camera draws no objects, and the landing is its background colour
        // alone.
        camera.cullingMask = 0;
    });
    test.RunFrames(1);
    // Read before a game is loaded, as the baseline of an empty landing.
    const engine::Image blank = render.ReadScreen();

    struct Game {
        std::string name;
        float x;
        engine::Color color;
    };
    // The shapes are 3 units wide at x = -4 and 4, covering -5.5 to -2.5 and 2.5 to 5.5. They do
    // not overlap, so the two thumbnails differ in place as well as in colour.
    const Game games[] = {{"GameA", -4.0f, engine::Color::FromBytes(0, 200, 0)},
                          {"GameB", 4.0f, engine::Color::FromBytes(230, 220, 0)}};
    std::vector<engine::Image> thumbnails;
    for (const Game& game : games) {
        ThumbnailCapturer* capturer = nullptr;
        // The builder holds the loop's locals by reference, so the scene has to be loaded within
        // the same iteration. It also hands the component out through `capturer`.
        engine::SceneManager::RegisterScene(game.name, [&](engine::Scene& scene) {
            // The camera picture, drawn over by the landing's camera.
            auto& video = scene.CreateGameObject("Video Camera").AddComponent<engine::Camera>();
            video.depth = -1.0f;
            video.cullingMask = 0;
            video.backgroundColor = engine::Color::FromBytes(18, 32, 56);
            engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
            cameraObject.SetTag(engine::Camera::kMainCameraTag);
            cameraObject.transform().SetPosition({0, 0, -10});
            auto& camera = cameraObject.AddComponent<engine::Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 5.0f;
            // A depth-only clear makes CamerasBeneath collect the cameras drawn earlier; with
            // SolidColor it would return an empty list and the landing's background would be
            // missing.
            camera.clearFlags = engine::CameraClearFlags::Depth;
            engine::GameObject& shapeObject = scene.CreateGameObject("Shape");
            shapeObject.transform().SetPosition({game.x, 0.0f, 0.0f});
            auto& shape = shapeObject.AddComponent<engine::ShapeRenderer>();
            shape.size = {3.0f, 3.0f};
            shape.color = game.color;
            capturer = &scene.CreateGameObject("ThumbnailCapturer").AddComponent<ThumbnailCapturer>();
        });
        // Additive loading keeps the landing, so two main-tagged cameras exist and the capturer
        // has to pick the one of its own scene.
        test.scenes().LoadScene(game.name, engine::LoadSceneMode::Additive).WaitForCompletion();
        test.RunFrames(2);
        std::vector<std::string> saved;
        capturer->savedTextureToLocalPath.Subscribe([&](const std::string& path) { saved.push_back(path); });
        const std::string path = (folder / (game.name + "_720p.jpg")).string();
        capturer->doThumbnailSaveDefaultToRawThumbnail.Publish({path, SceneCapturer::Size::P720});
        for (int i = 0; i < 100'000 && saved.empty(); ++i) {
            test.RunFrames(1);
            std::this_thread::yield();
        }
        ASSERT_EQ(saved.size(), 1u) << game.name;
        thumbnails.push_back(engine::ImageCodec::DecodeFile(path));
        // Unloaded before the next round, so the second game is captured over the landing alone
        // and not over the first game.
        test.scenes().UnloadSceneAsync(game.name).WaitForCompletion();
        test.RunFrames(1);
    }

    auto at = [](const engine::Image& image, float x, float y) {
        const int px = static_cast<int>(x * (image.width - 1));
        const int py = static_cast<int>(y * (image.height - 1));
        const uint8_t* p = &image.pixels[(static_cast<size_t>(py) * image.width + px) * 4];
        return engine::Color::FromBytes(p[0], p[1], p[2]);
    };
    auto near = [](const engine::Color& a, const engine::Color& b) {
        return std::abs(a.r - b.r) < 0.1f && std::abs(a.g - b.g) < 0.1f && std::abs(a.b - b.b) < 0.1f;
    };
    // Share of pixels that differ between two pictures (sampled on a grid).
    auto differing = [&](const engine::Image& a, const engine::Image& b) {
        // Both axes run from 0.02 to 0.98 in steps of 0.04, giving 25 x 25 = 625 samples. Sampling
        // by fraction lets pictures of different sizes be compared.
        int count = 0, total = 0;
        for (float y = 0.02f; y < 1.0f; y += 0.04f) {
            for (float x = 0.02f; x < 1.0f; x += 0.04f) {
                ++total;
                if (!near(at(a, x, y), at(b, x, y))) ++count;
            }
        }
        return static_cast<double>(count) / total;
    };
    ASSERT_EQ(thumbnails.size(), 2u);
    for (size_t i = 0; i < thumbnails.size(); ++i) {
        const engine::Image& thumbnail = thumbnails[i];
        const Game& game = games[i];
        EXPECT_EQ(thumbnail.width, 1280);
        EXPECT_EQ(thumbnail.height, 720);
        // A shape covers 7 rows and 4 columns of the grid, so 28 of 625 samples differ, about
        // 0.045, which is above the limit. A thumbnail showing just the landing would score near
        // 0.
        EXPECT_GT(differing(thumbnail, blank), 0.03) << game.name << " differs from the landing's empty frame";
        // The shape where the game draws it; the landing's background around it, as on screen.
        const float u = 0.5f + game.x / (10.0f * 16.0f / 9.0f);
        // For the first game u is 0.5 - 4 / 17.78 = 0.275, for the second 0.725, the centre of
        // each shape.
        EXPECT_TRUE(near(at(thumbnail, u, 0.5f), game.color)) << game.name;
        EXPECT_TRUE(near(at(thumbnail, 0.5f, 0.1f), night)) << game.name;
    }
    // Both shapes count here, since each lies over background in the other picture: 56 of 625
    // samples, about 0.09.
    EXPECT_GT(differing(thumbnails[0], thumbnails[1]), 0.03) << "the two games' thumbnails are not the same picture";
    fs::remove_all(folder);
}

}  // namespace
}  // namespace Fizzmoor::Common
