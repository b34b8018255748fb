/*
 * Runs the pose detection test scene inside a TestEngine and checks what a person would see: the
 * drawn texture, the status line and the log. A test fills a DetectionInputOptions with a pose
 * recording or a video file, hands it to Load, steps the engine by a fixed frame time and then
 * compares the results. The detection input, the status bar instance and the data directory
 * variable are process-wide, so SetUp must prepare them before a scene is loaded, and TearDown
 * clears the first two so that the next test starts without them.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/DetectionInputSetup.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "bodytracking/frames/tests/TestClip.h"
#include "bodytracking/testscene/PoseDetectionTestScene.h"
#include "bodytracking/testscene/PoseDetectionTestView.h"
#include "engine/core/Scene.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureIds.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "platform/camera/ScriptedCameraService.h"

namespace Lumo {
namespace {

// Pixels of columns [x0, x1) that differ from the top-left pixel (the background).
int DrawnPixels(const std::vector<uint8_t>& rgba, int width, int height, int x0, int x1) {
    // The first pixel serves as the reference, so the buffer must not be empty and its top-left
    // corner must be free of drawing.
    const uint8_t* background = rgba.data();
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Rows are packed with four bytes per pixel: at width 256, pixel (2, 1) starts at byte
            // (256 + 2) * 4 = 1032.
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            if (p[0] != background[0] || p[1] != background[1] || p[2] != background[2]) ++count;
        }
    }
    return count;
}

class PoseDetectionTestSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static makes one directory for the whole process, shared by the tests of this
        // fixture. mkdtemp replaces the X characters in place, so the pattern has to be a writable
        // array.
        static const std::string dataDir = [] {
            char pattern[] = "/tmp/jh-testscene-test-XXXXXX";
            return std::string(mkdtemp(pattern));
        }();
        setenv("JH_DATA_DIR", dataDir.c_str(), 1);
        // Cleared so that a non-null instance after loading proves that this scene made its own
        // bar.
        RuntimeStatusBar::instance = nullptr;
        RegisterPoseDetectionTestScene();
    }
    void TearDown() override {
        // Runs while engine_ is still alive, since gtest destroys the fixture only after TearDown.
        SetAppDetectionInput({});
        RuntimeStatusBar::instance = nullptr;
    }

    // Loads the scene by its name with the given input (no camera present).
    void Load(DetectionInputOptions options) {
        // Overwrites whatever camera service the caller set.
        options.cameraService = std::make_shared<platform::ScriptedCameraService>();
        // The input goes in before LoadScene, so that it is already in place when the scene comes
        // up.
        SetAppDetectionInput(std::move(options));
        engine_.scenes().LoadScene(kPoseDetectionTestSceneName);
        engine_.RunFrames(1);
        auto& scenes = engine_.scenes();
        ASSERT_NE(scenes.GetActiveScene(), nullptr);
        ASSERT_EQ(scenes.GetActiveScene()->name(), kPoseDetectionTestSceneName);
        // Both pointers belong to the loaded scene; they are borrowed here and hold only as long
        // as that scene does.
        manager_ = scenes.FindFirst<CvDetectionManager>(false);
        view_ = scenes.FindFirst<PoseDetectionTestView>(false);
        ASSERT_NE(manager_, nullptr);
        ASSERT_NE(view_, nullptr);
    }

    // Goes through the texture id on the output image, so a test sees what is really displayed and
    // can compare it with the texture the view or the manager holds.
    std::shared_ptr<engine::Texture> ShownTexture() const {
        return engine::TextureIds::Find(manager_->outputImage->texture().id);
    }

    static DetectionInputOptions Recording() {
        DetectionInputOptions options;
        options.posesFile = BundledTwoPlayerRecordingPath();
        return options;
    }

    engine::testing::TestEngine engine_;
    CvDetectionManager* manager_ = nullptr;
    PoseDetectionTestView* view_ = nullptr;
};

TEST_F(PoseDetectionTestSceneTest, LoadsByNameWithTheDebugFrameOnTheFullScreenImage) {
    RegisterPoseDetectionTestScene();  // a second registration is harmless
    Load(Recording());
    ASSERT_TRUE(manager_->showDebugFrame);
    EXPECT_TRUE(manager_->showDebugFrame->value);
    EXPECT_TRUE(manager_->renderPoseDebugInfo);
    ASSERT_NE(manager_->outputImage, nullptr);
    // The view and the manager share one image, which is why ShownTexture can ask the manager and
    // still find the view's drawing.
    EXPECT_EQ(view_->outputImage, manager_->outputImage);
    EXPECT_NE(manager_->mockDetector, nullptr);
    // A developer scene: the runtime status bar exists and is on.
    ASSERT_NE(RuntimeStatusBar::instance, nullptr);
    EXPECT_TRUE(RuntimeStatusBar::instance->autoEnable);
}

TEST_F(PoseDetectionTestSceneTest, ARecordingShowsTwoDrawnSkeletonsAndAStatusLineWithTwoPlayers) {
    Load(Recording());
    // 150 frames at 1/60 s are 2.5 s, enough for two of the once-a-second status updates.
    engine_.RunFrames(150, 1.0 / 60.0);
    const auto shown = ShownTexture();
    ASSERT_NE(shown, nullptr);
    // With a recording the image carries the view's own drawing; with a video it carries the
    // manager's outTexture instead.
    ASSERT_EQ(shown, view_->mockFrame());
    EXPECT_EQ(shown->width(), 256);
    EXPECT_EQ(shown->height(), 144);
    // Slot 0 stands on the left half, slot 1 on the right: each skeleton draws its own pixels.
    const int left = DrawnPixels(shown->pixels(), shown->width(), shown->height(), 0, 128);
    const int right = DrawnPixels(shown->pixels(), shown->width(), shown->height(), 128, 256);
    EXPECT_GT(left, 150);
    EXPECT_GT(right, 150);
    // The limit is 36864 / 3 = 12288 pixels, far above what thin skeleton lines need but below a
    // filled picture.
    EXPECT_LT(left + right, 256 * 144 / 3) << "a frame, not a fill";

    EXPECT_EQ(view_->playersTracked(), 2);
    // 30 per second from the recording's cap, counted over whole seconds.
    EXPECT_NEAR(view_->detectionsPerSecond(), 30.0, 2.0);
    const std::string status = view_->statusText->text();
    EXPECT_NE(status.find("Players: 2"), std::string::npos) << status;
    EXPECT_NE(status.find("Detections/s: 30"), std::string::npos) << status;
    EXPECT_NE(status.find("C2P: "), std::string::npos) << status;
    EXPECT_NE(status.find("P2F: "), std::string::npos) << status;
}

TEST_F(PoseDetectionTestSceneTest, TheStatusLineChangesOncePerSecond) {
    Load(Recording());
    // Ten frames are about 0.17 s, so the line still holds its starting text. The 60 frames that
    // follow bring the total past one second, and the first update has then happened.
    engine_.RunFrames(10, 1.0 / 60.0);
    const std::string early = view_->statusText->text();
    EXPECT_NE(early.find("Players: 0"), std::string::npos) << "not rewritten before a second has passed: " << early;
    engine_.RunFrames(60, 1.0 / 60.0);
    EXPECT_NE(view_->statusText->text().find("Players: 2"), std::string::npos) << view_->statusText->text();
}

TEST_F(PoseDetectionTestSceneTest, AVideoThatCannotBeOpenedIsLoggedAndTheSceneKeepsRunning) {
    DetectionInputOptions options;
    // The path must not exist: the test depends on the open failing.
    options.videoFile = "/nonexistent/clip.mp4";
    Load(options);
    EXPECT_EQ(manager_->mockDetector, nullptr);
    engine_.RunFrames(150, 1.0 / 60.0);
    // Exactly one entry after 150 frames: the failure is reported once and not again on each
    // frame.
    EXPECT_EQ(engine_.log().Count(engine::LogLevel::Error, "VideoFrameProvider: the video"), 1);
    EXPECT_EQ(engine_.unobservedFailures(), 0);
    EXPECT_EQ(engine_.scenes().GetActiveScene()->name(), kPoseDetectionTestSceneName);
    EXPECT_EQ(view_->mockFrame(), nullptr);
    // The output image still has a texture although the view drew no frame and no video was
    // opened.
    EXPECT_NE(ShownTexture(), nullptr);
    // Still updated: no detections, nobody tracked.
    const std::string status = view_->statusText->text();
    EXPECT_NE(status.find("Detections/s: 0  Players: 0"), std::string::npos) << status;
}

TEST_F(PoseDetectionTestSceneTest, AVideoIsShownAsTheManagersDebugFrame) {
    // Left half red, right half blue.
    cv::Mat picture(108, 192, CV_8UC4, cv::Scalar(255, 0, 0, 255));
    // The channels are in RGBA order, so this fills columns 96 to 191 with blue and leaves columns
    // 0 to 95 red.
    picture(cv::Rect(96, 0, 96, 108)).setTo(cv::Scalar(0, 0, 255, 255));
    DetectionInputOptions options;
    options.videoFile = testing::WriteClip("testscene", {picture, picture, picture});
    // An empty path would mean there is no clip to play, so the test stops before loading.
    ASSERT_FALSE(options.videoFile.empty());
    Load(options);
    engine_.RunFrames(5, 0.1);
    const auto shown = ShownTexture();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown, manager_->outTexture) << "the debug frame, not the preview";
    EXPECT_EQ(view_->mockFrame(), nullptr);
    const auto at = [&](int x, int y) { return shown->GetPixel(x, y); };
    // Sampled at a quarter and three quarters of the width, well away from the colour edge. The
    // thresholds leave room for small colour shifts from video encoding, and a mirrored picture
    // would swap the two sides and fail.
    EXPECT_GT(at(shown->width() / 4, shown->height() / 2).r, 0.9f);
    EXPECT_LT(at(shown->width() / 4, shown->height() / 2).b, 0.1f);
    EXPECT_GT(at(shown->width() * 3 / 4, shown->height() / 2).b, 0.9f);
    EXPECT_EQ(engine_.unobservedFailures(), 0);
}

TEST_F(PoseDetectionTestSceneTest, APlayerSteppingTooCloseIsShownAsAPlacementIssue) {
    DetectionInputOptions options;
    // This recording lies in the same directory as the bundled two-player one, so its path is
    // built from that one.
    options.posesFile = (std::filesystem::path(BundledTwoPlayerRecordingPath()).parent_path() / "stepping-too-close.json").string();
    Load(options);
    ASSERT_NE(view_->setupDetector, nullptr);
    EXPECT_EQ(view_->statusText->text().find("Placement"), std::string::npos) << "nothing judged yet";
    // Standing back for 1.5 s, close from 2.5 s to 4.5 s of the 7-second recording; the status line
    // is rewritten every second, and the check has enough data after one.
    engine_.RunFrames(130, 1.0 / 60.0);
    // 130 frames are about 2.17 s, so the latest update, at about 2 s, comes before the player
    // moves close at 2.5 s.
    EXPECT_NE(view_->statusText->text().find("Placement: None"), std::string::npos) << view_->statusText->text();
    bool shown = false;
    int red = 0;
    // Up to 150 more frames reach about 4.67 s, just past the close stretch. Stepping singly stops
    // at the first frame that reports the issue, so the pixels are read from the drawing of that
    // moment.
    for (int frame = 0; frame < 150 && !shown; ++frame) {
        engine_.RunFrames(1, 1.0 / 60.0);
        shown = view_->statusText->text().find("Placement: Too Close") != std::string::npos;
        if (!shown) continue;
        // "Too Close" in red at the bottom left of the drawn frame.
        const auto frameTexture = view_->mockFrame();
        ASSERT_NE(frameTexture, nullptr);
        for (int y = 100; y < 144; ++y)
            for (int x = 0; x < 100; ++x) {
                const engine::Color c = frameTexture->GetPixel(x, y);
                // The comparison adds 1 for a nearly pure red pixel and 0 otherwise.
                red += c.r > 0.9f && c.g < 0.1f && c.b < 0.1f;
            }
    }
    EXPECT_TRUE(shown) << view_->statusText->text();
    EXPECT_GT(red, 20);
}

// Renders the scene through the engine and keeps the picture at /tmp/jh-testscene.png for a look.
TEST_F(PoseDetectionTestSceneTest, RendersTheRecordingOnScreen) {
    engine::WindowSettings settings;
    settings.width = 640;
    settings.height = 360;
    settings.headless = true;
    // Created before Load, so the scene is loaded with the render system already attached to the
    // engine.
    auto render = std::make_unique<engine::RenderSystem>(engine_.engine(), settings);
    Load(Recording());
    engine_.RunFrames(90, 1.0 / 60.0);
    const engine::Image screen = render->ReadScreen();
    ASSERT_EQ(screen.width, 640);
    ASSERT_EQ(screen.height, 360);
    engine::ImageCodec::WriteFile("/tmp/jh-testscene.png", screen);
    // Below the status band, both halves carry skeleton pixels over the dark frame.
    std::vector<uint8_t> body(screen.pixels.begin() + static_cast<std::ptrdiff_t>(40 * 640 * 4), screen.pixels.end());
    // The first 40 of 360 rows were cut off, which leaves 320 and makes the reference pixel one
    // below the status band.
    EXPECT_GT(DrawnPixels(body, 640, 320, 0, 320), 500);
    EXPECT_GT(DrawnPixels(body, 640, 320, 320, 640), 500);
    // Destroyed while engine_, whose engine it was built on, still exists.
    render.reset();
}

}  // namespace
}  // namespace Lumo
