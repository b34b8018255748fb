// Recordings as the party match makes them, every second frame, of a game loaded over the landing:
// the game's play-area camera clears only depth, over its camera picture that the landing's
// camera draws over with its background. Each frame of the encoded video, decoded again, is the
// screen's frame it recorded: the same picture (the landing's background, not black), the moving
// square in that frame's place only.

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/FrameLoop.h"
#include "engine/video/VideoDecoder.h"
#include "media/recording/RollingMP4Recorder.h"
#include "media/recording/SceneRecorder.h"
#include "media/recordingcontrol/SceneRecordingManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <thread>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
using Config = SceneRecordingManager::RecordingConfig;

// Mean difference per channel (0-255) of two RGBA pictures of one size, on a grid of samples.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height) {
    double sum = 0.0;
    int count = 0;
    for (int y = 2; y < height; y += 8) {
        for (int x = 2; x < width; x += 8) {
            const size_t p = (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 3; ++c) sum += std::abs(static_cast<int>(a[p + c]) - static_cast<int>(b[p + c]));
            count += 3;
        }
    }
    return sum / count;
}

// The match highlight (the play area's camera alone, on the fixed-interval clock) and a game's
// session video (both its cameras, on the real-time clock).
struct Recording {
    const char* name;
    bool withVideoCamera;
    Config::RecordingMode mode;
};

class RecordedVideoTest : public ::testing::TestWithParam<Recording> {};

TEST_P(RecordedVideoTest, EachVideoFrameIsTheScreenFrameItRecorded) {
    const Recording recording = GetParam();
    const fs::path root = fs::temp_directory_path() / ("jh_highlight_" + std::to_string(::getpid()));
    fs::remove_all(root);
    setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
    setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
    SessionFileManager::SetRootFolder(root / "sessions");
    engine::testing::TestEngine test;
    engine::WindowSettings window;
    window.width = 1280;
    window.height = 720;
    window.headless = true;
    auto render = std::make_unique<engine::RenderSystem>(test.engine(), window);

    // The landing: its camera draws only its background; its recording component lives on.
    SceneRecordingManager* highlight = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        auto& camera = scene.CreateGameObject("Main Camera").AddComponent<engine::Camera>();
        camera.orthographic = true;
        camera.backgroundColor = engine::Color::FromBytes(40, 24, 70);
        camera.cullingMask = 0;
        highlight = &scene.CreateGameObject("MetaGameRecordingManager").AddComponent<SceneRecordingManager>();
        highlight->skipFrame = 1;
        highlight->audioInputType = SceneRecorder::AudioInputType::Disabled;
    });
    // The game over it: its camera picture beneath, the play area clearing only depth.
    engine::Camera* play = nullptr;
    engine::Camera* videoCamera = nullptr;
    engine::GameObject* square = nullptr;
    engine::SceneManager::RegisterScene("HighlightGame", [&](engine::Scene& scene) {
        auto& video = scene.CreateGameObject("Video Camera").AddComponent<engine::Camera>();
        video.depth = -1.0f;
        video.cullingMask = 0;
        videoCamera = &video;
        engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
        cameraObject.transform().SetPosition({0, 0, -10});
        play = &cameraObject.AddComponent<engine::Camera>();
        play->orthographic = true;
        play->orthographicSize = 5.0f;
        play->clearFlags = engine::CameraClearFlags::Depth;
        auto& target = scene.CreateGameObject("Target").AddComponent<engine::ShapeRenderer>();
        target.transform().SetPosition({3.0f, -2.5f, 0.0f});
        target.size = {2.0f, 2.0f};
        target.color = engine::Color::FromBytes(230, 180, 20);
        square = &scene.CreateGameObject("Square");
        auto& shape = square->AddComponent<engine::ShapeRenderer>();
        shape.size = {1.2f, 1.2f};
        shape.color = engine::Color::White();
    });
    test.scenes().LoadScene("HighlightGame", engine::LoadSceneMode::Additive).WaitForCompletion();

    int frame = 0;
    const int move = test.engine().loop().AddHook(engine::FramePhase::Update, 0, "test: move", [&] {
        ++frame;
        square->transform().SetPosition({-8.0f + 0.4f * static_cast<float>(frame), 1.5f, 0.0f});
    });
    std::vector<std::vector<uint8_t>> screens;
    const int keep = test.engine().loop().AddHook(engine::FramePhase::Render, 100, "test: screen", [&] {
        screens.push_back(render->ReadScreen().pixels);
    });
    test.RunFrames(2);
    if (recording.withVideoCamera) {
        highlight->SetContentCameras({videoCamera, play});
    } else {
        highlight->SetContentCameras({play});
    }
    highlight->StartRecordingIfNeeded({recording.mode, 30});
    // Each frame encoded before the next: on a loaded machine the writer would drop pictures it
    // cannot keep up with, which is not what this test is about.
    for (int i = 0; i < 36; ++i) {
        test.RunFrames(1);
        if (highlight->sceneRecorder()) highlight->sceneRecorder()->recorder->WaitUntilEncoded();
    }
    EXPECT_EQ(highlight->droppedFrames(), 0);
    engine::Task<void> stop = highlight->StopRecordingIfNeeded("local_highlight", SessionFileManager::Location::Temp, false);
    for (int i = 0; i < 1'000'000 && !stop.IsCompleted(); ++i) {
        test.RunFrames(1);
        std::this_thread::yield();
    }
    ASSERT_TRUE(stop.IsCompleted());
    test.engine().loop().RemoveHook(move);
    test.engine().loop().RemoveHook(keep);
    const fs::path video = root / "sessions" / "Sessions" / "Temp" / "local_highlight_720p.mp4";
    ASSERT_TRUE(fs::exists(video));

    engine::VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(video.string()));
    engine::VideoFrame decoded;
    int frames = 0;
    size_t previous = 0;
    while (decoder.ReadFrame(decoded)) {
        ASSERT_EQ(decoded.width, 1280);
        ASSERT_EQ(decoded.height, 720);
        // The screen frame this one is closest to.
        size_t best = 0;
        double bestDifference = std::numeric_limits<double>::max();
        for (size_t s = 0; s < screens.size(); ++s) {
            const double difference = MeanDifference(decoded.rgba, screens[s], 1280, 720);
            if (difference < bestDifference) {
                bestDifference = difference;
                best = s;
            }
        }
        EXPECT_LT(bestDifference, 2.0) << "video frame " << frames << " is screen frame " << best + 1;
        if (frames > 0) EXPECT_EQ(best, previous + 2) << "every second frame, in order";
        previous = best;
        // Where the square was two and more frames before (0.4 units a frame, 72 pixels a unit),
        // the screen's background: no trail.
        const int row = static_cast<int>(360 - 1.5f * 72);
        for (int back = 2; back <= 6; ++back) {
            const float x = -8.0f + 0.4f * static_cast<float>(static_cast<int>(best) + 1 - back);
            const int column = static_cast<int>(640 + x * 72);
            if (column < 0 || column >= 1280) continue;
            const uint8_t* p = &decoded.rgba[(static_cast<size_t>(row) * 1280 + column) * 4];
            EXPECT_LT(p[0], 90) << "video frame " << frames << ", " << back << " frames back";
        }
        ++frames;
    }
    EXPECT_GE(frames, 15) << "36 frames, every second one";
    render.reset();
    SessionFileManager::SetRootFolder(std::nullopt);
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Recordings, RecordedVideoTest,
                         ::testing::Values(Recording{"MatchHighlight", false, Config::RecordingMode::FixedTime},
                                           Recording{"GameSession", true, Config::RecordingMode::Realtime}),
                         [](const ::testing::TestParamInfo<Recording>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Fizzmoor::Common
