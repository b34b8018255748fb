// The bench's media tools, headless on the manual clock: the recording toggle with its camera
// preview and recorder, a rotated camera's picture, playback of the last session's video with a
// second press that stops it, the gallery exports and the screenshot.
#include "tools/bench/tests/BenchFixture.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/ImageCodec.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"
#include "platform/recording/tests/Ffprobe.h"
#include "tools/bench/ParseDevUICameraPreview.h"
#include "tools/bench/ParseDevUIVideoPlayer.h"

#include <glm/gtc/quaternion.hpp>

#include <regex>

namespace Fizzmoor::Common::testing {
namespace {

using Location = SessionFileManager::Location;

// A web camera whose first picture comes when the test delivers it.
struct FakeCamera final : platform::IWebCamera {
    int32_t pictureWidth = 1280, pictureHeight = 720, angle = 0;
    // fresh is true from Deliver until the pixels are read once.
    bool mirrored = false, playing = false, arrived = false, fresh = false;
    int plays = 0, stops = 0;

    void Play() override {
        playing = true;
        ++plays;
    }
    void Stop() override {
        playing = false;
        ++stops;
    }
    bool isPlaying() const override { return playing; }
    bool didUpdateThisFrame() const override { return fresh; }
    // Before Deliver the sides are 16, which the preview takes as no picture yet, so StartCamera
    // keeps waiting.
    int32_t width() const override { return arrived ? pictureWidth : 16; }
    int32_t height() const override { return arrived ? pictureHeight : 16; }
    void GetPixels32(std::vector<uint8_t>& rgba) const override {
        // Four bytes for each pixel, the size OnFrame requires before it uses the buffer: 1280 x
        // 720 gives 3,686,400.
        rgba.assign(static_cast<size_t>(width()) * static_cast<size_t>(height()) * 4, 200);
        // Reading uses up the picture, so didUpdateThisFrame turns false again; the interface
        // makes this method const, hence the cast. OnFrame then skips frames until the next
        // Deliver.
        const_cast<FakeCamera*>(this)->fresh = false;
    }
    int32_t videoRotationAngle() const override { return angle; }
    bool videoVerticallyMirrored() const override { return mirrored; }
    // Both flags are needed: arrived gives the real size, fresh lets OnFrame take the pixels.
    void Deliver() { arrived = fresh = true; }
};

// Hands out fake cameras and records what was asked for. The settings are copied at Create, so a
// change works from the next start on.
struct FakeWebCams final : platform::IWebCamSystem {
    bool granted = true;
    int32_t angle = 0;
    bool mirrored = false;
    // Not owned: the preview holds the camera. By the time the preview replaces that camera,
    // Create has already set the new one here.
    FakeCamera* last = nullptr;
    int created = 0;
    std::string createdName;
    int32_t requestedWidth = 0, requestedHeight = 0, requestedFps = 0;

    // The preview takes the first entry, so front is the default.
    std::vector<platform::WebCamDevice> devices() override { return {{"front", true}, {"back", false}}; }
    // Answers at once, also when access is refused; granted is what the preview reads afterwards.
    void RequestAuthorization(std::function<void()> finished) override { finished(); }
    bool HasAuthorization() override { return granted; }
    std::unique_ptr<platform::IWebCamera> Create(const std::string& name, int32_t width, int32_t height, int32_t fps) override {
        auto camera = std::make_unique<FakeCamera>();
        camera->angle = angle;
        camera->mirrored = mirrored;
        last = camera.get();
        ++created;
        createdName = name;
        requestedWidth = width;
        requestedHeight = height;
        requestedFps = fps;
        return camera;
    }
};

// Runs the bench with a headless renderer and fake cameras; a test opens it with OpenWithScreen
// instead of Open.
class ParseDevMediaTest : public BenchFixture {
protected:
    ParseDevSceneController& OpenWithScreen() {
        engine::testing::TestEngine* engineForScreen = nullptr;
        test = std::make_unique<engine::testing::TestEngine>();
        engineForScreen = test.get();
        engine::WindowSettings window;
        window.width = 640;
        window.height = 360;
        window.headless = true;
        // Made between engine and scene: it attaches to the engine, and the scene's first frame
        // already finds it.
        render = std::make_unique<engine::RenderSystem>(engineForScreen->engine(), window);
        Utils::Upload::UploadManager::Reinitalize();
        test->LoadScene(&ParseDevScene::Build);
        test->RunFrames(1);
        bench = engine::FindObjectOfType<ParseDevSceneController>();
        cameras = std::make_shared<FakeWebCams>();
        // Early enough although a frame has run: the preview picks its camera system at the first
        // StartCamera and keeps one that is already set.
        if (bench && bench->cameraPreviewScript) bench->cameraPreviewScript->webCamSystem = cameras;
        return *bench;
    }
    void TearDown() override {
        // Built on the engine that the base class destroys, so it goes first.
        render.reset();
        BenchFixture::TearDown();
    }

    // Presses the toggle and runs frames (delivering the camera's first picture) until it ends.
    bool Toggle() {
        // Read before the press, so the same helper waits for a start and for a stop.
        const bool was = bench->isRecording;
        bench->ToggleRecordingButtonPressed();
        return Until([&] {
            // Once the camera plays, the start waits for a picture that this line provides. With
            // access refused last stays null and nothing is delivered.
            if (cameras->last && cameras->last->playing && !cameras->last->arrived) cameras->last->Deliver();
            return bench->isRecording != was;
        });
    }
    // A recording of `frames` frames (half a second by default).
    void Record(int frames = 30) {
        // An ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Toggle());
        test->RunFrames(frames);
        ASSERT_TRUE(Toggle());
        // Waits for the saved files too, which the playback and export tests need.
        ASSERT_TRUE(UntilPanelHas("Saved recording to ")) << Panel();
    }

    std::unique_ptr<engine::RenderSystem> render;
    std::shared_ptr<FakeWebCams> cameras;
};

TEST_F(ParseDevMediaTest, ToggleRunsPreviewAndRecorderThenSavesIntoTheUploadFolder) {
    ParseDevSceneController& controller = OpenWithScreen();
    ASSERT_TRUE(controller.cameraPreviewScript);
    ASSERT_TRUE(Toggle());
    EXPECT_EQ(cameras->createdName, "front") << "the default camera";
    EXPECT_EQ(cameras->requestedWidth, 1280);
    EXPECT_EQ(cameras->requestedHeight, 720);
    EXPECT_EQ(cameras->requestedFps, 30);
    ASSERT_NE(cameras->last, nullptr);
    EXPECT_TRUE(cameras->last->playing);
    EXPECT_TRUE(test->log().Contains("Starting Camera"));
    EXPECT_TRUE(test->log().Contains("Starting Recording"));
    EXPECT_EQ(Panel(), "Not logged in.\nStarted recording.\n");
    ASSERT_TRUE(controller.sceneRecorder);
    // A weak pointer does not keep the recorder alive, so it can show later that the controller's
    // release was the last one.
    std::weak_ptr<SceneRecorder> first = controller.sceneRecorder;
    test->RunFrames(1);
    EXPECT_EQ(controller.toggleRecordingButtonText->text(), "Stop Recording");
    EXPECT_TRUE(controller.cameraPreview->activeSelf());
    EXPECT_NE(controller.cameraPreviewScript->rawImage->texture().id, 0u) << "the camera picture is shown";
    EXPECT_FLOAT_EQ(controller.cameraPreviewScript->aspectFitter->aspectRatio(), 1280.0f / 720.0f);

    test->RunFrames(30);
    ASSERT_TRUE(Toggle());
    EXPECT_FALSE(cameras->last->playing) << "the preview's camera stops";
    EXPECT_TRUE(test->log().Contains("Stopping Camera"));
    EXPECT_TRUE(test->log().Contains("Stopping Recording"));
    ASSERT_TRUE(controller.lastSessionId);
    EXPECT_TRUE(std::regex_match(*controller.lastSessionId, std::regex("[A-Za-z0-9]{10}"))) << *controller.lastSessionId;
    const fs::path upload = SessionFileManager::GetLocalRootPath(Location::Upload);
    // For a session id Ab3dE5fG7h the upload folder gets Ab3dE5fG7h_720p.mp4 and
    // Ab3dE5fG7h_720p.jpg.
    const std::string video = (upload / (*controller.lastSessionId + "_720p.mp4")).string();
    const std::string thumbnail = (upload / (*controller.lastSessionId + "_720p.jpg")).string();
    EXPECT_EQ(controller.lastRecordedVideoPath, video);
    EXPECT_TRUE(Panel().ends_with("Saved recording to " + video + ". Thumbnail = " + thumbnail + ".\n")) << Panel();
    EXPECT_FALSE(controller.sceneRecorder) << "the next start makes a new recorder";
    EXPECT_TRUE(first.expired());
    auto probe = platform::testing::Probe(video);
    // The recording's size does not follow the 640 x 360 window. The probe gives its values as
    // text.
    EXPECT_EQ(probe["width"], "1280");
    EXPECT_EQ(probe["height"], "720");
    const engine::Image picture = engine::ImageCodec::DecodeFile(thumbnail);
    // The longer side is 240, so a 1280 x 720 picture would become 240 x 135.
    EXPECT_EQ(std::max(picture.width, picture.height), 240);
    test->RunFrames(1);
    EXPECT_EQ(controller.toggleRecordingButtonText->text(), "Start Recording");
    EXPECT_FALSE(controller.cameraPreview->activeSelf());

    ASSERT_TRUE(Toggle());
    ASSERT_TRUE(controller.sceneRecorder);
    EXPECT_EQ(cameras->created, 2);
    test->RunFrames(10);
    ASSERT_TRUE(Toggle());
}

TEST_F(ParseDevMediaTest, WithoutPreviewOrCameraAccessTheRecordingStillRuns) {
    ParseDevSceneController& controller = OpenWithScreen();
    cameras->granted = false;
    ASSERT_TRUE(Toggle());
    EXPECT_EQ(cameras->created, 0) << "refused access: no camera";
    EXPECT_TRUE(Panel().ends_with("Started recording.\n"));
    test->RunFrames(10);
    ASSERT_TRUE(Toggle());
    ASSERT_TRUE(UntilPanelHas("Saved recording to "));

    // The second way to be without a preview: the object itself is gone, which is logged but does
    // not stop the recording.
    controller.cameraPreview = nullptr;
    ASSERT_TRUE(Toggle());
    EXPECT_TRUE(test->log().Contains("cameraPreview object not found."));
    EXPECT_TRUE(Panel().ends_with("Started recording.\n"));
    test->RunFrames(10);
    ASSERT_TRUE(Toggle());
}

TEST_F(ParseDevMediaTest, ARotatedOrMirroredCameraGetsItsTurnAndAspect) {
    ParseDevSceneController& controller = OpenWithScreen();
    ParseDevUICameraPreview& preview = *controller.cameraPreviewScript;
    struct Case {
        int32_t angle;
        bool mirrored;
        float rotation, scale, aspect;
    };
    // Angles become radians, 90 giving 1.5708; quarter turns also swap the sides, 720 / 1280 =
    // 0.5625. A mirrored camera gets scale -1.
    const Case cases[] = {
        {0, false, 0.0f, 1.0f, 1280.0f / 720.0f},
        {90, false, 3.1415927f / 2.0f, 1.0f, 720.0f / 1280.0f},
        {180, true, 3.1415927f, -1.0f, 1280.0f / 720.0f},
        {270, false, 3.0f * 3.1415927f / 2.0f, 1.0f, 720.0f / 1280.0f},
    };
    for (const Case& c : cases) {
        cameras->angle = c.angle;
        cameras->mirrored = c.mirrored;
        engine::Task<void> start = preview.StartCamera();
        ASSERT_TRUE(Until([&] {
            // At first last may be the previous case's camera, which has already arrived, so
            // nothing is delivered until Create replaces it.
            if (cameras->last && !cameras->last->arrived) cameras->last->Deliver();
            return start.IsCompleted();
        }));
        start.Result();
        EXPECT_NEAR(preview.rotation, c.rotation, 1e-5) << c.angle;
        EXPECT_EQ(preview.scale, c.scale) << c.angle;
        EXPECT_FLOAT_EQ(preview.aspectFitter->aspectRatio(), c.aspect) << c.angle;
        const engine::ui::UiUvRect flipped{0.0f, 1.0f, 1.0f, 0.0f};
        // Checks both directions: flipped when mirrored, and not flipped otherwise.
        EXPECT_EQ(preview.rawImage->uvRect() == flipped, c.mirrored) << c.angle;
        engine::Task<void> stop = preview.StopCamera();
        // StopCamera is a coroutine too and may finish in a later frame.
        ASSERT_TRUE(Until([&] { return stop.IsCompleted(); }));
        EXPECT_FALSE(cameras->last->playing);
        // An empty texture also keeps OnFrame from showing pictures until the next start.
        EXPECT_EQ(preview.rawImage->texture().id, 0u);
    }
}

TEST_F(ParseDevMediaTest, SessionVideoPlaysAndASecondPressStopsIt) {
    ParseDevSceneController& controller = OpenWithScreen();
    // Long enough to be still playing at the second press.
    Record(180);
    const std::string id = *controller.lastSessionId;
    controller.GetSessionVideoButtonPressed();
    ASSERT_TRUE(Until([&] { return controller.videoPlayer->activeSelf(); })) << Panel();
    // Playback uses a copy in the cache folder, not the file in the upload folder.
    const std::string cacheCopy = (SessionFileManager::GetLocalRootPath(Location::Cache) / (id + "_720p.mp4")).string();
    EXPECT_NE(Panel().find("Loading video from local " + cacheCopy + ".\n"), std::string::npos) << Panel();
    EXPECT_EQ(controller.lastRecordedVideoPath, cacheCopy) << "the loaded file is the one the export buttons take";
    engine::VideoPlayer* player = controller.videoPlayer->GetComponent<engine::VideoPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->url(), cacheCopy);
    // Ends on the first picture or on an early end of playback, so a clip without pictures fails
    // at the next line rather than after 30 s.
    ASSERT_TRUE(Until([&] { return controller.videoPlayerScript->targetTexture() || !player->isPlaying(); }));
    EXPECT_TRUE(controller.videoPlayerScript->targetTexture()) << "pictures reach the render target";
    ASSERT_TRUE(player->isPlaying());

    // Goes through PlayOrStopVideo to OnComplete, which stops the player, drops the texture and
    // calls the completion that hides the object.
    controller.GetSessionVideoButtonPressed();
    ASSERT_TRUE(Until([&] { return !controller.videoPlayer->activeSelf(); }));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(controller.videoPlayerScript->targetTexture()) << "the render target is released";

    // Ten characters like a real id but with no file on disk, so the bench turns to the remote
    // copy; the gateway is unreachable here and loading fails.
    controller.lastSessionId = "nosuchid12";
    controller.GetSessionVideoButtonPressed();
    ASSERT_TRUE(UntilPanelHas("Unable to load video.\n")) << Panel();
    EXPECT_NE(Panel().find("Loading video from remote "), std::string::npos);
    EXPECT_FALSE(controller.videoPlayer->activeSelf());
}

TEST_F(ParseDevMediaTest, PlaybackThatEndsHidesThePlayer) {
    ParseDevSceneController& controller = OpenWithScreen();
    // Thirty frames are half a second, so the clip ends well within the 30 s of Until.
    Record();
    controller.GetSessionVideoButtonPressed();
    ASSERT_TRUE(Until([&] { return controller.videoPlayer->activeSelf(); })) << Panel();
    ASSERT_TRUE(Until([&] { return !controller.videoPlayer->activeSelf(); })) << "the clip's end calls the stored callback";
}

TEST_F(ParseDevMediaTest, ExportsGoToTheGalleryAlbums) {
    ParseDevSceneController& controller = OpenWithScreen();
    Record();
    controller.ExportLastRecordedVideoButtonPressed();
    const std::string savedVideo = (dir / "gallery" / "Recording" / "recording.mp4").string();
    ASSERT_TRUE(UntilPanelHas("Saved video to " + savedVideo + ".\n")) << Panel();
    EXPECT_EQ(fs::file_size(savedVideo), fs::file_size(*controller.lastRecordedVideoPath));
    EXPECT_TRUE(test->log().Contains("Permission result: Granted"));

    controller.ExportLastRecordedVideoThumbnailButtonPressed();
    const std::string savedThumbnail = (dir / "gallery" / "Thumbnail" / "thumbnail.jpg").string();
    ASSERT_TRUE(UntilPanelHas("Saved thumbnail to " + savedThumbnail + ".\n")) << Panel();
    EXPECT_EQ(std::max(engine::ImageCodec::DecodeFile(savedThumbnail).width, engine::ImageCodec::DecodeFile(savedThumbnail).height), 240);

    // A gallery that cannot take files: its folder is a file.
    WriteFile(dir / "blocked");
    // Albums are folders below the gallery's, and none can be made below a file, so the save
    // fails.
    platform::IGalleryService::Use(std::make_shared<platform::FolderGallery>(dir / "blocked"));
    controller.ExportLastRecordedVideoButtonPressed();
    ASSERT_TRUE(UntilPanelHas("Unable to save video.\n")) << Panel();

    controller.lastRecordedVideoPath = (dir / "not-a-video.mp4").string();
    // The file exists but holds no video, so the failure comes from making the thumbnail, before
    // the blocked gallery matters.
    WriteFile(*controller.lastRecordedVideoPath, "garbage");
    controller.ExportLastRecordedVideoThumbnailButtonPressed();
    ASSERT_TRUE(UntilPanelHas("Failed to generate video thumbnail: ")) << Panel();
}

TEST_F(ParseDevMediaTest, ScreenshotIsSavedToItsAlbum) {
    ParseDevSceneController& controller = OpenWithScreen();
    controller.DownloadScreenshotButtonPressed();
    const std::string saved = (dir / "gallery" / "Screenshot" / "screenshot.png").string();
    ASSERT_TRUE(UntilPanelHas("Saved screenshot to " + saved + ".\n")) << Panel();
    const engine::Image picture = engine::ImageCodec::DecodeFile(saved);
    // The screenshot has the window's size, unlike the recording with its 1280 x 720.
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 360);

    WriteFile(dir / "blocked");
    platform::IGalleryService::Use(std::make_shared<platform::FolderGallery>(dir / "blocked"));
    controller.DownloadScreenshotButtonPressed();
    ASSERT_TRUE(UntilPanelHas("Unable to save screenshot.\n")) << Panel();
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
