/*
 * Runs the camera and audio inputs in a headless engine and checks what reaches a writer that
 * keeps everything in memory. The tests that count pictures open the input in an inner block, step
 * frames by hand and let the block's end dispose the input, since a picture may still be waiting
 * then and is committed at that point. Hooks in the frame loop change the scene and a frame
 * counter together, so a picture's pixels or timestamp lead back to one frame.
 */
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/testing/TestEngine.h"
#include "platform/recording/AudioInput.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/FixedIntervalClock.h"
#include "platform/recording/RealtimeClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

// Keeps what it is given.
class KeepingWriter : public MediaWriter {
public:
    KeepingWriter(int w, int h) : w_(w), h_(h) {}
    std::pair<int, int> frameSize() const override { return {w_, h_}; }
    void CommitFrame(const std::vector<uint8_t>& pixels, int64_t t) override { CommitFrame(pixels.data(), t); }
    // The vector overload ends here too. The buffer's length is not passed, so it must hold w_ *
    // h_ * 4 bytes; they are copied, which leaves the caller free to reuse the buffer. A failing
    // commit throws before anything is stored, so frames and frameTimes stay the same length.
    void CommitFrame(const uint8_t* buffer, int64_t t) override {
        if (failNext) throw std::runtime_error("writer broke");
        frames.emplace_back(buffer, buffer + static_cast<size_t>(w_) * h_ * 4);
        frameTimes.push_back(t);
    }
    void CommitSamples(const std::vector<float>& s, int64_t t) override { CommitSamples(s.data(), static_cast<int>(s.size()), t); }
    // Counts single floats over all channels, not sample frames. The lock lets sound be committed
    // from another thread than the test's.
    void CommitSamples(const float*, int count, int64_t) override {
        std::lock_guard lock(mutex);
        samples += count;
    }
    engine::Task<std::string> FinishWriting() override { co_return "none"; }

    // Stays set after a throw, so every later picture would fail as well.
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

    // Stands ten units in front of z = 0, where the shapes lie, and keeps the default orthographic
    // size; positions in the tests are worked out for a view 10 units high. The scene owns the
    // camera, so the reference is good only while the scene lives.
    engine::Camera& Camera(engine::Scene& scene, engine::Color background) {
        engine::GameObject& object = scene.CreateGameObject("Camera");
        object.transform().SetPosition({0, 0, -10});
        auto& camera = object.AddComponent<engine::Camera>();
        camera.orthographic = true;
        camera.backgroundColor = background;
        return camera;
    }

    // Declared before render, so that the engine outlives the render system built on it.
    engine::testing::TestEngine test;
    std::unique_ptr<engine::RenderSystem> render;
};

TEST_F(RecordingInputsTest, TheCameraInputCommitsTheCamerasPictureThenSkipsFrames) {
    engine::Camera* camera = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        camera = &Camera(scene, engine::Color::FromBytes(200, 10, 30));
        // A white band across the top of the picture shows which way up it arrives.
        engine::GameObject& band = scene.CreateGameObject("Band");
        // The band spans y 3 to 5, the top fifth of a view from -5 to 5, or about 3.6 of the
        // picture's 18 rows. It is wider than the view, so every column meets it.
        band.transform().SetPosition({0.0f, 4.0f, 0.0f});
        auto& shape = band.AddComponent<engine::ShapeRenderer>();
        shape.size = {40.0f, 2.0f};
        shape.color = engine::Color::White();
    });
    auto writer = std::make_shared<KeepingWriter>(32, 18);
    auto clock = std::make_shared<FixedIntervalClock>(30.0);
    {
        // The last argument is how many frames are passed over after each picture: with 2, one
        // frame in three is taken.
        CameraInput input(writer, clock, {camera}, 2);
        test.RunFrames(7);
        EXPECT_EQ(input.committedFrames(), 2)
            << "frames 1 and 4; the screen is scaled to the writer's size on the GPU, so frame 7's picture still waits";
    }
    ASSERT_EQ(writer->frames.size(), 3u) << "frame 7's picture, committed at disposal";
    // Shows that the input has let go of the frame loop: with a skip of 2, three more frames would
    // otherwise bring a picture.
    test.RunFrames(3);
    ASSERT_EQ(writer->frames.size(), 3u) << "nothing after disposal";
    for (size_t i = 0; i < writer->frames.size(); ++i) {
        const auto& picture = writer->frames[i];
        ASSERT_EQ(picture.size(), 32u * 18u * 4u) << "the writer's frame size, not the screen's";
        // Last of 18 rows, middle column, four bytes a pixel: (17 * 32 + 16) * 4 = 2240.
        const size_t bottom = (17u * 32u + 16u) * 4u;
        EXPECT_NEAR(picture[bottom], 200, 2) << i << ": background at the bottom";
        EXPECT_NEAR(picture[bottom + 1], 10, 2) << i;
        // Byte 65 is the green of row 0, column 16. Green tells the two apart best: 255 in the
        // band, 10 in the background.
        EXPECT_NEAR(picture[16u * 4u + 1], 255, 2) << i << ": the band at the top: rows arrive top-down";
    }
}

TEST_F(RecordingInputsTest, EachPictureIsAPresentedFrameWithThatFramesTime) {
    engine::Camera* camera = nullptr;
    test.LoadScene([&](engine::Scene& scene) { camera = &Camera(scene, engine::Color::Black()); });
    // Every frame shows its own background: red 10, 20, 30, ... in frame 1, 2, 3, ...
    int frame = 0;
    // Runs in Update, ahead of rendering, so the colour and the counter already belong to the
    // frame about to be drawn. The hook captures locals by reference and has to be removed before
    // they go.
    const int hook = test.engine().loop().AddHook(engine::FramePhase::Update, 0, "test: background", [&] {
        ++frame;
        camera->backgroundColor = engine::Color::FromBytes(static_cast<uint8_t>(10 * frame), 0, 0);
    });
    auto writer = std::make_shared<KeepingWriter>(16, 12);
    // The clock reads the frame number, in milliseconds.
    auto clock = std::make_shared<RealtimeClock>([&] { return static_cast<int64_t>(frame) * 1'000'000; });
    {
        CameraInput input(writer, clock, {camera}, 1);
        test.RunFrames(8);
    }
    test.engine().loop().RemoveHook(hook);
    ASSERT_EQ(writer->frames.size(), 4u) << "taken on frames 1, 3, 5 and 7";
    for (size_t i = 0; i < writer->frames.size(); ++i) {
        // The first before anything was presented (drawn then), the others the frame before.
        const int shown = i == 0 ? 1 : 2 * static_cast<int>(i);
        // Picture 3 is taken on frame 7 and shows frame 6: red 60, stamped 5 ms after the first
        // picture, which shows frame 1.
        EXPECT_NEAR(writer->frames[i][0], 10 * shown, 2) << "picture " << i;
        EXPECT_EQ(writer->frameTimes[i] - writer->frameTimes[0], static_cast<int64_t>(shown - 1) * 1'000'000)
            << "picture " << i;
    }
}

// The play area is drawn by a camera that clears only depth, over another camera's background:
// the pictures are the screen's frames, a moving square where it was in that frame and nowhere
// else, never the square's earlier places.
TEST_F(RecordingInputsTest, PicturesAreTheScreensFramesWithoutTrails) {
    // Replaces the fixture's 64 x 48 screen by one of exactly the writer's size, so that no
    // scaling or cropping comes between the pixels compared below. The old render system is
    // released before the new one is built on the same engine.
    render.reset();
    engine::WindowSettings settings;
    settings.width = 64;
    settings.height = 36;
    settings.headless = true;
    render = std::make_unique<engine::RenderSystem>(test.engine(), settings);
    engine::Camera* play = nullptr;
    engine::GameObject* square = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::Camera& background = Camera(scene, engine::Color::FromBytes(60, 20, 90));
        // Depth -1 draws this camera before the play camera, and the empty mask leaves it nothing
        // but its clear, so the square comes from the play camera alone.
        background.depth = -1.0f;
        background.cullingMask = 0;
        play = &Camera(scene, engine::Color::Black());
        play->clearFlags = engine::CameraClearFlags::Depth;
        square = &scene.CreateGameObject("Square");
        auto& shape = square->AddComponent<engine::ShapeRenderer>();
        shape.size = {1.5f, 1.5f};
        shape.color = engine::Color::White();
    });
    int frame = 0;
    const int move = test.engine().loop().AddHook(engine::FramePhase::Update, 0, "test: move", [&] {
        ++frame;
        // Runs from x = -5.5 in frame 1 to 6.5 in frame 9, inside a view reaching about 8.9 to
        // each side. A step is as long as the square is wide, so an earlier square left behind
        // would show in full beside the new one.
        square->transform().SetPosition({-7.0f + 1.5f * static_cast<float>(frame), 0.0f, 0.0f});
    });
    // What the screen showed at each frame's end, by frame.
    std::vector<std::vector<uint8_t>> screens;
    // Order 100 places the read late in the Render phase, after the cameras have drawn. Added
    // before the first frame, it keeps frame n at index n - 1.
    const int keep = test.engine().loop().AddHook(engine::FramePhase::Render, 100, "test: screen", [&] {
        screens.push_back(render->ReadScreen().pixels);
    });
    auto writer = std::make_shared<KeepingWriter>(64, 36);
    auto clock = std::make_shared<RealtimeClock>([&] { return static_cast<int64_t>(frame); });
    // Presents frame 1 before the input exists. The input's first frame then finds a picture older
    // than the recording and commits nothing.
    test.RunFrames(1);
    {
        CameraInput input(writer, clock, {play}, 0);
        test.RunFrames(8);
    }
    test.engine().loop().RemoveHook(move);
    test.engine().loop().RemoveHook(keep);
    ASSERT_EQ(writer->frames.size(), 7u) << "frames 3 to 9: frame 2 shows a frame presented before the recording";
    for (size_t i = 0; i < writer->frames.size(); ++i) {
        // Stamped with the frame it shows (the clock counts from its first reading): the first shows
        // frame 2.
        const auto shown = static_cast<size_t>(writer->frameTimes[i] - writer->frameTimes[0] + 2);
        // Nine screens were kept. The last picture has offset 6, so it is compared with frame 8,
        // at index 7.
        ASSERT_LE(shown, screens.size());
        const std::vector<uint8_t>& screen = screens[shown - 1];
        const std::vector<uint8_t>& picture = writer->frames[i];
        ASSERT_EQ(picture.size(), screen.size());
        int differing = 0;
        int white = 0;
        for (size_t p = 0; p < picture.size(); p += 4) {
            // Red and blue are enough to tell white from the background's 60 and 90; a difference
            // of 2 is allowed for rounding.
            if (std::abs(picture[p] - screen[p]) > 2 || std::abs(picture[p + 2] - screen[p + 2]) > 2) ++differing;
            if (picture[p] > 200 && picture[p + 1] > 200) ++white;
        }
        EXPECT_EQ(differing, 0) << "picture " << i << " is the screen of frame " << shown;
        // 1.5 x 1.5 units of a 10-unit-high view on 36 rows: about 5 x 5 pixels, one square only.
        EXPECT_GT(white, 10) << i;
        // At 3.6 pixels a unit a square covers about 5.4 x 5.4 = 29 pixels; two would make about
        // 58 and break the limit.
        EXPECT_LT(white, 50) << i << ": no trail of earlier squares";
    }
}

// A camera drawing into a target of its own records that target's view: drawn into a picture of
// the writer's size that starts black each time, so nothing of an earlier picture stays.
TEST_F(RecordingInputsTest, CamerasOffTheScreenDrawTheirOwnPictureOnBlack) {
    engine::Camera* play = nullptr;
    engine::GameObject* square = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        play = &Camera(scene, engine::Color::Black());
        play->clearFlags = engine::CameraClearFlags::Depth;
        play->targetTexture = std::make_shared<engine::RenderTexture>(32, 18);
        square = &scene.CreateGameObject("Square");
        auto& shape = square->AddComponent<engine::ShapeRenderer>();
        shape.size = {2.0f, 2.0f};
        shape.color = engine::Color::White();
    });
    int frame = 0;
    const int move = test.engine().loop().AddHook(engine::FramePhase::Update, 0, "test: move", [&] {
        ++frame;
        // Frame 4 puts the square at x = 6, still in view. At 1.8 pixels a unit it covers about 13
        // pixels, so the squares of all four frames together would pass the limit of 40.
        square->transform().SetPosition({-6.0f + 3.0f * static_cast<float>(frame), 0.0f, 0.0f});
    });
    auto writer = std::make_shared<KeepingWriter>(32, 18);
    {
        CameraInput input(writer, std::make_shared<FixedIntervalClock>(30.0), {play}, 0);
        test.RunFrames(4);
    }
    test.engine().loop().RemoveHook(move);
    ASSERT_EQ(writer->frames.size(), 4u);
    const std::vector<uint8_t>& last = writer->frames.back();
    int white = 0;
    int black = 0;
    for (size_t p = 0; p < last.size(); p += 4) {
        if (last[p] > 200) ++white;
        // Alpha is checked too, since a transparent pixel could also read as black.
        if (last[p] < 5 && last[p + 3] == 255) ++black;
    }
    EXPECT_GT(white, 0);
    EXPECT_LT(white, 40) << "one square, no trail";
    EXPECT_GT(black, 32 * 18 - 40) << "opaque black around it";
}

TEST(CameraInputShapeTest, TheMiddleOfTheViewportInTheWritersShape) {
    struct Case {
        glm::ivec4 rect;
        int width, height;
        glm::ivec4 expected;
    };
    // Rectangles are x, y, width, height. For 1024 x 768 the full width is kept, the height
    // becomes 1024 * 720 / 1280 = 576, and half of the 192 rows left over gives y = 96. In the
    // last case 200 * 9 / 16 = 112.5 becomes 113, and the offset 43.5 is cut to 43, giving y = 93.
    const Case cases[] = {
        {{0, 0, 1280, 720}, 1280, 720, {0, 0, 1280, 720}},    // the same shape
        {{0, 0, 1920, 1080}, 1280, 720, {0, 0, 1920, 1080}},  // the same shape, larger
        {{0, 0, 1024, 768}, 1280, 720, {0, 96, 1024, 576}},   // 4:3: top and bottom cut
        {{0, 0, 2400, 1080}, 1280, 720, {240, 0, 1920, 1080}}, // wide: the sides cut
        {{100, 50, 200, 200}, 16, 9, {100, 93, 200, 113}},    // a viewport not at the origin
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CameraInput::CentreOfShape(c.rect, c.width, c.height), c.expected)
            << c.rect.x << "," << c.rect.y << " " << c.rect.z << "x" << c.rect.w;
    }
}

TEST_F(RecordingInputsTest, AFailingWriterEndsTheCameraInputsCommitsWithOneError) {
    engine::Camera* camera = nullptr;
    test.LoadScene([&](engine::Scene& scene) { camera = &Camera(scene, engine::Color::Black()); });
    auto writer = std::make_shared<KeepingWriter>(16, 16);
    writer->failNext = true;
    CameraInput input(writer, std::make_shared<FixedIntervalClock>(30.0), {camera}, 0);
    // With a skip of 0 and a writer that goes on throwing, continued commits would log an error
    // for each. The exception must also stay inside the input, or it would end this call.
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
        // Mixing by hand sends exactly one block of 256 frames through the input.
        engine::AudioMixer::Instance().Mix(out.data(), 256);
    }
    engine::AudioMixer::Instance().Mix(out.data(), 256);
    // Had the second mix reached the writer, the count would be twice this. It is in floats, hence
    // the factor for channels.
    EXPECT_EQ(writer->samples, 256 * engine::AudioMixer::Instance().channels());
}

}  // namespace
}  // namespace platform
