#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/testing/TestEngine.h"
#include "platform/recording/AudioInput.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/FixedIntervalClock.h"
#include "platform/recording/RealtimeClock.h"

#include <gtest/gtest.h>

#include <mutex>

namespace platform {
namespace {

// Keeps what it is given.
class KeepingWriter : public MediaWriter {
public:
    KeepingWriter(int w, int h) : w_(w), h_(h) {}
    std::pair<int, int> frameSize() const override { return {w_, h_}; }
    void CommitFrame(const std::vector<uint8_t>& pixels, int64_t t) override { CommitFrame(pixels.data(), t); }
    void CommitFrame(const uint8_t* buffer, int64_t t) override {
        if (failNext) throw std::runtime_error("writer broke");
        frames.emplace_back(buffer, buffer + static_cast<size_t>(w_) * h_ * 4);
        frameTimes.push_back(t);
    }
    void CommitSamples(const std::vector<float>& s, int64_t t) override { CommitSamples(s.data(), static_cast<int>(s.size()), t); }
    void CommitSamples(const float*, int count, int64_t) override {
        std::lock_guard lock(mutex);
        samples += count;
    }
    engine::Task<std::string> FinishWriting() override { co_return "none"; }

    bool failNext = false;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int64_t> frameTimes;
    std::mutex mutex;
    int samples = 0;

private:
    int w_, h_;
};

class RecordingInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WindowSettings settings;
        settings.width = 64;
        settings.height = 48;
        settings.headless = true;
        render = std::make_unique<engine::RenderSystem>(test.engine(), settings);
    }
    void TearDown() override { render.reset(); }

    engine::Camera& Camera(engine::Scene& scene, engine::Color background) {
        engine::GameObject& object = scene.CreateGameObject("Camera");
        object.transform().SetPosition({0, 0, -10});
        auto& camera = object.AddComponent<engine::Camera>();
        camera.orthographic = true;
        camera.backgroundColor = background;
        return camera;
    }

    engine::testing::TestEngine test;
    std::unique_ptr<engine::RenderSystem> render;
};

TEST_F(RecordingInputsTest, TheCameraInputCommitsTheCamerasPictureThenSkipsFrames) {
    engine::Camera* camera = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        camera = &Camera(scene, engine::Color::FromBytes(200, 10, 30));
        // A white band across the top of the picture shows which way up it arrives.
        engine::GameObject& band = scene.CreateGameObject("Band");
        band.transform().SetPosition({0.0f, 4.0f, 0.0f});
        auto& shape = band.AddComponent<engine::ShapeRenderer>();
        shape.size = {40.0f, 2.0f};
        shape.color = engine::Color::White();
    });
    auto writer = std::make_shared<KeepingWriter>(32, 18);
    auto clock = std::make_shared<FixedIntervalClock>(30.0);
    {
        CameraInput input(writer, clock, {camera}, 2);
        test.RunFrames(7);
        EXPECT_EQ(input.committedFrames(), 2) << "frames 1 and 4, each read back on the next frame; 7 still waits";
    }
    ASSERT_EQ(writer->frames.size(), 3u) << "frame 7's picture, committed at disposal";
    test.RunFrames(3);
    ASSERT_EQ(writer->frames.size(), 3u) << "nothing after disposal";
    const auto& first = writer->frames[0];
    EXPECT_EQ(first.size(), 32u * 18u * 4u) << "the writer's frame size, not the screen's";
    const size_t bottom = (17u * 32u + 16u) * 4u;
    EXPECT_NEAR(first[bottom], 200, 2) << "background at the bottom";
    EXPECT_NEAR(first[bottom + 1], 10, 2);
    EXPECT_NEAR(first[16u * 4u + 1], 255, 2) << "the band at the top: rows arrive top-down";
}

TEST_F(RecordingInputsTest, APictureReadBackLaterIsTheFrameItWasTakenOnWithThatFramesTime) {
    engine::Camera* camera = nullptr;
    test.LoadScene([&](engine::Scene& scene) { camera = &Camera(scene, engine::Color::Black()); });
    // Every frame shows its own background: red 10, 20, 30, ... in frame 1, 2, 3, ...
    int frame = 0;
    const int hook = test.engine().loop().AddHook(engine::FramePhase::Update, 0, "test: background", [&] {
        ++frame;
        camera->backgroundColor = engine::Color::FromBytes(static_cast<uint8_t>(10 * frame), 0, 0);
    });
    auto writer = std::make_shared<KeepingWriter>(16, 16);
    // The clock reads the frame number, in milliseconds.
    auto clock = std::make_shared<RealtimeClock>([&] { return static_cast<int64_t>(frame) * 1'000'000; });
    {
        CameraInput input(writer, clock, {camera}, 1);
        test.RunFrames(6);
    }
    test.engine().loop().RemoveHook(hook);
    ASSERT_EQ(writer->frames.size(), 3u) << "frames 1, 3 and 5";
    for (size_t i = 0; i < 3; ++i) {
        const int taken = 1 + 2 * static_cast<int>(i);
        EXPECT_NEAR(writer->frames[i][0], 10 * taken, 2) << "picture " << i;
        EXPECT_EQ(writer->frameTimes[i] - writer->frameTimes[0], static_cast<int64_t>(taken - 1) * 1'000'000) << i;
    }
}

TEST_F(RecordingInputsTest, AFailingWriterEndsTheCameraInputsCommitsWithOneError) {
    engine::Camera* camera = nullptr;
    test.LoadScene([&](engine::Scene& scene) { camera = &Camera(scene, engine::Color::Black()); });
    auto writer = std::make_shared<KeepingWriter>(16, 16);
    writer->failNext = true;
    CameraInput input(writer, std::make_shared<FixedIntervalClock>(30.0), {camera}, 0);
    test.RunFrames(5);
    EXPECT_TRUE(input.failed());
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "CameraInput: recording stopped: writer broke"), 1);
}

TEST_F(RecordingInputsTest, TheListenerInputHandsTheMixToTheWriterUntilDisposed) {
    engine::AudioListener* listener = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        listener = &scene.CreateGameObject("Ear").AddComponent<engine::AudioListener>();
    });
    test.RunFrames(1);
    auto writer = std::make_shared<KeepingWriter>(16, 16);
    std::vector<float> out(256 * 2);
    {
        AudioInput input(writer, std::make_shared<FixedIntervalClock>(30.0), *listener);
        engine::AudioMixer::Instance().Mix(out.data(), 256);
    }
    engine::AudioMixer::Instance().Mix(out.data(), 256);
    EXPECT_EQ(writer->samples, 256 * engine::AudioMixer::Instance().channels());
}

}  // namespace
}  // namespace platform
