/*
 * Drives a VideoPlayer component inside a TestEngine and checks which frames it shows, when its
 * events fire and what reaches the mixer. The fixture writes a clip and records every shown index
 * and each end of the clip. Tests then advance engine time with RunFrames, mostly one clip period
 * per step, so the expected frame follows by arithmetic. The asynchronous test instead takes tiny
 * steps until the worker has opened the clip.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/testing/TestEngine.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/tests/TestVideo.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace engine::testing {
namespace {

// The clip's frame period (10 fps), exact enough for frame sums.
constexpr double kPeriod = 0.1;

// The handlers are attached before any test prepares the player, so even the first frame is
// recorded. Setting the URL shows nothing by itself; a test has to prepare, play or activate.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = WriteTestVideo("player", kColours);
        ASSERT_FALSE(path.empty());
        test.LoadScene([&](Scene& scene) { player = &scene.CreateGameObject("screen").AddComponent<VideoPlayer>(); });
        // Each picture is checked against the colour of its own index, so comparing `shown` later
        // proves both order and content.
        player->SetFrameHandler([this](const VideoFrame& frame) {
            shown.push_back(frame.index);
            EXPECT_TRUE(PixelNear(frame.rgba, frame.width, 5, 5, kColours[frame.index])) << frame.index;
        });
        player->loopPointReached.Add([this](VideoPlayer&) { ++ends; });
        player->SetUrl(path);
    }

    TestEngine test;
    std::string path;
    VideoPlayer* player = nullptr;
    std::vector<int64_t> shown;
    int ends = 0;
};

TEST_F(VideoPlayerTest, PlaysEveryFrameOnTimeAndStopsAtTheEnd) {
    int prepared = 0;
    player->prepareCompleted.Add([&](VideoPlayer&) { ++prepared; });
    ASSERT_TRUE(player->Prepare());
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(shown, (std::vector<int64_t>{0})) << "prepare shows the first frame";
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->frameCount(), 10);
    EXPECT_EQ(player->width(), 64);

    player->Play();
    // Frame 0 is already on show at 0 s, so nine steps of 0.1 s reach 0.9 s, the time of frame 9.
    test.RunFrames(9, kPeriod);
    EXPECT_EQ(player->frame(), 9);
    EXPECT_EQ(ends, 0);
    // The first of these steps reaches the clip's end at 1.0 s; the other two show that the event
    // does not repeat.
    test.RunFrames(3, kPeriod);
    EXPECT_EQ(ends, 1) << "end-of-clip once";
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->frame(), 9) << "holds the last picture";
    EXPECT_EQ(shown, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(VideoPlayerTest, LoopingRateSeekPauseAndStop) {
    player->SetLooping(true);
    player->SetPlaybackSpeed(2.0f);
    player->Play();
    // Each step moves the clip by 0.2 s, so two steps reach 0.4 s, frame 4.
    test.RunFrames(2, kPeriod);
    EXPECT_EQ(player->frame(), 4) << "twice the rate";
    // Three more steps bring the clip to 1.0 s, exactly its length, which wraps to frame 0 and
    // counts one end.
    test.RunFrames(3, kPeriod);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->frame(), 0) << "looped back to the start";
    EXPECT_TRUE(player->isPlaying());

    player->SetPlaybackSpeed(-1.0f);
    EXPECT_FLOAT_EQ(player->playbackSpeed(), 2.0f) << "negative rates are refused";
    player->SetPlaybackSpeed(1.0f);
    // Takes effect at once: the frame is checked before the engine runs again.
    player->SetFrame(6);
    EXPECT_EQ(player->frame(), 6);
    test.RunFrames(1, kPeriod);
    EXPECT_EQ(player->frame(), 7) << "plays on from the seek";

    player->Pause();
    // Engine time goes on while paused. Had it been counted, the next Play would land beyond frame
    // 8.
    test.RunFrames(3, kPeriod);
    EXPECT_EQ(player->frame(), 7);
    EXPECT_TRUE(player->isPaused());
    player->Play();
    test.RunFrames(1, kPeriod);
    EXPECT_EQ(player->frame(), 8) << "resumes where it paused";

    player->Stop();
    EXPECT_FALSE(player->isPrepared());
    // With nothing prepared the current frame is -1.
    EXPECT_EQ(player->frame(), -1);
    shown.clear();
    // Stop released the clip, so Play has to open it again and shows frame 0 within the call,
    // without an engine step.
    player->Play();
    EXPECT_EQ(shown, (std::vector<int64_t>{0})) << "starts again from the first frame";
}

TEST_F(VideoPlayerTest, EveryActivationPlaysFromTheFirstFrame) {
    player->SetPlayOnAwake(true);
    // The object has been active since SetUp, so it must go off and on again for the new flag to
    // count.
    player->gameObject().SetActive(false);
    player->gameObject().SetActive(true);
    EXPECT_TRUE(player->isPlaying());
    test.RunFrames(3, kPeriod);
    EXPECT_EQ(player->frame(), 3);
    player->gameObject().SetActive(false);
    EXPECT_FALSE(player->isPrepared()) << "deactivation stops";
    player->gameObject().SetActive(true);
    EXPECT_EQ(player->frame(), 0);
    // The second 0 comes from the second activation, which starts over instead of going on from
    // frame 3.
    EXPECT_EQ(shown, (std::vector<int64_t>{0, 1, 2, 3, 0}));
}

TEST_F(VideoPlayerTest, TheClipsSoundReachesTheMixerWhilePlayingUnlessMuted) {
    // The mixer is shared by the whole process, so the test sets its format itself. Two channels
    // match the buffer that `mix` allocates.
    AudioMixer::Instance().SetFormat(AudioMixer::kDefaultSampleRate, 2);
    // Replaces the fixture's clip, which has no sound track, with one at a constant level of 0.25.
    player->SetUrl(WriteTestVideo("sound", kColours, 10, 64, 48, 0.25f));
    auto mix = [](int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        AudioMixer::Instance().Mix(out.data(), frames);
        return out;
    };
    ASSERT_TRUE(player->Prepare());
    EXPECT_TRUE(player->hasAudio());
    EXPECT_FLOAT_EQ(mix(480)[0], 0.0f) << "silent until it plays";
    player->Play();
    test.RunFrames(3, kPeriod);  // the decoder has passed 0.3 s of the clip, sound included
    auto out = mix(4800);
    EXPECT_NEAR(out[0], 0.25f, 1e-5f);
    // Right channel of the last frame, index 9599 of 9600: the sound has to fill the block to its
    // end.
    EXPECT_NEAR(out[4799 * 2 + 1], 0.25f, 1e-5f);
    player->SetMute(true);
    EXPECT_FLOAT_EQ(mix(16)[0], 0.0f);
    player->SetMute(false);
    player->SetPlaybackSpeed(2.0f);
    EXPECT_FLOAT_EQ(mix(16)[0], 0.0f) << "silent at other speeds";
    player->SetPlaybackSpeed(1.0f);
    EXPECT_NEAR(mix(16)[0], 0.25f, 1e-5f);
    player->Stop();
    EXPECT_FALSE(player->hasAudio());
    EXPECT_FLOAT_EQ(mix(16)[0], 0.0f);
}

// Holds references across the co_await, so the player and the results must outlive the returned
// task.
Task<> PrepareThenPlay(VideoPlayer& player, std::vector<bool>& results) {
    results.push_back(co_await player.PrepareAsync());
    player.Play();
}

// Frames until `done`, yielding to the worker that opens the clip; the cap is far above need.
bool FramesUntil(TestEngine& test, const std::function<bool()>& done) {
    // `done` is tested before each step, so nothing runs when it already holds. It is asked once
    // more at the end, so reaching the cap returns false.
    for (int i = 0; i < 100000 && !done(); ++i) {
        std::this_thread::yield();
        // One millisecond per step, so a clip that starts playing during the wait hardly moves.
        test.RunFrames(1, 0.001);
    }
    return done();
}

TEST_F(VideoPlayerTest, PrepareAsyncOpensOffTheMainThreadAndDropsStaleOpenings) {
    std::vector<bool> results;
    Task<> routine = PrepareThenPlay(*player, results);
    EXPECT_FALSE(player->isPrepared()) << "the opening runs on a worker";
    ASSERT_TRUE(FramesUntil(test, [&] { return routine.IsCompleted(); }));
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(shown.front(), 0);

    player->Stop();
    Task<bool> stale = player->PrepareAsync();
    // The pending task must still complete, with false, and its late result must not leave the
    // player prepared.
    player->Stop();  // before the opening comes back
    ASSERT_TRUE(FramesUntil(test, [&] { return stale.IsCompleted(); }));
    EXPECT_FALSE(stale.Result());
    EXPECT_FALSE(player->isPrepared());

    Task<bool> missing;
    player->SetUrl(TempPath("absent.mkv"));
    missing = player->PrepareAsync();
    ASSERT_TRUE(FramesUntil(test, [&] { return missing.IsCompleted(); }));
    EXPECT_FALSE(missing.Result());
    // An opening that is dropped or fails reports false through its result and must not count as
    // an unobserved failure.
    EXPECT_EQ(test.unobservedFailures(), 0);
}

TEST_F(VideoPlayerTest, UnreadableSourceRaisesAnErrorAndNeverPlays) {
    std::string message;
    // Attached before Play, because the failed opening is reported within that call; the checks
    // below run without an engine step.
    player->errorReceived.Add([&](VideoPlayer&, const std::string& text) { message = text; });
    std::string missing = TempPath("nothing.mkv");
    player->SetUrl(missing);
    player->Play();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(message, "cannot play '" + missing + "'");
    EXPECT_EQ(test.log().Count(LogLevel::Error, "VideoDecoder: cannot open '" + missing + "'"), 1);
    // Passing time must not bring up a picture after the failure.
    test.RunFrames(3, kPeriod);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace engine::testing
